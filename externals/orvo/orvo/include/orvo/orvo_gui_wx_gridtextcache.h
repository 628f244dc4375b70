#pragma once
// Cell texts drawn from shaped layouts kept between paints. Shaping a text costs several times
// drawing it, the toolkit shapes every text twice per draw (once more for its extent), and a
// grid repaints the same texts again and again: on hover, selection and live values nearby.

#include <cstddef>
#include <memory>

class wxDC;
class wxSize;
class wxString;

namespace orvo::gui::wx {

/// One per process, used on the GUI thread only.
class GridTextCache
{
public:
    static GridTextCache& instance();

    GridTextCache();
    ~GridTextCache();
    GridTextCache(const GridTextCache&) = delete;
    GridTextCache& operator=(const GridTextCache&) = delete;

    /// Draws a single line at the DC's logical position in its font and text colour. False when
    /// this DC cannot be drawn on this way (no cairo context, an opaque text background, an
    /// underlined or struck-out font, a line break): the caller then draws through the DC.
    bool drawText(wxDC& dc, const wxString& text, int x, int y);
    /// The extent the DC would give for a single line; false as for drawText.
    bool textExtent(wxDC& dc, const wxString& text, wxSize& extent);

    /// Layouts kept, over all fonts.
    std::size_t size() const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orvo::gui::wx
