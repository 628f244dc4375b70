#pragma once
// The value type of every picture of the user interface: a shared, immutable icon source that
// gives a bitmap for any display scale, and the path of the image file it came from, if any.

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/colour.h>

#include <memory>
#include <string>

#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo {
class Archive;
}

namespace orvo::gui::wx {

class IconSource;

class Icon
{
public:
    Icon() = default;
    /// An icon over the bitmap as it is, whatever the scale asked for.
    Icon(const wxBitmap& bitmap);
    explicit Icon(std::shared_ptr<const IconSource> source, const String& src = String())
        : m_source(std::move(source)), m_src(src)
    {
    }

    /// An icon that resamples the bitmap (drawn for 100 %) to every scale.
    static Icon fromBitmap(const wxBitmap& bitmap);

    const std::shared_ptr<const IconSource>& source() const
    {
        return m_source;
    }
    /// The image file the icon was loaded from; empty for every other icon.
    const String& src() const
    {
        return m_src;
    }
    bool isEmpty() const
    {
        return !m_source;
    }
    String name() const;

    wxBitmap bitmap(int scale) const;
    /// The bitmap at the window's DPI (the top window's for null).
    wxBitmap getBitmap(const wxWindow* window) const;
    /// The size of getBitmap, (0, 0) when there is none.
    wxSize getBitmapSize(const wxWindow* window) const;
    wxBitmapBundle bitmapBundle() const;

    /// Any image type the toolkit reads; false and an empty icon on failure.
    bool loadFile(const String& path);
    void clear();

    Icon colourized(const wxColour& colour) const;
    Icon disabled() const;
    Icon withBackground(const wxColour& colour) const;
    Icon withHighlightBackground() const;
    Icon withShadedBackground() const;

    void serialize(Archive& archive);

private:
    std::shared_ptr<const IconSource> m_source;
    String m_src;
};

/// A 16 x 16 icon of one filled SVG path ("M 6,12 10,8 6,4 Z"); the button text colour by default.
Icon IconFromSvgPath(const std::string& pathData, const wxColour& fill);
Icon IconFromSvgPath(const std::string& pathData);

/// An icon tinted with a colour, with a cache of its own.
class TintedIcon
{
public:
    TintedIcon() = default;
    TintedIcon(const Icon& icon, const wxColour& tint) : m_icon(icon), m_tint(tint) {}
    wxBitmap bitmap(int scale) const;

private:
    Icon m_icon;
    wxColour m_tint;
    mutable wxBitmap m_cache;
    mutable int m_cachedScale = 0;
};

} // namespace orvo::gui::wx
