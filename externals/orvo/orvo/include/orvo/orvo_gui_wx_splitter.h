#pragma once
// Two panes side by side or one above the other with a draggable sash between them. Splitter is
// a panel that owns the layout of its two child windows; SplitterSash is the bar and
// SplitterHint the translucent window that shows where a dragged sash will land. The sash
// position pair is stored as the text "%0,%1". GUI thread only.

#include <wx/frame.h>

#include <memory>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

namespace orvo {
class SettingsPropertyLambda;
}

namespace orvo::gui::wx {

class SplitterHint : public wxFrame
{
public:
    explicit SplitterHint(wxWindow* parent);
};

class SplitterSash : public Panel
{
public:
    explicit SplitterSash(wxWindow* parent);
    ~SplitterSash() override;

    void setOrientation(bool sideBySide);
    /// The first pane's length, set by every layout.
    void setPosition(int position)
    {
        m_position = position;
    }
    int position() const
    {
        return m_position;
    }
    void setLineShown(bool shown);
    bool sideBySide() const
    {
        return m_sideBySide;
    }
    bool dragging() const
    {
        return HasCapture();
    }
    SplitterHint* hint() const
    {
        return m_hint;
    }

    /// The proposed position, which receivers may change.
    Signal<int&> positionChanged;
    Signal<> dragFinished;

    void onPaint(wxPaintEvent& event) override;

private:
    void onLeftDown(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void endDrag();
    void moveHint();

    bool m_sideBySide = false;
    bool m_lineShown = false;
    SplitterHint* m_hint = nullptr;
    wxPoint m_pressScreen;
    int m_pressPosition = 0;
    int m_position = 0;
};

class Splitter : public Panel
{
public:
    explicit Splitter(wxWindow* parent);
    ~Splitter() override;

    /// Either pane may be null; the splitter becomes the parent of each given pane.
    void split(wxWindow* pane1, wxWindow* pane2, bool sideBySide);
    /// -1 leaves a side free.
    void setSashPosition(int first, int second);
    std::pair<int, int> sashPosition() const
    {
        return {m_first, m_second};
    }
    void setMinimumPaneSize(int size);
    int minimumPaneSize() const
    {
        return m_minimumPaneSize;
    }
    /// Null shows both panes; another window that is not a pane changes nothing.
    void maximizePane(wxWindow* pane);
    void hidePane(wxWindow* pane);
    void restorePanes();
    bool isSplit() const;
    void showSashLine(bool shown = true);
    void setLiveDrag(bool live)
    {
        m_liveDrag = live;
    }
    String stateText() const;
    void applyStateText(const String& text);
    std::shared_ptr<SettingsPropertyLambda> stateSetting(const String& key);

    void relayout();
    /// The drag rule: clamps the proposed position and updates the pair.
    void onSashDragged(int& position);

    wxWindow* pane1() const
    {
        return m_pane1;
    }
    wxWindow* pane2() const
    {
        return m_pane2;
    }
    wxWindow* maximized() const
    {
        return m_maximized;
    }
    SplitterSash* sash() const
    {
        return m_sash;
    }
    int available() const
    {
        return m_available;
    }
    int gap() const
    {
        return m_gap;
    }
    const wxRect& rect1() const
    {
        return m_rect1;
    }
    const wxRect& rect2() const
    {
        return m_rect2;
    }

    Signal<> stateChanged;

protected:
    wxSize DoGetBestSize() const override;

private:
    void computeMinSize();
    int minLength(wxWindow* pane) const;
    void resizeWorkaround(wxSizeEvent& event);

    wxWindow* m_pane1 = nullptr;
    wxWindow* m_pane2 = nullptr;
    wxWindow* m_maximized = nullptr;
    SplitterSash* m_sash = nullptr;
    bool m_sideBySide = false;
    int m_minimumPaneSize = 24;
    int m_first = -1;
    int m_second = -1;
    int m_gap;
    int m_available = 0;
    bool m_liveDrag = false;
    bool m_sashLineShown = false;
    int m_emittedFirst = 0;
    int m_emittedSecond = 0;
    bool m_layoutEnabled = false;
    wxSize m_lastClientSize{0, 0};
    wxRect m_rect1;
    wxRect m_rect2;
};

} // namespace orvo::gui::wx
