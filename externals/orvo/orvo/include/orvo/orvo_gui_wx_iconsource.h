#pragma once
// The sources behind icons: each produces a bitmap for a display scale in percent (100 = 96
// DPI) and caches the last one. Sources are immutable apart from their caches and are layered
// like decorators (a resource, its dark-theme inversion, a tint, a background tile ...).

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_string.h"

namespace orvo {
class EmbeddedResourceStore;
}

namespace orvo::gui::wx {

class SvgDocument;

class IconSource
{
public:
    virtual ~IconSource();
    virtual wxBitmap bitmap(int scale) const = 0;
    virtual String name() const;
    /// The picture fitted inside the size.
    virtual wxBitmap scaledInside(const wxSize& size) const = 0;
    /// The largest scale at which the source holds real pixels.
    virtual int baseScale() const;
    /// Same concrete kind describing the same picture.
    virtual bool equals(const IconSource& other) const = 0;

    /// The bitmap at the window's DPI percentage (the top window's for null).
    wxBitmap bitmapForWindow(const wxWindow* window) const;
};

using IconSourcePtr = std::shared_ptr<const IconSource>;

/// Same object, or both set and the first accepts the second.
bool SameSource(const IconSourcePtr& a, const IconSourcePtr& b);

/// Rescales a bitmap drawn for scale a to scale b (high quality).
wxBitmap ResampleBitmap(const wxBitmap& bitmap, int from, int to, bool setScaleFactor = true);
/// The lower-case hexadecimal SHA-1 of the pixel bytes, top row first, prefixed by the scale
/// bytes of each entry (little-endian int32); an empty prefix for a fixed bitmap.
String PixelIdentity(const std::vector<std::pair<const int*, const wxBitmap*>>& parts);
/// Lightness inverted in HSL, alpha and mask kept.
wxBitmap InvertLightness(const wxBitmap& bitmap);
/// Red, green and blue of every pixel become the colour's; opaque bitmaps without a mask are
/// returned as they are.
wxBitmap TintBitmap(const wxBitmap& bitmap, const wxColour& colour);
/// One pixel (r, g, b) with inverted lightness.
void InvertPixelLightness(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

class IconSourceFixed : public IconSource
{
public:
    explicit IconSourceFixed(const wxBitmap& bitmap) : m_bitmap(bitmap) {}
    wxBitmap bitmap(int scale) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    bool equals(const IconSource& other) const override;

private:
    const String& identity() const;
    wxBitmap m_bitmap;
    mutable String m_identity;
};

class IconSourceScaled : public IconSource
{
public:
    IconSourceScaled(const wxBitmap& bitmap, int baseScale) : m_bitmap(bitmap), m_baseScale(baseScale) {}
    wxBitmap bitmap(int scale) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;

private:
    const String& identity() const;
    wxBitmap m_bitmap;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
    int m_baseScale;
    mutable String m_identity;
};

class IconSourceBitmaps : public IconSource
{
public:
    struct Entry
    {
        int scale;
        wxBitmap bitmap;
    };
    IconSourceBitmaps() = default;
    wxBitmap bitmap(int scale) const override;
    /// Throws "IconSourceBitmaps::scaledInside not implemented".
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;
    /// Replaces the entry of the same scale, else inserts in scale order; drops the cache.
    void addBitmap(int scale, const wxBitmap& bitmap);
    const std::vector<Entry>& entries() const
    {
        return m_entries;
    }

private:
    const String& identity() const;
    std::vector<Entry> m_entries;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
    mutable String m_identity;
};

class IconSourceIco : public IconSourceBitmaps
{
public:
    /// Parses the ICO bytes; the reader's errors reach the caller.
    IconSourceIco(std::vector<std::uint8_t> bytes, int baseSize);
    IconSourceIco(std::vector<wxBitmap> bitmaps, int baseSize);
    bool equals(const IconSource& other) const override;
    const std::vector<std::uint8_t>& bytes() const
    {
        return m_bytes;
    }
    int baseSize() const
    {
        return m_baseSize;
    }

private:
    void fill(std::vector<wxBitmap> bitmaps);
    std::vector<std::uint8_t> m_bytes;
    int m_baseSize = 16;
};

class IconSourceSvg : public IconSource
{
public:
    /// baseSize -1: the document's own width is its size at 100 %.
    IconSourceSvg(std::unique_ptr<SvgDocument> document, int baseSize);
    ~IconSourceSvg() override;
    wxBitmap bitmap(int scale) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    bool equals(const IconSource& other) const override;
    const SvgDocument& document() const
    {
        return *m_document;
    }
    int baseSize() const
    {
        return m_baseSize;
    }

private:
    std::unique_ptr<SvgDocument> m_document;
    int m_baseSize;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
};

/// Names an inner source.
class IconSourceResource : public IconSource
{
public:
    IconSourceResource(IconSourcePtr inner, const String& name = String()) : m_inner(std::move(inner)), m_name(name) {}
    wxBitmap bitmap(int scale) const override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;
    void setName(const String& name)
    {
        m_name = name;
    }
    const IconSourcePtr& inner() const
    {
        return m_inner;
    }

private:
    IconSourcePtr m_inner;
    String m_name;
};

/// The PNG pixels of an embedded resource name at the best stored density.
class IconSourcePngResource : public IconSource
{
public:
    IconSourcePngResource(const std::string& name, const EmbeddedResourceStore* collection)
        : m_name(name), m_collection(collection)
    {
    }
    /// Throws std::runtime_error "Invalid resource collection" without a collection.
    wxBitmap bitmap(int scale) const override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;
    const std::string& resourceName() const
    {
        return m_name;
    }

private:
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
    std::string m_name;
    const EmbeddedResourceStore* m_collection;
};

/// The inner picture, with its lightness inverted while the theme is dark.
class IconSourceAutoTheme : public IconSource
{
public:
    explicit IconSourceAutoTheme(IconSourcePtr inner) : m_inner(std::move(inner)) {}
    wxBitmap bitmap(int scale) const override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;
    const IconSourcePtr& inner() const
    {
        return m_inner;
    }

private:
    const IconSource* current() const;
    IconSourcePtr m_inner;
    mutable IconSourcePtr m_dark;
};

class IconSourceInvertLightness : public IconSource
{
public:
    explicit IconSourceInvertLightness(IconSourcePtr inner, const String& name = String())
        : m_inner(std::move(inner)), m_name(name)
    {
    }
    wxBitmap bitmap(int scale) const override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;

private:
    IconSourcePtr m_inner;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
    String m_name;
};

class IconSourceColourized : public IconSource
{
public:
    IconSourceColourized(IconSourcePtr inner, const wxColour& colour, const String& name = String())
        : m_inner(std::move(inner)), m_colour(colour), m_name(name)
    {
    }
    wxBitmap bitmap(int scale) const override;
    String name() const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;
    const wxColour& colour() const
    {
        return m_colour;
    }
    const IconSourcePtr& inner() const
    {
        return m_inner;
    }

private:
    IconSourcePtr m_inner;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
    wxColour m_colour;
    String m_name;
};

/// The inner picture over a tile of the background colour, optionally framed.
class IconSourceBackground : public IconSource
{
public:
    IconSourceBackground(IconSourcePtr inner, const SmartColour& background, const SmartColour& border, int borderWidth)
        : m_inner(std::move(inner)), m_background(background), m_border(border), m_borderWidth(borderWidth)
    {
    }
    wxBitmap bitmap(int scale) const override;
    wxBitmap scaledInside(const wxSize& size) const override;
    int baseScale() const override;
    bool equals(const IconSource& other) const override;

private:
    IconSourcePtr m_inner;
    SmartColour m_background;
    SmartColour m_border;
    int m_borderWidth;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
};

} // namespace orvo::gui::wx
