#include "orvo/orvo_gui_wx_balloontip.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/popupwin.h>
#include <wx/region.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

namespace {
struct Metrics
{
    int pad, stemHeight, stemWidth, radius, icon, close;
};

Metrics metricsFor(const wxWindow* w)
{
    return Metrics{ScaleByDpi(w, 8), ScaleByDpi(w, 14), ScaleByDpi(w, 16), ScaleByDpi(w, 6), ScaleByDpi(w, 16),
                   ScaleByDpi(w, 14)};
}

wxFont titleFont(const wxWindow* w)
{
    return w->GetFont().Bold();
}

wxGraphicsPath bubblePath(wxGraphicsContext& gc, const wxRect& body, const wxPoint& stem, const Metrics& m,
                          bool down)
{
    const double x0 = body.x + 0.5, y0 = body.y + 0.5, x1 = body.GetRight() + 0.5, y1 = body.GetBottom() + 0.5;
    const double r = m.radius;
    const double sx = stem.x + 0.5;
    const double baseLeft = std::clamp(sx, x0 + r, x1 - r - m.stemWidth);
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(x0 + r, y0);
    if (!down)
    {
        path.AddLineToPoint(baseLeft, y0);
        path.AddLineToPoint(sx, stem.y + 0.5);
        path.AddLineToPoint(baseLeft + m.stemWidth, y0);
    }
    path.AddArcToPoint(x1, y0, x1, y0 + r, r);
    path.AddArcToPoint(x1, y1, x1 - r, y1, r);
    if (down)
    {
        path.AddLineToPoint(baseLeft + m.stemWidth, y1);
        path.AddLineToPoint(sx, stem.y + 0.5);
        path.AddLineToPoint(baseLeft, y1);
    }
    path.AddArcToPoint(x0, y1, x0, y1 - r, r);
    path.AddArcToPoint(x0, y0, x0 + r, y0, r);
    path.CloseSubpath();
    return path;
}
} // namespace

BalloonTip::BalloonTip(wxWindow* parent, const String& message, const String& title, int x, int y)
    : m_message(message), m_title(title)
{
    if (!parent || !wxWindow::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(0, 0), 0, L"panel"))
        return;
    wxWindow::Show(false);
    const wxRect r = parent->GetScreenRect();
    m_stem = wxPoint(r.x + x, r.y + r.height + y);
    // The bubble is cut to its outline, which the toolkit allows only to shaped windows.
    m_bubble = new wxPopupWindow(parent, wxBORDER_NONE | wxFRAME_SHAPED);
    m_bubble->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_bubble->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(m_bubble);
        paint(dc, m_bubble->GetClientSize());
    });
    m_bubble->Bind(wxEVT_LEFT_UP, &BalloonTip::onBubbleClick, this);
    layout();
    if (App* app = App::instance())
        app->activationChanged.connect(this, &BalloonTip::onAppActivation);
}

BalloonTip::~BalloonTip()
{
    if (m_bubble)
        m_bubble->Destroy();
}

void BalloonTip::layout()
{
    const Metrics m = metricsFor(this);
    wxClientDC dc(m_bubble);
    dc.SetFont(titleFont(this));
    const wxSize title = m_title.empty() ? wxSize(0, 0) : dc.GetMultiLineTextExtent(m_title);
    dc.SetFont(GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(m_message);
    const int headWidth = m.icon + m.pad + title.x + m.pad + m.close;
    const int width = std::max(headWidth, text.x) + 2 * m.pad;
    const int headHeight = std::max({m.icon, title.y, m.close});
    const int height = headHeight + m.pad + text.y + 2 * m.pad;
    int index = wxDisplay::GetFromPoint(m_stem);
    const wxRect work = wxDisplay(static_cast<unsigned>(index == wxNOT_FOUND ? 0 : index)).GetClientArea();
    // Below the stem unless the bubble would leave the work area there.
    m_pointsDown = m_stem.y + m.stemHeight + height > work.GetBottom() && m_stem.y - m.stemHeight - height >= work.y;
    const int total = height + m.stemHeight + 1;
    int left = m_stem.x - m.radius - m.stemWidth / 2;
    left = std::clamp(left, work.x, std::max(work.x, work.GetRight() - width));
    const int top = m_pointsDown ? m_stem.y - total + 1 : m_stem.y;
    m_body = wxRect(0, m_pointsDown ? 0 : m.stemHeight, width, height);
    m_closeBox = wxRect(width - m.pad - m.close, m_body.y + m.pad, m.close, m.close);
    m_bubble->SetSize(left, top, width + 1, total);
    // The stem in the bubble's own coordinates from here on.
    m_stem = wxPoint(m_stem.x - left, m_pointsDown ? total - 1 : 0);
    wxBitmap mask(width + 1, total, 24);
    {
        wxMemoryDC mdc(mask);
        mdc.SetBackground(*wxBLACK_BRUSH);
        mdc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(mdc));
        if (gc)
        {
            gc->SetAntialiasMode(wxANTIALIAS_NONE);
            gc->SetBrush(*wxWHITE_BRUSH);
            gc->SetPen(*wxWHITE_PEN);
            gc->DrawPath(bubblePath(*gc, m_body, m_stem, m, m_pointsDown));
        }
    }
    m_bubble->SetShape(wxRegion(mask, *wxBLACK));
}

void BalloonTip::paint(wxDC& dc, const wxSize& size) const
{
    const Metrics m = metricsFor(this);
    const wxColour back = GetSystemColour(wxSYS_COLOUR_INFOBK);
    const wxColour text = GetSystemColour(wxSYS_COLOUR_INFOTEXT);
    const wxColour border = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
    // Outside the outline nothing shows: the window is cut to it.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    (void)size;
    if (gc)
    {
        gc->SetBrush(wxBrush(back));
        gc->SetPen(wxPen(border));
        gc->DrawPath(bubblePath(*gc, m_body, m_stem, m, m_pointsDown));
        gc.reset();
    }
    int x = m_body.x + m.pad;
    const int y = m_body.y + m.pad;
    const wxBitmap info = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(m.icon, m.icon));
    if (info.IsOk())
        dc.DrawBitmap(info, x, y, true);
    x += m.icon + m.pad;
    dc.SetTextForeground(text);
    if (!m_title.empty())
    {
        dc.SetFont(titleFont(this));
        dc.DrawText(m_title, x, y);
    }
    dc.SetFont(GetFont());
    const int headHeight = std::max({m.icon, dc.GetMultiLineTextExtent(m_title).y, m.close});
    dc.DrawText(m_message, m_body.x + m.pad, y + headHeight + m.pad);
    dc.SetPen(wxPen(text, std::max(1, ScaleByDpi(this, 1))));
    wxRect c = m_closeBox;
    c.Deflate(ScaleByDpi(this, 3));
    dc.DrawLine(c.GetTopLeft(), c.GetBottomRight() + wxPoint(1, 1));
    dc.DrawLine(c.GetTopRight() + wxPoint(0, 0), c.GetBottomLeft() + wxPoint(-1, 1));
}

bool BalloonTip::Show(bool show)
{
    if (m_bubble)
    {
        if (show)
        {
            m_bubble->Show();
            m_bubble->Raise();
        }
        else
            m_bubble->Hide();
    }
    m_shown = show;
    return true;
}

void BalloonTip::onBubbleClick(wxMouseEvent& event)
{
    if (m_closeBox.Contains(event.GetPosition()))
        Show(false);
}

void BalloonTip::onAppActivation(bool active)
{
    if (active)
        return;
    MessageDelegateServer::instance().post(
        new MessageDelegate0<GuardedDestroyLaterClosure>(GuardedDestroyLaterClosure(this)));
}

void GuardedDestroyLaterClosure::operator()() const
{
    if (BalloonTip* t = tip.get())
        t->Destroy();
}

BalloonTip* ShowBalloonTip(wxWindow* parent, const String& message, const String& title, int x, int y)
{
    auto* tip = new BalloonTip(parent, message, title, x, y);
    tip->Show(true);
    return tip;
}

} // namespace orvo::gui::wx
