// The ICO reader on arbitrary bytes: every file either yields its images or reports an error
// (orvo::Exception, a stream error or the narrowing error of the directory size), never more.
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_icoreader.h"
#include "orvo/orvo_tstream.h"

#include <wx/image.h>
#include <wx/init.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    std::vector<std::uint8_t> bytes(data, data + size);
    orvo::TMemRefStream stream(bytes.data(), std::uint32_t(bytes.size()));
    std::vector<wxImage> images;
    try
    {
        orvo::gui::wx::ReadIcoImages(stream, images);
    }
    catch (const orvo::Exception&)
    {
        return 0;
    }
    catch (const orvo::narrow_cast_error&)
    {
        return 0;
    }
    for (const wxImage& image : images)
        if (!image.IsOk() || image.GetWidth() > 4096 || image.GetHeight() > 4096)
            __builtin_trap();
    return 0;
}
