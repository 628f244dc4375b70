#include "orvo/orvo_gui_wx_boxsizer.h"

#include <vector>

namespace orvo::gui::wx {

namespace {

bool itemVisible(const wxSizerItem* item)
{
    if (!item->IsShown())
        return false;
    if (const wxSizer* sizer = item->GetSizer())
    {
        for (const wxSizerItem* child : sizer->GetChildren())
            if (child->IsShown())
                return true;
        return false;
    }
    return true;
}

} // namespace

BoxSizer::~BoxSizer() = default;

bool BoxSizer::Remove(wxSizer* sizer)
{
    const bool done = wxBoxSizer::Remove(sizer);
    forgetRemovedGaps();
    return done;
}

bool BoxSizer::Remove(int index)
{
    const bool done = wxBoxSizer::Remove(index);
    forgetRemovedGaps();
    return done;
}

bool BoxSizer::Detach(wxWindow* window)
{
    const bool done = wxBoxSizer::Detach(window);
    forgetRemovedGaps();
    return done;
}

bool BoxSizer::Detach(wxSizer* sizer)
{
    const bool done = wxBoxSizer::Detach(sizer);
    forgetRemovedGaps();
    return done;
}

bool BoxSizer::Detach(int index)
{
    const bool done = wxBoxSizer::Detach(index);
    forgetRemovedGaps();
    return done;
}

wxSize BoxSizer::CalcMin()
{
    arrangeGaps();
    return wxBoxSizer::CalcMin();
}

void BoxSizer::RepositionChildren(const wxSize& minSize)
{
    arrangeGaps();
    wxBoxSizer::RepositionChildren(minSize);
}

wxSizerItem* BoxSizer::DoInsert(size_t index, wxSizerItem* item)
{
    return wxBoxSizer::DoInsert(index, item);
}

void BoxSizer::arrangeGaps()
{
    const wxSize gapSize = GetOrientation() == wxVERTICAL ? wxSize(0, m_gap) : wxSize(m_gap, 0);

    bool inOrder = true;
    std::size_t position = 0;
    for (wxSizerItem* item : m_children)
    {
        if ((position % 2 == 1) != isGap(item))
        {
            inOrder = false;
            break;
        }
        ++position;
    }

    if (!inOrder)
    {
        // The toolkit's detach by index would delete the item; unlinking the node keeps it.
        std::vector<wxSizerItem*> pool;
        for (auto node = m_children.GetFirst(); node;)
        {
            auto next = node->GetNext();
            if (isGap(node->GetData()))
            {
                pool.push_back(node->GetData());
                m_children.DeleteNode(node);
            }
            node = next;
        }
        m_gapItems.clear();
        const std::size_t n = m_children.GetCount();
        for (std::size_t k = 1; n > 1 && k < n; ++k)
        {
            wxSizerItem* gap = nullptr;
            if (!pool.empty())
            {
                gap = pool.back();
                pool.pop_back();
            }
            else
            {
                gap = new wxSizerItem(gapSize.x, gapSize.y, 0, 0, 0, nullptr);
            }
            m_children.Insert(2 * k - 1, gap);
            m_gapItems.insert(gap);
        }
        for (wxSizerItem* unused : pool)
            delete unused;
    }

    for (wxSizerItem* gap : m_gapItems)
        gap->SetMinSize(gapSize);

    position = 0;
    wxSizerItem* previous = nullptr;
    for (wxSizerItem* item : m_children)
    {
        if (position % 2 == 1 && previous)
            item->Show(itemVisible(previous));
        previous = item;
        ++position;
    }
}

void BoxSizer::forgetRemovedGaps()
{
    std::unordered_set<wxSizerItem*> present;
    for (wxSizerItem* item : m_children)
        present.insert(item);
    for (auto it = m_gapItems.begin(); it != m_gapItems.end();)
        it = present.count(*it) ? std::next(it) : m_gapItems.erase(it);
}

} // namespace orvo::gui::wx
