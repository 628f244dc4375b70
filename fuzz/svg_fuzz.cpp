// The SVG reader on arbitrary text: a document either loads or reports an orvo::Exception, and
// whatever loaded draws into pixels at two sizes without faults, whatever its coordinates.
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_svgdocument.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    orvo::gui::wx::SvgDocument doc;
    try
    {
        doc.load(text);
    }
    catch (const orvo::Exception&)
    {
        return 0;
    }
    (void)doc.bounds();
    for (int side : {16, 64})
    {
        std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4, 0);
        const orvo::gui::wx::RawSurface surface{pixels.data(), side, side, side * 4,
                                                orvo::gui::wx::RawSurface::Format::Rgba32};
        doc.render(1.0, surface, 0, 0, side, side);
    }
    return 0;
}
