// Stored window geometry texts from the settings: reading never fails, what was read writes back
// to a text that reads the same, and a restored window lands inside the work area whenever its
// size fits there.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvo/orvo_string.h"
#include "orvo/orvo_windowgeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const orvo::String text(reinterpret_cast<const char*>(data), size);
    const orvo::WindowGeometry read = orvo::WindowGeometry::fromText(text);
    if (orvo::WindowGeometry::fromText(read.toText()) != read)
        std::abort();

    for (int displays : {1, 2})
    {
        orvo::PlacementEnvironment env;
        env.displayCount = displays;
        env.windowDisplay = displays - 1;
        env.windowRect = {10, 10, 300, 200};
        env.hasParent = read.iconized % 2 != 0;
        env.parentDisplay = 0;
        env.parentRect = {0, 0, 1024, 768};
        env.workArea = [](int display) { return orvo::WindowRect{display * 1920, 0, 1920, 1040}; };
        env.dpiPercent = [](int display) { return display == 0 ? 100 : 150; };
        const orvo::PlacementPlan plan = orvo::PlanWindowPlacement(read, env);
        if (plan.targetDisplay < 0 || plan.targetDisplay >= displays)
            std::abort();
        if (!plan.place)
            continue;
        const orvo::WindowRect area = env.workArea(plan.targetDisplay);
        if (plan.rect.width > orvo::kMaxWindowExtent || plan.rect.height > orvo::kMaxWindowExtent)
            std::abort();
        const bool fits = plan.rect.width <= area.width && plan.rect.height <= area.height;
        if (fits && !area.contains(plan.rect))
            std::abort();
    }
    return 0;
}
