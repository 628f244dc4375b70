#include "orvo/orvo_gui_wx_icoreader.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace orvo::gui::wx {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// No icon image comes near this; a larger claimed size is a broken file.
constexpr std::uint32_t kMaxImageBytes = 64u << 20;
constexpr std::int32_t kIcoMaxSide = 4096;

std::uint16_t u16(TStream& s)
{
    std::uint8_t b[2];
    s.read(b, 2);
    return std::uint16_t(b[0] | (b[1] << 8));
}

std::uint32_t u32(TStream& s)
{
    std::uint8_t b[4];
    s.read(b, 4);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

void ensureIcoHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
}

[[noreturn]] void entryError(unsigned entry)
{
    throw Exception(String(L"Could not load Icon entry %0").arg(entry).str());
}

// Where the pixels of a headerless bitmap start: behind the information header and the palette.
bool pixelOffset(const std::vector<std::uint8_t>& buffer, std::uint32_t& offset)
{
    if (buffer.size() < 14 + 16)
        return false;
    const std::uint32_t headerSize = le32(&buffer[14]);
    if (headerSize < 40 || headerSize > buffer.size() - 14)
        return false;
    std::uint32_t colours = 0;
    if (headerSize >= 40)
    {
        const std::uint16_t bpp = std::uint16_t(buffer[14 + 14] | (buffer[14 + 15] << 8));
        colours = le32(&buffer[14 + 32]);
        if (colours == 0 && bpp <= 8)
            colours = 1u << bpp;
        if (colours > 256)
            return false;
    }
    offset = 14 + headerSize + colours * 4;
    return offset <= buffer.size();
}

} // namespace

void ReadIcoImages(TStream& stream, std::vector<wxImage>& images)
{
    images.clear();
    ensureIcoHandlers();
    u16(stream); // reserved
    const std::uint16_t type = u16(stream);
    const std::uint16_t count = u16(stream);
    if (type != 1)
        throw Exception(L"File is not a recognised ICO format");
    narrow_cast<std::uint16_t>(stream.position() + 16u * count);
    if (count == 0)
        return;

    std::vector<wxImage> result;
    for (unsigned i = 0; i < count; ++i)
    {
        stream.seek(6 + 16 * std::int64_t(i), 0);
        std::uint8_t fields[8];
        stream.read(fields, 8);
        const std::uint32_t size = u32(stream);
        const std::uint32_t offset = u32(stream);
        if (size == 0)
            continue;
        const std::uint64_t remembered = stream.position();
        if (size > kMaxImageBytes || std::uint64_t(offset) + size > stream.size() || size < 8)
            entryError(i + 1);
        if (!stream.seek(offset, 0))
            entryError(i + 1);
        std::uint8_t head[8];
        stream.read(head, 8);

        std::vector<std::uint8_t> buffer;
        if (std::memcmp(head, kPngSignature, 8) == 0)
        {
            buffer.resize(size);
            stream.seek(offset, 0);
            stream.read(buffer.data(), size);
        }
        else
        {
            buffer.resize(14 + std::size_t(size));
            stream.seek(offset, 0);
            stream.read(buffer.data() + 14, size);
            buffer[0] = 'B';
            buffer[1] = 'M';
            put32(&buffer[2], std::uint32_t(buffer.size()));
            put32(&buffer[6], 0);
            std::uint32_t bits = 14;
            if (!pixelOffset(buffer, bits))
                entryError(i + 1);
            put32(&buffer[10], bits);
            // Icon bitmaps store the colour rows and the mask rows under one doubled height.
            const std::int32_t height = std::int32_t(le32(&buffer[14 + 8]));
            put32(&buffer[14 + 8], std::uint32_t(height / 2));
            const std::int32_t width = std::int32_t(le32(&buffer[14 + 4]));
            if (width <= 0 || width > kIcoMaxSide || height / 2 == 0 || height / 2 > kIcoMaxSide || height / 2 < -kIcoMaxSide)
                entryError(i + 1);
        }
        stream.seek(std::int64_t(remembered), 0);

        wxImage image;
        {
            wxLogNull quiet;
            wxMemoryInputStream in(buffer.data(), buffer.size());
            if (!image.LoadFile(in, wxBITMAP_TYPE_ANY) || !image.IsOk() || image.GetWidth() > kIcoMaxSide ||
                image.GetHeight() > kIcoMaxSide)
                entryError(i + 1);
        }
        result.push_back(image);
    }
    images = std::move(result);
}

void ReadIcoFile(TStream& stream, std::vector<wxBitmap>& bitmaps)
{
    bitmaps.clear();
    std::vector<wxImage> images;
    ReadIcoImages(stream, images);
    for (const wxImage& image : images)
        bitmaps.emplace_back(image);
}

} // namespace orvo::gui::wx
