#include "orvo/orvo_gui_wx_pagecontainer.h"

#include <algorithm>

#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

PageContainer::PageContainer(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    Bind(wxEVT_SIZE, &PageContainer::onSize, this);
}

void PageContainer::addPage(wxWindow* window)
{
    if (!window || contains(window))
        return;
    ReparentWindow(window, this);
    m_pages.push_back(window);
    if (!m_current)
    {
        m_current = window;
        window->Show();
        if (m_sized)
            sizePage(window, false);
    }
    else
        window->Hide();
    for (wxWindow* w = this; w; w = w->GetParent())
    {
        w->InvalidateBestSize();
        if (w->IsTopLevel())
            break;
    }
}

void PageContainer::setCurrentPage(wxWindow* window)
{
    if (window == m_current)
        return;
    if (!window)
    {
        if (m_current)
            m_current->Hide();
        m_current = nullptr;
        return;
    }
    if (!contains(window))
        return;
    if (m_current)
        m_current->Hide();
    m_current = window;
    window->Show();
    sizePage(window, true);
}

int PageContainer::setCurrentIndex(int index)
{
    if (index < 0)
    {
        setCurrentPage(nullptr);
        return index;
    }
    if (index >= int(m_pages.size()))
        return int(m_pages.size());
    setCurrentPage(m_pages[std::size_t(index)]);
    return index;
}

int PageContainer::indexOf(const wxWindow* window) const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), window);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void PageContainer::destroyPages()
{
    m_current = nullptr;
    std::vector<wxWindow*> pages;
    pages.swap(m_pages);
    for (wxWindow* page : pages)
        page->Destroy();
}

wxSize PageContainer::DoGetBestClientSize() const
{
    if (m_pages.empty())
        return wxSize(16, 16);
    wxSize best(0, 0);
    for (const wxWindow* page : m_pages)
        best.IncTo(page->GetBestSize());
    return best;
}

void PageContainer::sizePage(wxWindow* page, bool force)
{
    page->SetSize(0, 0, GetClientSize().x, GetClientSize().y, wxSIZE_AUTO | (force ? wxSIZE_FORCE : 0));
    if (force)
        page->SendSizeEvent();
}

void PageContainer::onSize(wxSizeEvent& event)
{
    event.Skip();
    m_sized = true;
    for (wxWindow* page : m_pages)
        if (page->IsShown())
            sizePage(page, false);
    GuardedPtr<PageContainer> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        PageContainer* container = self.get();
        if (!container)
            return;
        const wxSize size = container->GetClientSize();
        if (size == container->m_lastSize)
            return;
        container->m_lastSize = size;
        for (wxWindow* page : container->m_pages)
            if (page->IsShown())
                container->sizePage(page, true);
    }));
}

} // namespace orvo::gui::wx
