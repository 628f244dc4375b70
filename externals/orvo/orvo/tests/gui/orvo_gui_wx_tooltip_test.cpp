#include "orvo/orvo_gui_wx_tooltip.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/popupwin.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_balloontip.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kTooltipBound = std::chrono::seconds(5);

TEST(ToolTip, PlainTextIsEscapedAndMarkupPassesAndLongTextsWiden)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(20, 20), wxSize(300, 200));
    frame->Show();
    auto* tip = new ToolTip(frame);
    struct Case
    {
        const char* name;
        const wchar_t* text;
        const wchar_t* body;
    };
    const Case cases[] = {
        {"line break and less-than sign", L"a < b\nnext", L"<p>a &lt; b<br/>next</p>"},
        {"marked-up text", L"<!--html--><b>bold</b>", L"<!--html--><b>bold</b>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tip->setText(c.text);
        EXPECT_EQ(String(c.body), tip->body());
    }
    // The page around the body carries the theme's colours.
    EXPECT_EQ(String(L"<html><body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\">\nx\n</body>\n</html>\n"),
              ThemedHtmlPage(L"x", *wxWHITE, *wxBLACK, *wxBLUE));

    tip->setText(L"short");
    const wxSize small = tip->bestSize();
    EXPECT_LE(small.x, 200 + 10);
    String longText;
    for (int i = 0; i < 120; ++i)
        longText += L"word ";
    tip->setText(longText);
    const wxSize wide = tip->bestSize();
    EXPECT_GT(wide.x, 300);
    EXPECT_LE(wide.x, 510);
    frame->Destroy();
    pumpPending();
}

TEST(ToolTip, PlacedBelowTheMouseOverTallWindowsAndAboveSmallOnesNearTheBottom)
{
    ScopedTestApp app;
    const wxRect screen = wxDisplay(0u).GetGeometry();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(0, 0), screen.GetSize(), wxBORDER_NONE);
    auto* tall = new wxWindow(frame, wxID_ANY, wxPoint(10, 10), wxSize(300, 400));
    auto* small = new wxWindow(frame, wxID_ANY, wxPoint(10, screen.height - 40), wxSize(80, 20));
    frame->Show();
    pumpPending();
    auto* tip = new ToolTip(frame);
    tall->SetToolTip(L"over the grid");
    const wxPoint mouse = tall->ClientToScreen(wxPoint(50, 60));
    tip->showFor(tall, mouse.x, mouse.y);
    EXPECT_EQ(mouse.y + 24, tip->GetPosition().y);
    EXPECT_EQ(mouse.x, tip->GetPosition().x);
    small->SetToolTip(L"a button");
    const wxRect r = small->GetScreenRect();
    tip->showFor(small, r.x + 5, r.y + 5);
    EXPECT_EQ(r.y - tip->GetSize().y, tip->GetPosition().y);
    EXPECT_TRUE(tip->IsShown());
    frame->Destroy();
    pumpPending();
}

TEST(ToolTipService, ShowsAfterTheMouseRestsAndHidesOnEscapeAndAfterItsTime)
{
    ScopedTestApp app;
    ToolTipService& service = ToolTipService::instance();
    service.install();
    service.setShowDelay(0.2);
    service.setHideDelay(0.6);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(40, 40), wxSize(400, 300));
    auto* button = new wxButton(frame, wxID_ANY, "Go", wxPoint(20, 20), wxSize(100, 30));
    auto* plain = new wxWindow(frame, wxID_ANY, wxPoint(200, 150), wxSize(100, 100));
    button->SetToolTip(L"Starts it");
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    pumpPending();
    wxUIActionSimulator sim;
    sim.MouseMove(button->ClientToScreen(wxPoint(30, 10)));
    ASSERT_TRUE(pumpUntil([&] { return service.tipShown(); }, kTooltipBound));
    EXPECT_EQ(button, service.tip()->target());
    EXPECT_EQ(String(L"Starts it"), service.tip()->text());
    // Escape hides the tip.
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !service.tipShown(); }, kTooltipBound));
    // Back over the button it shows again and goes by itself once its time is up.
    sim.MouseMove(button->ClientToScreen(wxPoint(40, 12)));
    ASSERT_TRUE(pumpUntil([&] { return service.tipShown(); }, kTooltipBound));
    ASSERT_TRUE(pumpUntil([&] { return !service.tipShown(); }, kTooltipBound));
    // A window without a tip, nor one among its parents, shows none.
    sim.MouseMove(plain->ClientToScreen(wxPoint(50, 50)));
    pumpUntil([&] { return false; }, std::chrono::milliseconds(400));
    EXPECT_FALSE(service.tipShown());
    service.uninstall();
    frame->Destroy();
    pumpPending();
}

TEST(HtmlView, WebAndMailLinksOpenOutsideAndAnchorsStayInside)
{
    ScopedTestApp app;
    static std::vector<String> opened;
    opened.clear();
    HtmlView::setExternalOpener([](const String& address) {
        opened.push_back(address);
        return true;
    });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    struct Probe : HtmlView
    {
        using HtmlView::HtmlView;
        using HtmlView::OnLinkClicked;
    };
    auto* view = new Probe(frame);
    view->SetPage(L"<a name='top'></a><p>text</p>");
    for (const wchar_t* address : {L"https://example.invalid/a", L"mailto:someone@example.invalid", L"#top"})
        view->OnLinkClicked(wxHtmlLinkInfo(address));
    EXPECT_EQ((std::vector<String>{L"https://example.invalid/a", L"mailto:someone@example.invalid"}), opened);
    HtmlView::setExternalOpener(nullptr);
    frame->Destroy();
}

TEST(BalloonTip, PointsAtTheParentsBottomAndGoesWhenTheApplicationIsDeactivated)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(30, 30), wxSize(400, 300));
        auto* field = new wxWindow(frame, wxID_ANY, wxPoint(20, 40), wxSize(160, 24));
        frame->Show();
        pumpPending();
        BalloonTip* tip = ShowBalloonTip(field, L"The port is in use by another program.\nChoose another one.",
                                         L"Port busy", 20, 0);
        pumpPending();
        const wxRect r = field->GetScreenRect();
        EXPECT_TRUE(tip->IsShown());
        EXPECT_FALSE(tip->pointsDown());
        const wxPoint stem = tip->bubble()->ClientToScreen(tip->stemPoint());
        EXPECT_EQ(wxPoint(r.x + 20, r.y + r.height), stem);
        const wxSize size = tip->bubble()->GetClientSize();
        wxBitmap shot = orvo::test::canvas(size, GetSystemColour(wxSYS_COLOUR_BTNFACE));
        {
            wxMemoryDC dc(shot);
            tip->paint(dc, size);
        }
        orvo::test::saveScreenshot(shot, "balloontip", dark);
        orvo::GuardedPtr<BalloonTip> guard(tip);
        wxActivateEvent deactivate(wxEVT_ACTIVATE_APP, false);
        wxTheApp->ProcessEvent(deactivate);
        EXPECT_TRUE(guard.get()); // destroyed later, not inside the signal
        ASSERT_TRUE(pumpUntil([&] { return !guard.get(); }, kTooltipBound));
        frame->Destroy();
        pumpPending();
    }
}

TEST(ToolTip, Screenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(30, 30), wxSize(420, 200), wxBORDER_NONE);
        wxWindow* content = orvo::test::sampleContent(frame, {L"Engine speed", L"Sample rate", L"Lambda"}, 1);
        content->SetSize(frame->GetClientSize());
        frame->Show();
        pumpPending();
        content->SetToolTip(L"<!--html--><b>Sample rate</b><br/>Samples per second of the <i>selected</i> "
                            L"channel.<br/><a href=\"#more\">More about rates</a>");
        auto* tip = new ToolTip(frame);
        const wxPoint mouse = content->ClientToScreen(wxPoint(60, 40));
        tip->showFor(content, mouse.x, mouse.y);
        ASSERT_TRUE(pumpUntil([&] { return tip->IsShownOnScreen(); }, kTooltipBound));
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        orvo::test::saveScreenshot(orvo::test::grabScreen(frame->GetScreenRect()), "tooltip-html", dark);
        frame->Destroy();
        pumpPending();
    }
}

} // namespace
