#pragma once
// The library's static text ("staticText"), coloured by the theme. It can word-wrap itself to
// its width and then ask the enclosing layout for the height the lines need, and is grey while
// disabled. GTK draws the label natively; paint() draws it the library's way (dark theme,
// owner-drawn or divider labels, optionally through a cached bitmap) into any device context.

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/stattext.h>

#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

class wxDC;

namespace orvo::gui::wx {

/// Posted by a wrapping label to itself when its lines need more height than it was given.
class UpdateLayoutEvent : public wxEvent
{
public:
    UpdateLayoutEvent();
    wxEvent* Clone() const override
    {
        return new UpdateLayoutEvent(*this);
    }
};
wxDECLARE_EVENT(ORVO_EVT_UPDATE_LAYOUT, UpdateLayoutEvent);

class Label : public wxStaticText, public GuardedObject
{
public:
    Label(wxWindow* parent, const String& text, long style = 0);
    ~Label() override;

    void setWrap(bool wrap)
    {
        m_wrap = wrap;
    }
    bool wraps() const noexcept
    {
        return m_wrap;
    }
    /// The label paints itself also outside the dark theme.
    void setOwnerDraw()
    {
        m_ownerDraw = true;
    }
    /// Paints through a bitmap of the client area, redrawn only when the text or size changes.
    void enableCache();
    bool hasCache() const noexcept
    {
        return bool(m_cache);
    }
    /// Replaces the horizontal and vertical alignment bits of the style.
    void setAlignment(int flags);
    void clearStyleBits(long bits);
    void setStyleBits(long bits);
    void allowAutoResize();
    /// The text as set, before wrapping put line breaks in.
    const String& fullText() const noexcept
    {
        return m_fullText;
    }
    bool layoutPending() const noexcept
    {
        return m_layoutPending;
    }
    /// Draws the label as its own paint does (also into another device context).
    void paint(wxDC& dc);

    void SetLabel(const wxString& text) override;
    bool Enable(bool enable = true) override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    /// Draws the line after the text of a divider label.
    void setDivider(bool divider)
    {
        m_divider = divider;
    }

private:
    void onPaint(wxPaintEvent& event);
    void onUpdateLayout(UpdateLayoutEvent& event);
    void requestLayout();
    void drawInto(wxDC& dc, const wxRect& rect);

    struct RenderCache
    {
        wxBitmap bitmap;
    };

    bool m_wrap = false;
    bool m_resizing = false;
    bool m_layoutPending = false;
    String m_fullText;
    bool m_ownerDraw = false;
    bool m_cacheDirty = true;
    std::unique_ptr<RenderCache> m_cache;
    bool m_divider = false;
    wxColour m_enabledColour;
};

} // namespace orvo::gui::wx
