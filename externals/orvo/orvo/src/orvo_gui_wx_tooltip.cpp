#include "orvo/orvo_gui_wx_tooltip.h"

#include <wx/display.h>
#include <wx/html/htmlcell.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "orvo/orvo_dom.h"
#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
constexpr int kBorder = 1;

wxRect displayRect(wxWindow* window, bool workArea)
{
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = 0;
    const wxDisplay display(static_cast<unsigned>(index));
    return workArea ? display.GetClientArea() : display.GetGeometry();
}

/// The window or the nearest parent with a tool-tip text, not past the first top-level window.
wxWindow* tipTarget(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
    {
        if (!w->GetToolTipText().empty())
            return w;
        if (w->IsTopLevel())
            break;
    }
    return nullptr;
}
} // namespace

ToolTip::ToolTip(wxWindow* owner)
    : TransientFrame(owner, wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT)
{
    MakeFloating(this, true);
    m_view = new HtmlView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_NEVER, L"htmlWindow");
    m_view->SetHTMLBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
    // The toolkit draws no border round an undecorated top-level frame: the frame's own colour
    // shows in a margin of one pixel instead.
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNSHADOW));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_view, 1, wxEXPAND | wxALL, kBorder);
    SetSizer(sizer);
    if (CanBlendWindows())
        SetTransparent(238);
}

ToolTip::~ToolTip() = default;

void ToolTip::setText(const String& text)
{
    m_bestSize = wxSize(0, 0);
    m_text = text;
    static const String marker(L"<!--html-->");
    if (text.StartsWith(marker))
        m_body = text;
    else
    {
        // Line by line: the XML escape writes line breaks as character references.
        String escaped;
        size_t start = 0;
        for (;;)
        {
            const size_t end = text.find(L'\n', start);
            escaped += XmlEscape(String(text.substr(start, end == String::npos ? String::npos : end - start)));
            if (end == String::npos)
                break;
            escaped += L"<br/>";
            start = end + 1;
        }
        m_body = L"<p>" + escaped + L"</p>";
    }
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNSHADOW));
    m_view->SetHTMLBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
    m_view->SetPage(ThemedHtmlPage(m_body));
}

wxSize ToolTip::bestSize()
{
    if (m_bestSize.x > 0)
        return m_bestSize;
    const int p = WindowScalePercent(this);
    wxSize measured(0, 0);
    for (int width : {200, 300, 400, 500})
    {
        m_view->SetSize(ScaleByPercent(p, width), ScaleByPercent(p, 24));
        wxHtmlContainerCell* cell = m_view->GetInternalRepresentation();
        if (!cell)
        {
            measured = wxSize(m_view->GetSize().x, GuiFontLineHeight() + ScaleByPercent(p, 8));
            break;
        }
        cell->Layout(ScaleByPercent(p, width));
        measured = wxSize(std::min(cell->GetWidth(), cell->GetMaxTotalWidth()) + ScaleByPercent(p, 10), cell->GetHeight());
        if (measured.y <= ScaleByPercent(p, 400))
            break;
    }
    m_bestSize = measured;
    return m_bestSize;
}

void ToolTip::position(wxWindow* window, int mouseX, int mouseY)
{
    const int p = WindowScalePercent(this);
    const wxSize best = bestSize();
    const wxRect screen = displayRect(window, false);
    const wxRect work = displayRect(window, true);
    const wxRect target = window->GetScreenRect();
    const int spaceAbove = target.y - screen.y;
    const int spaceBelow = screen.y + screen.height - (target.y + target.height) + 1;
    const int width = std::max(best.x, ScaleByPercent(p, 64)) + 2 * kBorder;
    const int height = std::min(best.y + 2 * kBorder, std::max(spaceAbove, spaceBelow));
    int x = mouseX;
    if (x + width > work.x + work.width - 1)
        x = work.x + work.width - 1 - width;
    x = std::max(x, work.x);
    int y;
    if (target.height > GuiFontLineHeight() + ScaleByPercent(p, 18))
        y = mouseY + ScaleByPercent(p, 24);
    else if (spaceBelow < spaceAbove)
        y = target.y - height;
    else
        y = target.y + target.height - 1;
    SetSize(x, y, width, height);
    if (IsShown())
    {
        Layout();
        Refresh();
    }
}

void ToolTip::showFor(wxWindow* window, int mouseX, int mouseY)
{
    m_target = window;
    setText(String(window->GetToolTipText()));
    position(window, mouseX, mouseY);
    Show(true);
    Layout();
    Refresh();
}

ToolTipService& ToolTipService::instance()
{
    static ToolTipService* service = new ToolTipService();
    return *service;
}

ToolTipService::ToolTipService() = default;

void ToolTipService::install()
{
    if (m_installed)
        return;
    m_timer = AnimTimer::acquire();
    if (AnimTimer* timer = m_timer.get())
        m_connection = timer->tick.connect(this, &ToolTipService::onTick);
    wxToolTip::Enable(false);
    if (App* app = App::instance())
        app->addEventFilter(EventFilterEntry{this, &ToolTipService::filter});
    m_installed = true;
}

void ToolTipService::uninstall()
{
    if (!m_installed)
        return;
    if (AnimTimer* timer = m_timer.get())
        timer->tick.disconnect(this);
    m_timer = nullptr;
    if (App* app = App::instance())
        app->removeEventFilter(EventFilterEntry{this, &ToolTipService::filter});
    hideTip();
    m_installed = false;
}

bool ToolTipService::tipShown() const
{
    ToolTip* tip = m_tip.get();
    return tip && tip->IsShown();
}

void ToolTipService::hideTip()
{
    if (ToolTip* tip = m_tip.get(); tip && tip->IsShown())
        tip->Show(false);
}

double ToolTipService::elapsedSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_since).count();
}

bool ToolTipService::insideTip(const wxWindow* window) const
{
    ToolTip* tip = m_tip.get();
    return tip && tip->IsShown() && IsDescendantOf(window, tip);
}

int ToolTipService::filter(void* object, wxEvent& event)
{
    return static_cast<ToolTipService*>(object)->filterEvent(event);
}

int ToolTipService::filterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW)
    {
        m_since = std::chrono::steady_clock::now();
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (window != m_hovered.get())
            hideTip();
        if (window && !insideTip(window))
        {
            m_hovered = window;
            m_mouse = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        }
    }
    else if (type == wxEVT_LEAVE_WINDOW)
    {
        m_since = std::chrono::steady_clock::now();
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (m_hovered.get() && !insideTip(window))
            m_hovered = nullptr;
    }
    else if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR)
    {
        if (tipShown() && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            hideTip();
    }
    return -1;
}

void ToolTipService::onTick()
{
    const double t = elapsedSeconds();
    if (t > m_showDelay + m_hideDelay)
        hideTip();
    else if (t > m_showDelay)
        update();
}

void ToolTipService::update()
{
    wxWindow* hovered = m_hovered.get();
    if (!hovered)
        return;
    wxWindow* target = tipTarget(hovered);
    if (!target)
    {
        hideTip();
        return;
    }
    ToolTip* tip = m_tip.get();
    if (tip && tip->IsShown() && tip->target() == target)
    {
        const String text(target->GetToolTipText());
        if (text != tip->text())
            tip->setText(text);
        tip->position(target, m_mouse.x, m_mouse.y);
        return;
    }
    hideTip();
    if (m_hideDelay <= 0)
        return;
    if (!tip)
    {
        tip = new ToolTip(target);
        m_tip = tip;
    }
    tip->showFor(target, m_mouse.x, m_mouse.y);
}

} // namespace orvo::gui::wx
