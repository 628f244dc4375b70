#include "orvo/orvo_gui_wx_splitterlayout.h"

#include <wx/wupdlock.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_splitter.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_splitterrule.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

SplitterLayout::SplitterLayout(wxWindow* holder)
    : m_holder(holder), m_sash(new SplitterSash(holder)), m_gap(DefaultMargin())
{
    m_sash->Hide();
    m_sash->positionChanged.connect([this](int& position) { onSashDragged(position); });
    m_sash->dragFinished.connect([this] { relayout(); });
}

SplitterLayout::~SplitterLayout() = default;

void SplitterLayout::split(wxWindow* item1, wxWindow* item2, bool sideBySide)
{
    Clear(false);
    m_item1 = item1 ? Add(item1, 1, wxEXPAND) : nullptr;
    m_item2 = item2 ? Add(item2, 1, wxEXPAND) : nullptr;
    finishSplit(sideBySide);
}

void SplitterLayout::split(wxSizer* item1, wxSizer* item2, bool sideBySide)
{
    Clear(false);
    m_item1 = item1 ? Add(item1, 1, wxEXPAND) : nullptr;
    m_item2 = item2 ? Add(item2, 1, wxEXPAND) : nullptr;
    finishSplit(sideBySide);
}

void SplitterLayout::split(wxWindow* item1, wxSizer* item2, bool sideBySide)
{
    Clear(false);
    m_item1 = item1 ? Add(item1, 1, wxEXPAND) : nullptr;
    m_item2 = item2 ? Add(item2, 1, wxEXPAND) : nullptr;
    finishSplit(sideBySide);
}

void SplitterLayout::split(wxSizer* item1, wxWindow* item2, bool sideBySide)
{
    Clear(false);
    m_item1 = item1 ? Add(item1, 1, wxEXPAND) : nullptr;
    m_item2 = item2 ? Add(item2, 1, wxEXPAND) : nullptr;
    finishSplit(sideBySide);
}

void SplitterLayout::finishSplit(bool sideBySide)
{
    m_maximized = nullptr;
    m_sideBySide = sideBySide;
    m_rect1 = m_rect2 = wxRect();
    m_sash->Show(m_item1 && m_item2);
    m_sash->setOrientation(sideBySide);
    computeMinSize();
    relayout();
}

void SplitterLayout::setSashPosition(int first, int second)
{
    m_first = first;
    m_second = second;
    computeMinSize();
    relayout();
}

String SplitterLayout::stateText() const
{
    return SplitterStateText(m_first, m_second);
}

void SplitterLayout::applyStateText(const String& text)
{
    int first = -1, second = -1;
    if (ParseSplitterState(text, first, second))
        setSashPosition(first, second);
}

std::shared_ptr<SettingsPropertyLambda> SplitterLayout::stateSetting(const String& key)
{
    GuardedPtr<SplitterLayout> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            SplitterLayout* s = self.get();
            return Variant(s ? s->stateText() : String());
        },
        [self](const Variant& value) {
            if (SplitterLayout* s = self.get())
                s->applyStateText(value.toString());
        });
}

int SplitterLayout::minLength(wxSizerItem* item) const
{
    const wxSize min = item ? item->CalcMin() : wxSize(0, 0);
    return std::max(m_minimumPaneSize, m_sideBySide ? min.x : min.y);
}

wxSize SplitterLayout::computeMinSize()
{
    const wxSize a = m_item1 ? m_item1->CalcMin() : wxSize(0, 0);
    const wxSize b = m_item2 ? m_item2->CalcMin() : wxSize(0, 0);
    if (m_item1 && m_item2)
        m_minSize = m_sideBySide ? wxSize(m_gap + a.x + b.x, std::max(a.y, b.y))
                                 : wxSize(std::max(a.x, b.x), m_gap + a.y + b.y);
    else
        m_minSize = m_item1 ? a : b;
    return m_minSize;
}

wxSize SplitterLayout::CalcMin()
{
    return computeMinSize();
}

void SplitterLayout::RepositionChildren(const wxSize&)
{
    computeMinSize();
    relayout();
}

void SplitterLayout::relayout()
{
    const wxPoint origin = GetPosition();
    const wxSize size = GetSize();
    const int w = size.x, h = size.y;
    wxWindowUpdateLocker frozen(m_holder);
    const auto place = [](wxSizerItem* item, wxRect& kept, const wxRect& rect) {
        if (kept == rect)
            return;
        kept = rect;
        item->SetDimension(rect.GetPosition(), rect.GetSize());
    };
    wxSizerItem* single = m_maximized ? m_maximized : (m_item1 && m_item2 ? nullptr : (m_item1 ? m_item1 : m_item2));
    if (single) {
        place(single, m_rect1, wxRect(origin, size));
    } else if (m_item1 && m_item2) {
        const SplitterLengths s =
            SplitterSplit(m_sideBySide ? w : h, m_gap, m_first, m_second, minLength(m_item1), minLength(m_item2));
        m_available = s.available;
        m_sash->setPosition(s.first);
        if (m_sideBySide) {
            m_sash->SetSize(origin.x + s.first, origin.y, m_gap, h);
            place(m_item1, m_rect1, wxRect(origin.x, origin.y, s.first, h));
            place(m_item2, m_rect2, wxRect(origin.x + s.first + m_gap, origin.y, s.second, h));
        } else {
            m_sash->SetSize(origin.x, origin.y + s.first, w, m_gap);
            place(m_item1, m_rect1, wxRect(origin.x, origin.y, w, s.first));
            place(m_item2, m_rect2, wxRect(origin.x, origin.y + s.first + m_gap, w, s.second));
        }
    }
    m_holder->Refresh();
    if (m_first != m_emittedFirst || m_second != m_emittedSecond) {
        m_emittedFirst = m_first;
        m_emittedSecond = m_second;
        stateChanged.emit();
    }
}

void SplitterLayout::onSashDragged(int& position)
{
    SplitterDrag(position, m_available, minLength(m_item1), minLength(m_item2), m_first, m_second);
    if (m_liveDrag)
        relayout();
}

} // namespace orvo::gui::wx
