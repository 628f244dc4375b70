#pragma once
// The splitter as a sizer: two sizer items (windows or sizers) inside whatever window holds
// it, with the same sash, pair and state text as Splitter. GUI thread only.

#include <wx/sizer.h>

#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {
class SettingsPropertyLambda;
}

namespace orvo::gui::wx {

class SplitterSash;

class SplitterLayout : public wxSizer, public GuardedObject
{
public:
    explicit SplitterLayout(wxWindow* holder);
    ~SplitterLayout() override;

    void split(wxWindow* item1, wxWindow* item2, bool sideBySide);
    void split(wxSizer* item1, wxSizer* item2, bool sideBySide);
    void split(wxWindow* item1, wxSizer* item2, bool sideBySide);
    void split(wxSizer* item1, wxWindow* item2, bool sideBySide);
    void setSashPosition(int first, int second);
    std::pair<int, int> sashPosition() const
    {
        return {m_first, m_second};
    }
    String stateText() const;
    void applyStateText(const String& text);
    std::shared_ptr<SettingsPropertyLambda> stateSetting(const String& key);
    void setLiveDrag(bool live)
    {
        m_liveDrag = live;
    }
    void relayout();
    void onSashDragged(int& position);

    SplitterSash* sash() const
    {
        return m_sash;
    }
    wxSizerItem* item1() const
    {
        return m_item1;
    }
    wxSizerItem* item2() const
    {
        return m_item2;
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

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

private:
    void finishSplit(bool sideBySide);
    wxSize computeMinSize();
    int minLength(wxSizerItem* item) const;

    wxWindow* m_holder;
    wxSizerItem* m_item1 = nullptr;
    wxSizerItem* m_item2 = nullptr;
    wxSizerItem* m_maximized = nullptr;
    SplitterSash* m_sash;
    bool m_sideBySide = false;
    int m_minimumPaneSize = 24;
    int m_first = -1;
    int m_second = -1;
    int m_gap;
    int m_available = 0;
    bool m_liveDrag = false;
    int m_emittedFirst = 0;
    int m_emittedSecond = 0;
    wxRect m_rect1;
    wxRect m_rect2;
    wxSize m_minSize{0, 0};
};

} // namespace orvo::gui::wx
