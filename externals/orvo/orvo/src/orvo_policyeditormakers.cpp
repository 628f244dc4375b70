#include "orvo/orvo_policyeditormakers.h"

#include <atomic>

namespace orvo {

namespace {
std::atomic<const PolicyEditorMakers*> g_makers{nullptr};
}

void setPolicyEditorMakers(const PolicyEditorMakers* makers) noexcept
{
    g_makers.store(makers);
}

const PolicyEditorMakers* policyEditorMakers() noexcept
{
    return g_makers.load();
}

} // namespace orvo
