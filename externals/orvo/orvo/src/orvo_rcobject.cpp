#include "orvo/orvo_rcobject.h"

namespace orvo {

RCObject::~RCObject() = default;

void RCObject::release() noexcept
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        lastReference();
        delete this;
    }
}

} // namespace orvo
