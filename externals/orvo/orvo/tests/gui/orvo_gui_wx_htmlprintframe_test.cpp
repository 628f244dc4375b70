#include "orvo/orvo_gui_wx_htmlprintframe.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/html/htmprint.h>

#include <memory>

#include "../orvo_test_tempfolder.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo_test_controlshots.h"

namespace {

using orvo::String;
using orvo::gui::wx::HtmlPrintFrame;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

String report(int paragraphs)
{
    String html = L"<html><body><h2>Report</h2>";
    for (int i = 0; i < paragraphs; ++i)
        html += String(L"<p>Line ") + orvo::IntToString(std::int32_t(i)) + L" of the report.</p>";
    return html + L"</body></html>";
}

struct PrintedPages
{
    int pages = 0;
    int leftInk = -1;
};

// A4 at 96 dots per inch into a bitmap: no printer, only the printout's own layout.
PrintedPages layOut(HtmlPrintFrame& frame)
{
    std::unique_ptr<wxHtmlPrintout> printout(frame.createPrintout());
    const wxSize page(794, 1123);
    wxBitmap bitmap(page);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printout->SetDC(&dc);
    printout->SetPageSizePixels(page.x, page.y);
    printout->SetPageSizeMM(210, 297);
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(96, 96);
    printout->SetPaperRectPixels(wxRect(page));
    printout->OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    printout->OnBeginPrinting();
    printout->OnPrintPage(1);
    printout->OnEndPrinting();
    dc.SelectObject(wxNullBitmap);
    return PrintedPages{maxPage, orvo::test::leftmostInk(bitmap.ConvertToImage())};
}

TEST(HtmlPrintFrame, PrintsWhatIsShownUnlessToldOtherwiseAndSavesIt)
{
    orvo::test::ScopedTestApp app;
    auto* frame = new HtmlPrintFrame(nullptr, L"Report");
    EXPECT_EQ(String(L"htmlWindow"), String(frame->htmlView()->GetName()));
    frame->setContent(L"<p>shown</p>");
    EXPECT_EQ(String(L"<p>shown</p>"), frame->printHtml());
    EXPECT_TRUE(frame->basePath().empty());
    frame->setContent(L"<p>shown</p>", L"<p>printed</p>");
    EXPECT_EQ(String(L"<p>shown</p>"), frame->pageHtml());
    EXPECT_EQ(String(L"<p>printed</p>"), frame->printHtml());

    orvo::test::ScratchFolder folder("htmlprint");
    const String target = folder.path("report.html");
    folder.write("report.html", "old content");
    ASSERT_TRUE(frame->saveHtmlTo(target));
    EXPECT_EQ("<p>printed</p>", orvo::ReadFileBytes(target));
    frame->setContent(L"<p>caf\u00e9</p>");
    ASSERT_TRUE(frame->saveHtmlTo(target));
    EXPECT_EQ("<p>caf\xc3\xa9</p>", orvo::ReadFileBytes(target)) << "an empty print HTML saves the page";
    EXPECT_FALSE(frame->saveHtmlTo(folder.path("missing/report.html")));
    frame->Destroy();
    pumpPending();
}

TEST(HtmlPrintFrame, PagesAreLaidOutWithTheSharedPageSetup)
{
    orvo::test::ScopedTestApp app;
    auto* first = new HtmlPrintFrame(nullptr, L"First");
    first->setContent(report(3));
    const PrintedPages one = layOut(*first);
    EXPECT_EQ(1, one.pages);
    // 10 mm of margin at 96 dots per inch is about 38 pixels.
    EXPECT_GE(one.leftInk, 30);
    EXPECT_LT(one.leftInk, 80);
    first->setContent(report(200));
    EXPECT_GT(layOut(*first).pages, 3);

    // A page setup made through one frame holds for the next.
    wxPageSetupDialogData* setup = HtmlPrintFrame::printing().GetPageSetupData();
    setup->SetMarginTopLeft(wxPoint(40, 10));
    first->Destroy();
    auto* second = new HtmlPrintFrame(nullptr, L"Second");
    second->setContent(report(3));
    const PrintedPages wide = layOut(*second);
    EXPECT_GE(wide.leftInk, one.leftInk + 100);
    setup->SetMarginTopLeft(wxPoint(10, 10));
    second->Destroy();
    pumpPending();
}

TEST(HtmlPrintFrameScreenshots, LightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        orvo::test::ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        auto* frame = new HtmlPrintFrame(nullptr, L"Output summary");
        frame->SetSize(wxSize(560, 360));
        frame->setContent(orvo::gui::wx::ThemedHtmlPage(
            L"<h3>Outputs</h3><table border=1 cellpadding=3><tr><th>Pin</th><th>Function</th></tr>"
            L"<tr><td>A12</td><td>Fuel pump relay</td></tr><tr><td>B03</td><td>Idle valve</td></tr></table>"));
        frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return frame->IsShownOnScreen(); }));
        frame->Layout();
        pumpPending();
        const wxImage shot = orvo::test::captureClient(frame);
        EXPECT_TRUE(orvo::test::writeScreenshot(shot, std::string("htmlprintframe-") + (dark ? "dark" : "light")));
        frame->Destroy();
        pumpPending();
    }
}

} // namespace
