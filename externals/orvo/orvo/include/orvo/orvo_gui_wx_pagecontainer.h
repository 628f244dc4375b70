#pragma once
// Showing one page at a time: the sizer of a page area, whose items all take the whole area
// and of which only the current one is shown, and a panel that shows one of its child windows
// at a time, without tabs (wizards, preference and store pages), and keeps the shown page sized
// to itself, also after a late resize.

#include <wx/sizer.h>

#include <vector>

#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class PageContainerSizer : public wxSizer
{
public:
    PageContainerSizer() = default;
    ~PageContainerSizer() override;

    /// Proportion 1, expand, no border; every item starts hidden.
    wxSizerItem* addWindow(wxWindow* window);
    wxSizerItem* addSizer(wxSizer* sizer);

    /// Shows the item (as showCurrent says), hides the previous one and lays out.
    void setCurrent(wxSizerItem* item);
    /// A window or sizer that is not among the items hides the current item.
    void setCurrentWindow(wxWindow* window);
    void setCurrentSizer(wxSizer* sizer);
    wxSizerItem* current() const
    {
        return m_current;
    }
    bool showCurrent() const
    {
        return m_showCurrent;
    }

    using wxSizer::Detach;
    using wxSizer::Insert;
    using wxSizer::Remove;
    wxSizerItem* Insert(size_t index, wxSizerItem* item) override;
    bool Remove(wxSizer* sizer) override;
    bool Remove(int index) override;
    bool Detach(wxWindow* window) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(int index) override;
    void Clear(bool deleteWindows = false) override;
    void ShowItems(bool show) override;
    bool AreAnyItemsShown() const override;

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

private:
    void forget(wxSizerItem* item);

    wxSizerItem* m_current = nullptr;
    bool m_showCurrent = true;
};

class PageContainer : public Panel
{
public:
    explicit PageContainer(wxWindow* parent);

    /// Reparents the window here; the first page becomes current, later ones start hidden.
    void addPage(wxWindow* window);
    /// Null hides the current page; a window that is no page changes nothing.
    void setCurrentPage(wxWindow* window);
    /// Below 0 is null; past the end changes nothing and returns the page count.
    int setCurrentIndex(int index);
    wxWindow* currentPage() const
    {
        return m_current;
    }
    int indexOf(const wxWindow* window) const;
    bool contains(const wxWindow* window) const
    {
        return indexOf(window) >= 0;
    }
    wxWindow* firstPage() const
    {
        return m_pages.empty() ? nullptr : m_pages.front();
    }
    const std::vector<wxWindow*>& pages() const
    {
        return m_pages;
    }
    void destroyPages();

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void onSize(wxSizeEvent& event);
    void sizePage(wxWindow* page, bool force);

    std::vector<wxWindow*> m_pages;
    wxWindow* m_current = nullptr;
    wxSize m_lastSize;
    bool m_sized = false;
};

} // namespace orvo::gui::wx
