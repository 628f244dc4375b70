#include "orvo/orvo_gui_wx_toaster.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_gui_wx_hyperlink.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
const char* const kCrossPath =
    "M 4.7089844,3.2949219 3.2929688,4.7050781 6.5878906,8 3.2929688,11.291016 4.7089844,12.707031 8,9.4121094 "
    "11.294922,12.707031 12.705078,11.291016 9.4140625,8 12.705078,4.7050781 11.294922,3.2949219 8,6.5859375 Z";

wxFrame* makeToasterFrame(wxWindow* owner)
{
    auto* frame = new wxFrame(owner, wxID_ANY, L"ToasterFrame", wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
                              L"ToasterFrame");
    MakeFloating(frame, false);
    return frame;
}
} // namespace

AbstractToaster::AbstractToaster(wxWindow* owner) : Panel(makeToasterFrame(owner), 0), m_timer(this)
{
    m_frame = static_cast<wxFrame*>(GetParent());
    m_canBlend = CanBlendWindows();
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    setForeground(SmartColour(wxSYS_COLOUR_WINDOWTEXT));
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTimer(); });
    if (owner)
    {
        GuardedPtr<AbstractToaster> self(this);
        owner->Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
            e.Skip();
            if (AbstractToaster* t = self.get())
                t->postReposition();
        });
        auto now = [self](wxEvent& e) {
            e.Skip();
            if (AbstractToaster* t = self.get())
                t->reposition();
        };
        owner->Bind(wxEVT_SIZING, now);
        owner->Bind(wxEVT_MOVE, now);
        owner->Bind(wxEVT_ACTIVATE, now);
        owner->Bind(wxEVT_PAINT, [self](wxPaintEvent& e) {
            e.Skip();
            if (AbstractToaster* t = self.get())
            {
                t->reposition();
                if (t->m_frame->GetPosition() != t->position())
                    t->postReposition();
            }
        });
    }
    m_repositionSignal.connect(this, &AbstractToaster::reposition);
}

AbstractToaster::~AbstractToaster()
{
    m_timer.Stop();
}

void AbstractToaster::postReposition()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    App::postSignal(m_repositionSignal);
}

wxPoint AbstractToaster::position()
{
    wxWindow* owner = m_frame->GetParent();
    const wxRect r = owner ? owner->GetScreenRect() : wxDisplay(0u).GetClientArea();
    const wxSize size = GetSize();
    const int w = size.x, h = size.y;
    const int ox = m_offset.x, oy = m_offset.y;
    int x, y;
    if ((m_placement & wxLEFT) && (m_placement & wxRIGHT))
        x = (r.width + 2 * r.x - 1) / 2 - w / 2 + ox;
    else if (m_placement & wxLEFT)
        x = r.x + ox;
    else
        x = r.x + r.width - w - ox - 1;
    if ((m_placement & wxTOP) && (m_placement & wxBOTTOM))
        y = (r.height + 2 * r.y - 1) / 2 - h / 2 + oy;
    else if (m_placement & wxTOP)
        y = r.y + oy;
    else
        y = r.y + r.height - oy - h - 1;
    return wxPoint(x, y);
}

void AbstractToaster::reposition()
{
    m_layoutPending = false;
    const wxPoint p = position();
    if (p != m_frame->GetPosition())
        m_frame->Move(p);
}

void AbstractToaster::setAlpha(int alpha)
{
    if (alpha == m_alpha)
        return;
    if (m_canBlend)
        m_frame->SetTransparent(static_cast<wxByte>(alpha));
    m_alpha = alpha;
}

int AbstractToaster::alphaAt(long t) const
{
    if (t < m_fadeDuration)
        return static_cast<int>(double(m_fadeIn ? t : m_fadeDuration - t) * m_maxAlpha / m_fadeDuration);
    return m_fadeIn ? m_maxAlpha : 0;
}

void AbstractToaster::show(int durationMs, int fadeMode)
{
    Show();
    m_frame->SetClientSize(GetSize());
    reposition();
    if (durationMs != 0 && fadeMode != 0)
    {
        m_fading = m_fadeIn = true;
        m_fadeDuration = durationMs;
        m_fadeMode = fadeMode;
        setAlpha(fadeMode == 1 ? 0 : m_maxAlpha);
        m_frame->ShowWithoutActivating();
        m_stopwatch.Start();
        m_timer.Start(30);
    }
    else
    {
        m_fading = false;
        setAlpha(m_maxAlpha);
        m_frame->ShowWithoutActivating();
    }
}

void AbstractToaster::hide(int durationMs, int fadeMode)
{
    if (durationMs != 0 && fadeMode != 0)
    {
        m_fading = true;
        m_fadeIn = false;
        m_fadeDuration = durationMs;
        m_fadeMode = fadeMode;
        m_stopwatch.Start();
        m_timer.Start(30);
    }
    else
    {
        m_fading = false;
        close();
    }
}

void AbstractToaster::onTimer()
{
    if (m_fading)
    {
        const long t = m_stopwatch.Time();
        if (m_fadeMode == 1)
            setAlpha(alphaAt(t));
        if (t >= m_fadeDuration)
        {
            m_timer.Stop();
            m_fading = false;
            m_stopwatch.Start();
            if (!m_fadeIn)
            {
                close();
                return;
            }
        }
    }
    if (m_autoHideTimeout)
    {
        if (!m_timer.IsRunning())
            m_timer.Start(30);
        else if (m_stopwatch.Time() > m_autoHideTimeout)
            hide(300, 1);
    }
}

void AbstractToaster::close()
{
    m_timer.Stop();
    Hide();
    m_frame->Hide();
    if (m_destroyOnClose)
        DestroyLater(m_frame);
}

void AbstractToaster::setAutoHide()
{
    m_autoHideTimeout = 5000;
    m_stopwatch.Start();
    if (!m_timer.IsRunning())
        m_timer.Start(30);
}

void AbstractToaster::setDestroyOnClose()
{
    m_destroyOnClose = true;
}

void AbstractToaster::setPlacement(const wxPoint& offset, int flags)
{
    m_offset = offset;
    m_placement = flags;
}

void AbstractToaster::setTranslucent()
{
    m_maxAlpha = 239;
    if (!m_fading && m_frame->IsShown())
        setAlpha(239);
}

SimpleToaster::SimpleToaster(wxWindow* owner) : AbstractToaster(owner)
{
    const Icon cross = IconFromSvgPath(kCrossPath, GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    m_closeButton = new Button(this, cross, String(), wxBORDER_NONE, -1);
    m_closeButton->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    m_closeButton->setIconColour(SmartColour(wxColour(255, 0, 0)));
    const wxSize buttonSize = ScaleSize(this, 32, 20);
    m_closeButton->SetMinSize(buttonSize);
    m_closeButton->SetSize(buttonSize);
    m_closeButton->clicked.connect([this] {
        if (IsShown())
            hide(300, m_fadeMode);
        else
            hide(0, 1);
    });
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_messageFont = GetFont();
    m_titleFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false, L"Segoe UI");
    if (!m_titleFont.IsOk())
        m_titleFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false, wxEmptyString);
    if (!m_titleFont.IsOk())
    {
        m_titleFont = GetFont();
        m_titleFont.SetPointSize(m_titleFont.GetPointSize() + 1);
        m_titleFont.SetWeight(wxFONTWEIGHT_BOLD);
    }
    m_titleColour = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    m_messageColour = GetSystemColour(wxSYS_COLOUR_WINDOWTEXT);
    m_backgroundTop = GetSystemColour(wxSYS_COLOUR_WINDOW);
    m_backgroundBottom = GetSystemColour(wxSYS_COLOUR_WINDOW);
    m_borderColour = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
}

SimpleToaster::~SimpleToaster() = default;

int SimpleToaster::margin() const
{
    return ScaleByPercent(WindowScalePercent(this), 5);
}

void SimpleToaster::setTexts(const String& title, const String& message)
{
    m_title = title;
    m_message = message;
    Refresh();
}

void SimpleToaster::setIcon(const Icon& icon)
{
    m_icon = icon;
    Refresh();
}

void SimpleToaster::fit()
{
    const int m = margin();
    FontScreenDC dc(m_messageFont);
    const wxSize message = dc.GetMultiLineTextExtent(m_message);
    int W = message.x, H = message.y;
    const wxSize button = m_closeButton->GetSize();
    if (!m_title.empty())
    {
        dc.SetFont(m_titleFont);
        const wxSize title = dc.GetMultiLineTextExtent(m_title);
        W = std::max(message.x, title.x + m + button.x);
        H = std::max(title.y, button.y) + message.y + m;
    }
    const wxBitmap icon = m_icon.getBitmap(this);
    const int iw = icon.IsOk() ? icon.GetLogicalSize().x : 0;
    if (icon.IsOk())
    {
        W += m + iw;
        H = std::max(H, icon.GetLogicalSize().y);
    }
    const int TW = W + 2 * m;
    int TH = H + 2 * m;
    if (m_link)
        TH += m_link->GetSize().y + m;
    SetSize(TW, TH);
    SetMinSize(wxSize(TW, TH));
    m_closeButton->Move(TW - button.x - 1, 1);
    if (m_link)
        layoutLink();
}

void SimpleToaster::layoutLink()
{
    const int m = margin();
    const wxSize client = GetClientSize();
    const int lh = m_link->GetClientSize().y;
    const wxBitmap icon = m_icon.getBitmap(this);
    const int iw = icon.IsOk() ? icon.GetLogicalSize().x : 0;
    const wxSize size(client.x - 3 * m - iw, lh);
    m_link->SetMinSize(size);
    m_link->SetSize(size);
    m_link->Move(iw + 2 * m, client.y - m - lh);
}

void SimpleToaster::setLink(const String& label)
{
    if (m_link)
    {
        m_link->setLabel(label);
        return;
    }
    fit();
    m_link = new Hyperlink(this, label, String());
    m_link->SetBackgroundStyle(wxBG_STYLE_ERASE);
    m_link->Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& e) {
        if (wxDC* dc = e.GetDC())
        {
            const wxPoint at = m_link->GetPosition();
            dc->SetDeviceOrigin(-at.x, -at.y);
            paint(*dc);
            dc->SetDeviceOrigin(0, 0);
        }
    });
    layoutLink();
    m_link->clicked.connect([this] { linkClicked.emit(); });
}

void SimpleToaster::onEraseBackground(wxEraseEvent&)
{
}

void SimpleToaster::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void SimpleToaster::paint(wxDC& dc)
{
    const wxRect client(GetClientSize());
    if (m_backgroundTop == m_backgroundBottom)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_backgroundTop));
        dc.DrawRectangle(client);
    }
    else
        dc.GradientFillLinear(client, m_backgroundTop, m_backgroundBottom, wxDOWN);
    dc.SetPen(wxPen(m_borderColour));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(client);
    const int m = margin();
    int x = m, y = m;
    const wxBitmap icon = m_icon.getBitmap(this);
    if (icon.IsOk())
    {
        dc.DrawBitmap(icon, m, m, true);
        x = m + icon.GetLogicalSize().x + m;
    }
    if (!m_title.empty())
    {
        dc.SetFont(m_titleFont);
        dc.SetTextForeground(m_titleColour);
        dc.DrawText(m_title, x, y);
        y += m + std::max(m_closeButton->GetSize().y, dc.GetMultiLineTextExtent(m_title).y);
    }
    if (!m_message.empty())
    {
        dc.SetFont(m_messageFont);
        dc.SetTextForeground(m_messageColour);
        dc.DrawText(m_message, x, y);
    }
}

} // namespace orvo::gui::wx
