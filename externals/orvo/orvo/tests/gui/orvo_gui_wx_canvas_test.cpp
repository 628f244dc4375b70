#include "orvo/orvo_gui_wx_canvas.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/window.h>

#include <vector>

#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::Canvas;

const wxColour BaseColour(200, 0, 0);
const wxColour MarkColour(0, 0, 200);

struct CanvasTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame window{wxSize(300, 200), "canvas"};
    wxWindow* view = new wxWindow(window.frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 80));
    Canvas canvas;
    int baseCalls = 0;
    int overlayCalls = 0;
    std::vector<wxRect> marks;

    Canvas::PaintFunction base()
    {
        return [this](wxDC& dc, const wxSize& size) {
            ++baseCalls;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(BaseColour));
            dc.DrawRectangle(wxRect(size));
        };
    }
    Canvas::PaintFunction overlay()
    {
        return [this](wxDC& dc, const wxSize&) {
            ++overlayCalls;
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(MarkColour));
            for (const wxRect& r : marks)
                dc.DrawRectangle(r);
        };
    }
    /// What a paint puts on the window, caught on a bitmap of the window's size.
    wxImage paint()
    {
        wxBitmap target(view->GetClientSize(), 24);
        {
            wxMemoryDC dc(target);
            canvas.paint(dc, false);
        }
        return target.ConvertToImage();
    }
    static wxColour at(const wxImage& image, const wxRect& r)
    {
        const wxPoint c = r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
        return wxColour(image.GetRed(c.x, c.y), image.GetGreen(c.x, c.y), image.GetBlue(c.x, c.y));
    }
};

TEST_F(CanvasTest, OverlayRectsRebuildOnlyTheirUnionFromTheBase)
{
    const wxRect a(10, 10, 10, 10), b(40, 10, 10, 10), c(70, 50, 10, 10);
    canvas.attach(view, base(), overlay());
    marks = {a, c};
    paint();
    ASSERT_EQ(1, baseCalls);
    ASSERT_EQ(1, overlayCalls);

    marks = {b};
    canvas.invalidateOverlayRect(a);
    canvas.invalidateOverlayRect(b);
    EXPECT_EQ(wxRect(10, 10, 40, 10), canvas.overlayDirtyRect());
    const wxImage shot = paint();
    EXPECT_EQ(1, baseCalls);
    EXPECT_EQ(2, overlayCalls);
    EXPECT_EQ(BaseColour, at(shot, a)) << "the old mark is wiped with the base";
    EXPECT_EQ(MarkColour, at(shot, b));
    EXPECT_EQ(MarkColour, at(shot, c)) << "outside the dirty rectangles the overlay is kept";
    EXPECT_TRUE(canvas.overlayDirtyRect().IsEmpty());

    canvas.invalidateOverlay(false);
    EXPECT_EQ(BaseColour, at(paint(), c));
    EXPECT_EQ(1, baseCalls);
    EXPECT_EQ(3, overlayCalls);
}

TEST_F(CanvasTest, BaseOnlyRepaintsFromItsCacheUntilInvalidated)
{
    canvas.attach(view, base());
    EXPECT_EQ(BaseColour, at(paint(), wxRect(0, 0, 100, 80)));
    canvas.invalidateOverlay(false);
    EXPECT_EQ(BaseColour, at(paint(), wxRect(0, 0, 100, 80)));
    EXPECT_EQ(1, baseCalls);
    canvas.invalidate(false);
    paint();
    EXPECT_EQ(2, baseCalls);
}

TEST_F(CanvasTest, ResizeRedrawsBothLayersOnce)
{
    canvas.attach(view, base(), overlay());
    paint();
    view->SetSize(wxSize(120, 90));
    orvo::test::pumpPending();
    const wxImage shot = paint();
    EXPECT_EQ(2, baseCalls);
    EXPECT_EQ(2, overlayCalls);
    EXPECT_EQ(wxSize(120, 90), canvas.composed().GetSize());
    EXPECT_EQ(BaseColour, at(shot, wxRect(110, 80, 10, 10)));
}

TEST_F(CanvasTest, EmptyWindowCallsNoCallback)
{
    canvas.attach(view, base(), overlay());
    view->SetSize(wxSize(0, 80));
    if (view->GetClientSize().x != 0)
        GTEST_SKIP() << "the toolkit keeps a minimum size";
    wxBitmap target(10, 10, 24);
    wxMemoryDC dc(target);
    canvas.paint(dc, true);
    EXPECT_EQ(0, baseCalls);
    EXPECT_EQ(0, overlayCalls);
}

TEST_F(CanvasTest, BaseRectWipesStraightDrawingAndComposedPictureCopies)
{
    canvas.attach(view, base(), overlay());
    marks = {wxRect(0, 0, 20, 20)};
    paint();

    wxBitmap target(view->GetClientSize(), 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.drawBaseRect(wxRect(5, 5, 10, 10), dc);
        canvas.drawBaseRect(wxRect(30, 30, 10, 10), dc);
    }
    EXPECT_EQ(wxRect(5, 5, 35, 35), canvas.pendingRect());
    wxImage image = target.ConvertToImage();
    EXPECT_EQ(BaseColour, at(image, wxRect(5, 5, 10, 10))) << "the base, not the overlay";
    EXPECT_EQ(*wxWHITE, at(image, wxRect(20, 20, 5, 5)));

    wxBitmap copy(130, 100, 24);
    {
        wxMemoryDC dc(copy);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.blitComposed(dc, 30, 20);
    }
    image = copy.ConvertToImage();
    EXPECT_EQ(*wxWHITE, at(image, wxRect(0, 0, 20, 20)));
    EXPECT_EQ(MarkColour, at(image, wxRect(30, 20, 20, 20)));
    EXPECT_EQ(BaseColour, at(image, wxRect(60, 50, 20, 20)));
    paint();
    EXPECT_TRUE(canvas.pendingRect().IsEmpty());
}

} // namespace
