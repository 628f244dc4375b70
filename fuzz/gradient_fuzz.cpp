// The gradient reader on arbitrary text, as settings and view states hold it: a document either
// loads or reports an orvo::Exception; what loads reads as a smart gradient and as a plain
// gradient, whose stops then stay sorted in [0, 1] and sample without faults.
#include "orvo/orvo_archivexmldoc.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_smartgradient.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

void check(const orvo::gui::wx::Gradient& g)
{
    if (g.count() < 2 || g.position(0) != 0.0 || g.position(g.count() - 1) != 1.0)
        std::abort();
    for (int i = 1; i < g.count(); ++i)
        if (!(g.position(i - 1) <= g.position(i)))
            std::abort();
    for (double p : {-1.0, 0.0, 0.25, 0.5, 0.999, 1.0, 2.0, std::numeric_limits<double>::quiet_NaN()})
        (void)g.sample(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvo::gui::wx;
    static const bool ready = [] {
        // System colours come from fixed values, so no display is needed.
        for (int index = 0; index < 31; ++index)
            SetSystemColourOverride(index, orvo::ColourRgba{std::uint8_t(index), 0x80, 0x40, 255});
        RegisterPredefinedGradients();
        return true;
    }();
    (void)ready;

    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
        in.load(text);
        if (!in.enterFirstChild())
            return 0;
        SmartGradient smart;
        smart.serialize(in);
        check(smart.gradient());
        auto reader = in.createReader();
        if (!reader->enterFirstChild())
            return 0;
        Gradient plain;
        plain.serialize(*reader);
        check(plain);
    } catch (const orvo::Exception&) {
    }
    return 0;
}
