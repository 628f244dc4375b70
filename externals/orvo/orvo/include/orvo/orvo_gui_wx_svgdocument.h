#pragma once
// A parsed SVG picture and its source text, drawn at any size into a bitmap: the bounds (the
// root's viewBox, else the extent of the paths) are fitted into the destination and centred.

#include <memory>
#include <string>

#include "orvo/orvo_gui_wx_rawsurface.h"

class wxBitmap;
class wxColour;
class wxRect;

namespace agg::svg {
class path_renderer;
}

namespace orvo::gui::wx {

class SvgDocument
{
public:
    struct Bounds
    {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
    };

    SvgDocument();
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    /// Throws orvo::Exception with the parser's message; the document is then not usable.
    void load(const std::string& svgText);
    /// One path of SVG path data filled with the colour; the bounds stay as they are.
    void addPath(const std::string& pathData, const wxColour& fill);
    void presetBounds(const Bounds& bounds)
    {
        m_bounds = bounds;
    }
    /// The preset or viewBox bounds when both sides are non-zero, else the extent of the paths.
    Bounds bounds() const;
    /// Draws into the destination rectangle of the bitmap (32-bit with alpha or 24-bit).
    void render(double opacity, wxBitmap& target, const wxRect& destination) const;
    /// The same into lent pixels.
    void render(double opacity, const RawSurface& target, double x, double y, double width, double height) const;

    const std::string& source() const
    {
        return m_source;
    }
    const std::string& title() const
    {
        return m_title;
    }
    std::size_t pathCount() const;
    agg::svg::path_renderer& renderer() const
    {
        return *m_renderer;
    }

private:
    Bounds m_bounds;
    std::unique_ptr<agg::svg::path_renderer> m_renderer;
    std::string m_source;
    std::string m_title;
};

} // namespace orvo::gui::wx
