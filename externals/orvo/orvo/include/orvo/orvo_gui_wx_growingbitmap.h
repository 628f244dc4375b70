#pragma once
// One off-screen bitmap for an owner-drawn widget that only ever grows: asking for a size
// raises the kept width and height to the maxima, and the bitmap is made again only when
// either grew, from an attached icon source or blank.

#include <wx/bitmap.h>

#include <memory>

namespace orvo::gui::wx {

class IconSource;

class GrowingBitmap
{
public:
    /// The source the bitmap is made from from now on; none for a blank bitmap.
    void attach(std::shared_ptr<const IconSource> source);

    /// Makes the bitmap at least this size; depth 32 has an alpha channel. A kept size of zero
    /// area gives the null bitmap. True when the size differs from the previous request.
    bool request(int width, int height, int depth = 32);
    void reset();

    const wxBitmap& bitmap() const
    {
        return m_bitmap;
    }
    /// The largest width and height asked for.
    wxSize size() const
    {
        return m_size;
    }

private:
    std::shared_ptr<const IconSource> m_source;
    wxBitmap m_bitmap;
    wxSize m_size{0, 0};
    wxSize m_lastRequest{0, 0};
};

} // namespace orvo::gui::wx
