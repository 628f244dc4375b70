#pragma once
// Writes ICO files for tests: 32-bit and 24-bit device-independent bitmaps with their AND mask,
// 8-bit palette images and PNG-compressed entries, as the format lays them out.

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdint>
#include <vector>

namespace orvo::test {

struct IcoEntry
{
    wxImage image;
    int bits = 32; // 32, 24, 8, or 0 for PNG
};

inline void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

inline std::vector<std::uint8_t> dibOf(const IcoEntry& e)
{
    const int w = e.image.GetWidth(), h = e.image.GetHeight();
    std::vector<std::uint8_t> d;
    putLe(d, 40, 4);
    putLe(d, std::uint32_t(w), 4);
    putLe(d, std::uint32_t(h * 2), 4);
    putLe(d, 1, 2);
    putLe(d, std::uint32_t(e.bits), 2);
    putLe(d, 0, 4);
    putLe(d, 0, 4);
    putLe(d, 0, 4);
    putLe(d, 0, 4);
    putLe(d, e.bits == 8 ? 256 : 0, 4);
    putLe(d, 0, 4);
    std::vector<std::uint32_t> palette;
    if (e.bits == 8)
    {
        for (int i = 0; i < 256; ++i)
            putLe(d, std::uint32_t(i) * 0x010101u, 4); // grey levels, blue green red reserved
    }
    const int rowBytes = ((w * e.bits + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y)
    {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < w; ++x)
        {
            const unsigned char r = e.image.GetRed(x, y), g = e.image.GetGreen(x, y), b = e.image.GetBlue(x, y);
            if (e.bits == 8)
                row.push_back(r);
            else
            {
                row.push_back(b);
                row.push_back(g);
                row.push_back(r);
                if (e.bits == 32)
                    row.push_back(e.image.HasAlpha() ? e.image.GetAlpha(x, y) : 255);
            }
        }
        row.resize(std::size_t(rowBytes), 0);
        d.insert(d.end(), row.begin(), row.end());
    }
    const int maskBytes = ((w + 31) / 32) * 4;
    d.insert(d.end(), std::size_t(maskBytes) * h, 0);
    return d;
}

inline std::vector<std::uint8_t> pngOf(const wxImage& image)
{
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::vector<std::uint8_t> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

inline std::vector<std::uint8_t> WriteIco(const std::vector<IcoEntry>& entries, std::uint16_t type = 1)
{
    std::vector<std::vector<std::uint8_t>> images;
    for (const IcoEntry& e : entries)
        images.push_back(e.bits == 0 ? pngOf(e.image) : dibOf(e));
    std::vector<std::uint8_t> out;
    putLe(out, 0, 2);
    putLe(out, type, 2);
    putLe(out, std::uint32_t(entries.size()), 2);
    std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const int w = entries[i].image.GetWidth();
        out.push_back(std::uint8_t(w >= 256 ? 0 : w));
        out.push_back(std::uint8_t(w >= 256 ? 0 : entries[i].image.GetHeight()));
        out.push_back(0);
        out.push_back(0);
        putLe(out, 1, 2);
        putLe(out, std::uint32_t(entries[i].bits == 0 ? 32 : entries[i].bits), 2);
        putLe(out, std::uint32_t(images[i].size()), 4);
        putLe(out, offset, 4);
        offset += std::uint32_t(images[i].size());
    }
    for (const auto& img : images)
        out.insert(out.end(), img.begin(), img.end());
    return out;
}

/// A test picture: a colour ramp with a transparent corner.
inline wxImage TestPicture(int size, bool alpha)
{
    wxImage image(size, size);
    if (alpha)
        image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            image.SetRGB(x, y, std::uint8_t(x * 255 / size), std::uint8_t(y * 255 / size), 128);
            if (alpha)
                image.SetAlpha(x, y, x + y < size / 2 ? 0 : 255);
        }
    return image;
}

} // namespace orvo::test
