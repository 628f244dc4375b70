#pragma once
// A box sizer that keeps a fixed gap between its visible items: gap spacers sit at the odd
// positions and are rebuilt before each layout when items were added or removed, and a
// hidden item hides the gap after it.

#include <wx/sizer.h>

#include <unordered_set>

namespace orvo::gui::wx {

class BoxSizer : public wxBoxSizer
{
public:
    BoxSizer(int orientation, int gap) : wxBoxSizer(orientation), m_gap(gap) {}
    ~BoxSizer() override;

    int gap() const
    {
        return m_gap;
    }
    void setGap(int gap)
    {
        m_gap = gap;
    }
    bool isGap(const wxSizerItem* item) const
    {
        return m_gapItems.count(const_cast<wxSizerItem*>(item)) != 0;
    }

    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

    /// Puts gaps between the items again (runs before every layout).
    void arrangeGaps();

protected:
    wxSizerItem* DoInsert(size_t index, wxSizerItem* item) override;

private:
    void forgetRemovedGaps();

    int m_gap;
    std::unordered_set<wxSizerItem*> m_gapItems;
};

} // namespace orvo::gui::wx
