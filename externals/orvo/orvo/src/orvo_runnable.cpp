#include "orvo/orvo_runnable.h"

namespace orvo {

Cancellation::~Cancellation() = default;

bool Cancellation::isCancelled() const
{
    return m_flag.load(std::memory_order_acquire) != 0;
}

void Cancellation::cancel()
{
    m_flag.exchange(1, std::memory_order_acq_rel);
}

void Cancellation::notifySkipped(Runnable*) {}

Runnable::~Runnable() = default;

} // namespace orvo
