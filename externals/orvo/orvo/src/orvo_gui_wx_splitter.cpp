#include "orvo/orvo_gui_wx_splitter.h"

#include <wx/dcclient.h>
#include <wx/wupdlock.h>

#include <algorithm>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_splitterrule.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

SplitterHint::SplitterHint(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT, L"SplitterHint")
{
    SetBackgroundColour(*wxBLACK);
    // Without a compositor the hint is shown opaque rather than not at all.
    if (CanSetTransparent())
        SetTransparent(127);
}

SplitterSash::SplitterSash(wxWindow* parent) : Panel(parent, L"orvopanel", wxBORDER_NONE)
{
    setOrientation(false);
    Bind(wxEVT_LEFT_DOWN, &SplitterSash::onLeftDown, this);
    // A press soon after the last one arrives as a double click; it starts a drag all the same.
    Bind(wxEVT_LEFT_DCLICK, &SplitterSash::onLeftDown, this);
    Bind(wxEVT_MOTION, &SplitterSash::onMotion, this);
    Bind(wxEVT_LEFT_UP, &SplitterSash::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SplitterSash::onCaptureLost, this);
}

SplitterSash::~SplitterSash()
{
    if (HasCapture())
        ReleaseMouse();
    if (m_hint)
        m_hint->Destroy();
}

void SplitterSash::setOrientation(bool sideBySide)
{
    m_sideBySide = sideBySide;
    SetCursor(wxCursor(sideBySide ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    const int m = DefaultMargin();
    SetMinSize(sideBySide ? wxSize(m, -1) : wxSize(-1, m));
}

void SplitterSash::setLineShown(bool shown)
{
    m_lineShown = shown;
    Refresh();
}

void SplitterSash::onPaint(wxPaintEvent& event)
{
    if (!m_lineShown) {
        Panel::onPaint(event);
        return;
    }
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    wxRect r(GetClientSize());
    // Widened along the length so only the two long edges show.
    if (m_sideBySide)
        r.Inflate(0, 1);
    else
        r.Inflate(1, 0);
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(r);
}

void SplitterSash::onLeftDown(wxMouseEvent&)
{
    if (HasCapture())
        return;
    CaptureMouse();
    m_pressScreen = wxGetMousePosition();
    m_pressPosition = m_position;
    moveHint();
}

void SplitterSash::onMotion(wxMouseEvent&)
{
    if (!HasCapture())
        return;
    const wxPoint now = wxGetMousePosition();
    const int moved = m_sideBySide ? now.x - m_pressScreen.x : now.y - m_pressScreen.y;
    int proposed = std::max(m_pressPosition + moved, 0);
    positionChanged.emit(proposed);
    m_position = proposed;
    moveHint();
}

void SplitterSash::onLeftUp(wxMouseEvent&)
{
    if (!HasCapture())
        return;
    ReleaseMouse();
    endDrag();
}

void SplitterSash::onCaptureLost(wxMouseCaptureLostEvent&)
{
    endDrag();
}

void SplitterSash::endDrag()
{
    if (m_hint) {
        m_hint->Destroy();
        m_hint = nullptr;
    }
    dragFinished.emit();
}

void SplitterSash::moveHint()
{
    if (!m_hint) {
        m_hint = new SplitterHint(this);
        // Taking the activation would end the drag's mouse capture.
        m_hint->ShowWithoutActivating();
    }
    const wxPoint screen = GetScreenPosition();
    const wxSize size = GetSize();
    const int along = (m_sideBySide ? m_pressScreen.x : m_pressScreen.y) + (m_position - m_pressPosition);
    if (m_sideBySide)
        m_hint->SetSize(along, screen.y, size.x, size.y);
    else
        m_hint->SetSize(screen.x, along, size.x, size.y);
}

// No border: the themed mode would otherwise turn the default border into a simple one.
Splitter::Splitter(wxWindow* parent)
    : Panel(parent, L"orvopanel", wxTAB_TRAVERSAL | wxBORDER_NONE), m_gap(DefaultMargin())
{
    Bind(wxEVT_SIZE, &Splitter::resizeWorkaround, this);
    m_sash = new SplitterSash(this);
    m_sash->positionChanged.connect([this](int& position) { onSashDragged(position); });
    m_sash->dragFinished.connect([this] { relayout(); });
    m_sash->Hide();
    m_sash->setBackground(SmartColour(const_cast<SmartColour*>(&background())));
}

Splitter::~Splitter() = default;

void Splitter::split(wxWindow* pane1, wxWindow* pane2, bool sideBySide)
{
    m_maximized = nullptr;
    m_pane1 = pane1;
    m_pane2 = pane2;
    m_sideBySide = sideBySide;
    for (wxWindow* pane : {pane1, pane2})
        if (pane && pane->GetParent() != this)
            pane->Reparent(this);
    m_sash->setOrientation(sideBySide);
    m_sash->Show(pane1 && pane2);
    computeMinSize();
    relayout();
}

void Splitter::setSashPosition(int first, int second)
{
    m_first = first;
    m_second = second;
    computeMinSize();
    relayout();
}

void Splitter::setMinimumPaneSize(int size)
{
    m_minimumPaneSize = size;
    computeMinSize();
    relayout();
}

void Splitter::maximizePane(wxWindow* pane)
{
    if (!pane)
        m_maximized = nullptr;
    else if (pane == m_pane1 || pane == m_pane2)
        m_maximized = pane;
    relayout();
    if (m_maximized) {
        wxWindow* other = m_maximized == m_pane1 ? m_pane2 : m_pane1;
        if (other)
            other->Hide();
        m_maximized->Show();
        m_sash->Hide();
    } else {
        for (wxWindow* p : {m_pane1, m_pane2})
            if (p)
                p->Show();
        m_sash->Show(m_pane1 && m_pane2);
        relayout();
    }
}

void Splitter::hidePane(wxWindow* pane)
{
    maximizePane(pane == m_pane1 ? m_pane2 : m_pane1);
}

void Splitter::restorePanes()
{
    maximizePane(nullptr);
}

bool Splitter::isSplit() const
{
    return !m_maximized && m_pane1 && m_pane2;
}

void Splitter::showSashLine(bool shown)
{
    m_sashLineShown = shown;
    m_sash->setLineShown(shown);
}

String Splitter::stateText() const
{
    return SplitterStateText(m_first, m_second);
}

void Splitter::applyStateText(const String& text)
{
    int first = -1, second = -1;
    if (ParseSplitterState(text, first, second))
        setSashPosition(first, second);
}

std::shared_ptr<SettingsPropertyLambda> Splitter::stateSetting(const String& key)
{
    GuardedPtr<Splitter> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            Splitter* s = self.get();
            return Variant(s ? s->stateText() : String());
        },
        [self](const Variant& value) {
            if (Splitter* s = self.get())
                s->applyStateText(value.toString());
        });
}

int Splitter::minLength(wxWindow* pane) const
{
    const wxSize min = pane ? pane->GetMinSize() : wxSize(0, 0);
    return std::max(m_minimumPaneSize, m_sideBySide ? min.x : min.y);
}

void Splitter::relayout()
{
    if (!m_layoutEnabled)
        return;
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    wxWindowUpdateLocker frozen(this);
    wxWindow* single = m_maximized ? m_maximized : (m_pane1 && m_pane2 ? nullptr : (m_pane1 ? m_pane1 : m_pane2));
    if (single) {
        m_rect1 = wxRect(0, 0, w, h);
        single->SetSize(m_rect1);
    } else if (m_pane1 && m_pane2) {
        const SplitterLengths s =
            SplitterSplit(m_sideBySide ? w : h, m_gap, m_first, m_second, minLength(m_pane1), minLength(m_pane2));
        m_available = s.available;
        m_sash->setPosition(s.first);
        if (m_sideBySide) {
            m_sash->SetSize(s.first, 0, m_gap, h);
            m_rect1 = wxRect(0, 0, s.first, h);
            m_rect2 = wxRect(s.first + m_gap, 0, s.second, h);
        } else {
            m_sash->SetSize(0, s.first, w, m_gap);
            m_rect1 = wxRect(0, 0, w, s.first);
            m_rect2 = wxRect(0, s.first + m_gap, w, s.second);
        }
        m_pane1->SetSize(m_rect1);
        m_pane2->SetSize(m_rect2);
    }
    if (m_first != m_emittedFirst || m_second != m_emittedSecond) {
        m_emittedFirst = m_first;
        m_emittedSecond = m_second;
        stateChanged.emit();
    }
}

void Splitter::onSashDragged(int& position)
{
    SplitterDrag(position, m_available, minLength(m_pane1), minLength(m_pane2), m_first, m_second);
    if (m_liveDrag)
        relayout();
}

void Splitter::computeMinSize()
{
    const wxSize a = m_pane1 ? m_pane1->GetMinSize() : wxSize(0, 0);
    const wxSize b = m_pane2 ? m_pane2->GetMinSize() : wxSize(0, 0);
    const auto pos = [](int v) { return std::max(v, 0); };
    wxSize min;
    if (m_pane1 && m_pane2) {
        if (m_sideBySide)
            min = wxSize(m_gap + pos(a.x) + pos(b.x), std::max(pos(a.y), pos(b.y)));
        else
            min = wxSize(std::max(pos(a.x), pos(b.x)), m_gap + pos(a.y) + pos(b.y));
    } else if (m_pane1 || m_pane2) {
        min = m_pane1 ? a : b;
    } else {
        min = wxSize(-1, -1);
    }
    SetMinSize(min);
}

wxSize Splitter::DoGetBestSize() const
{
    const wxSize a = m_pane1 ? m_pane1->GetBestSize() : wxSize(0, 0);
    const wxSize b = m_pane2 ? m_pane2->GetBestSize() : wxSize(0, 0);
    wxSize best(std::max(a.x, b.x), std::max(a.y, b.y));
    if (m_pane1 && m_pane2) {
        if (m_sideBySide)
            best.x = a.x + m_gap + b.x;
        else
            best.y = a.y + m_gap + b.y;
    }
    if (m_sideBySide) {
        best.x = std::max(best.x, 0);
        best.y = std::max(best.y, m_minimumPaneSize);
    } else {
        best.x = std::max(best.x, m_minimumPaneSize);
        best.y = std::max(best.y, 0);
    }
    const wxSize min = GetMinSize();
    return wxSize(std::max(best.x, min.x), std::max(best.y, min.y));
}

void Splitter::resizeWorkaround(wxSizeEvent& event)
{
    event.Skip();
    m_layoutEnabled = true;
    relayout();
    GuardedPtr<Splitter> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        Splitter* s = self.get();
        if (!s)
            return;
        const wxSize client = s->GetClientSize();
        if (client == s->m_lastClientSize)
            return;
        s->m_lastClientSize = client;
        // Some children lay out only on a size event of their own, even when their size is
        // the same as before.
        const auto resend = [](wxWindow* pane, const wxRect& rect) {
            if (!pane || !pane->IsShown())
                return;
            wxSizeEvent e(rect, pane->GetId());
            e.SetEventObject(pane);
            pane->GetEventHandler()->ProcessEvent(e);
        };
        if (s->m_maximized || !s->m_pane1 || !s->m_pane2) {
            resend(s->m_maximized ? s->m_maximized : (s->m_pane1 ? s->m_pane1 : s->m_pane2), s->m_rect1);
        } else {
            resend(s->m_pane1, s->m_rect1);
            resend(s->m_pane2, s->m_rect2);
        }
    }));
}

} // namespace orvo::gui::wx
