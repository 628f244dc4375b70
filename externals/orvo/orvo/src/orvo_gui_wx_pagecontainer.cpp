#include "orvo/orvo_gui_wx_pagecontainer.h"

#include <wx/window.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_windowhelpers.h"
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

PageContainer::PageContainer(wxWindow* parent) : Panel(parent)
{
    Bind(wxEVT_SIZE, &PageContainer::onSize, this);
}

PageContainer::~PageContainer() = default;

void PageContainer::addPage(wxWindow* window)
{
    if (!window)
        return;
    ReparentWindow(window, this);
    m_pages.push_back(window);
    if (!m_current)
    {
        m_current = window;
        window->Show();
        if (m_sized)
            window->SetSize(0, 0, GetClientSize().x, GetClientSize().y, wxSIZE_AUTO);
    }
    else
        window->Hide();
    for (wxWindow* w = this; w; w = w->GetParent())
        w->InvalidateBestSize();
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
    const wxSize size = GetClientSize();
    window->SetSize(0, 0, size.x, size.y, wxSIZE_AUTO | wxSIZE_FORCE | wxSIZE_FORCE_EVENT);
}

int PageContainer::setCurrentIndex(int index)
{
    if (index < 0)
        setCurrentPage(nullptr);
    else if (index < static_cast<int>(m_pages.size()))
        setCurrentPage(m_pages[size_t(index)]);
    return static_cast<int>(m_pages.size());
}

int PageContainer::indexOf(const wxWindow* window) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), window);
    return window && it != m_pages.end() ? static_cast<int>(it - m_pages.begin()) : -1;
}

void PageContainer::destroyPages()
{
    m_current = nullptr;
    std::vector<wxWindow*> pages;
    pages.swap(m_pages);
    for (wxWindow* w : pages)
        w->Destroy();
}

wxSize PageContainer::DoGetBestClientSize() const
{
    if (m_pages.empty())
        return wxSize(16, 16);
    wxSize best(0, 0);
    for (const wxWindow* w : m_pages)
    {
        const wxSize s = w->GetBestSize();
        best.x = std::max(best.x, s.x);
        best.y = std::max(best.y, s.y);
    }
    return best;
}

void PageContainer::sizeShownPages(bool force)
{
    const wxSize size = GetClientSize();
    for (wxWindow* w : m_pages)
        if (w->IsShown())
            w->SetSize(0, 0, size.x, size.y, wxSIZE_AUTO | (force ? wxSIZE_FORCE | wxSIZE_FORCE_EVENT : 0));
}

void PageContainer::onSize(wxSizeEvent& event)
{
    event.Skip();
    m_sized = true;
    sizeShownPages(false);
    GuardedPtr<PageContainer> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        PageContainer* container = self.get();
        if (!container)
            return;
        const wxSize size = container->GetClientSize();
        if (size == container->m_lastSize)
            return;
        container->m_lastSize = size;
        container->sizeShownPages(true);
    }));
}

} // namespace orvo::gui::wx
