#pragma once
// A panel that shows one of its child windows at a time, without tabs (wizards, preference and
// store pages), and keeps the shown page sized to itself, also after a late resize.

#include <vector>

#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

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
