#include "orvo/orvo_gui_wx_pagecontainer.h"

#include <wx/window.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

PageContainerSizer::~PageContainerSizer() = default;

wxSizerItem* PageContainerSizer::addWindow(wxWindow* window)
{
    return Add(window, 1, wxEXPAND, 0);
}

wxSizerItem* PageContainerSizer::addSizer(wxSizer* sizer)
{
    return Add(sizer, 1, wxEXPAND, 0);
}

wxSizerItem* PageContainerSizer::Insert(size_t index, wxSizerItem* item)
{
    wxSizerItem* inserted = wxSizer::Insert(index, item);
    if (inserted)
        inserted->Show(false);
    return inserted;
}

void PageContainerSizer::setCurrent(wxSizerItem* item)
{
    if (item)
        item->Show(m_showCurrent);
    wxSizerItem* previous = m_current;
    m_current = item;
    if (previous && previous != item)
        previous->Show(false);
    if (wxWindow* w = GetContainingWindow())
        w->Layout();
    else
        Layout();
}

void PageContainerSizer::setCurrentWindow(wxWindow* window)
{
    setCurrent(window ? GetItem(window) : nullptr);
}

void PageContainerSizer::setCurrentSizer(wxSizer* sizer)
{
    setCurrent(sizer ? GetItem(sizer) : nullptr);
}

void PageContainerSizer::forget(wxSizerItem* item)
{
    if (item && item == m_current)
        m_current = nullptr;
}

bool PageContainerSizer::Remove(wxSizer* sizer)
{
    forget(GetItem(sizer));
    return wxSizer::Remove(sizer);
}

bool PageContainerSizer::Remove(int index)
{
    forget(GetItem(size_t(index)));
    return wxSizer::Remove(index);
}

bool PageContainerSizer::Detach(wxWindow* window)
{
    forget(GetItem(window));
    return wxSizer::Detach(window);
}

bool PageContainerSizer::Detach(wxSizer* sizer)
{
    forget(GetItem(sizer));
    return wxSizer::Detach(sizer);
}

bool PageContainerSizer::Detach(int index)
{
    forget(GetItem(size_t(index)));
    return wxSizer::Detach(index);
}

void PageContainerSizer::Clear(bool deleteWindows)
{
    m_current = nullptr;
    wxSizer::Clear(deleteWindows);
}

void PageContainerSizer::ShowItems(bool show)
{
    m_showCurrent = show;
    if (m_current)
        m_current->Show(show);
}

bool PageContainerSizer::AreAnyItemsShown() const
{
    return m_current != nullptr && m_current->IsShown();
}

wxSize PageContainerSizer::CalcMin()
{
    wxSize minimum(0, 0);
    for (wxSizerItem* item : GetChildren())
    {
        const wxSize s = item->CalcMin();
        minimum.x = std::max(minimum.x, s.x);
        minimum.y = std::max(minimum.y, s.y);
    }
    return minimum;
}

void PageContainerSizer::RepositionChildren(const wxSize&)
{
    for (wxSizerItem* item : GetChildren())
        item->SetDimension(m_position, m_size);
}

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
