#include "orvo/orvo_gui_wx_renderwindow.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;

wxPanel* colouredPanel(wxWindow* parent, const wxColour& colour, const wxRect& rect)
{
    auto* p = new wxPanel(parent, wxID_ANY, rect.GetPosition(), rect.GetSize());
    p->SetBackgroundColour(colour);
    return p;
}

wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(RenderWindowToBitmap, ComposesShownChildrenAsTheyAreSeen)
{
    orvo::test::ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "render");
    auto* root = new wxPanel(frame);
    // Without a second child the root fills the frame; the frame gives it a fixed size.
    frame->SetClientSize(200, 120);
    root->SetBackgroundColour(*wxWHITE);
    auto* hidden = colouredPanel(root, *wxRED, {10, 10, 40, 40});
    colouredPanel(hidden, *wxBLUE, {5, 5, 10, 10}); // below a hidden child: absent too
    hidden->Hide();
    colouredPanel(root, wxColour(0, 128, 0), {60, 10, 50, 50});      // lower sibling
    auto* top = colouredPanel(root, wxColour(0, 0, 128), {90, 30, 50, 50}); // added later: on top
    auto* clipper = colouredPanel(root, wxColour(200, 200, 0), {150, 80, 30, 30});
    colouredPanel(clipper, wxColour(0, 200, 200), {20, 20, 40, 40}); // reaches past its parent
    auto* floating = new wxFrame(root, wxID_ANY, "owned", wxPoint(0, 0), wxSize(50, 50));
    floating->SetBackgroundColour(*wxBLACK);
    frame->Show();
    floating->Show();
    pumpPending();

    wxBitmap bitmap;
    RenderWindowToBitmap(root, bitmap, 24);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(root->GetSize(), bitmap.GetSize());
    const wxImage image = bitmap.ConvertToImage();
    struct Case
    {
        const char* name;
        wxPoint at;
        wxColour colour;
    };
    const Case cases[] = {
        {"hidden child shows the parent", {20, 20}, *wxWHITE},
        {"below a hidden child too", {17, 17}, *wxWHITE},
        {"lower sibling where uncovered", {65, 15}, wxColour(0, 128, 0)},
        {"higher sibling covers the lower", {100, 40}, wxColour(0, 0, 128)},
        {"grandchild inside its parent", {175, 105}, wxColour(0, 200, 200)},
        {"owned frame is not part of it", {5, 5}, *wxWHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour, pixel(image, c.at.x, c.at.y));
    }
    // The grandchild is cut at its parent's edge: nothing of it below the parent (y >= 110).
    EXPECT_EQ(*wxWHITE, pixel(image, 175, 115));

    EXPECT_EQ(0, ChildZOrderIndex(root, clipper));
    EXPECT_EQ(1, ChildZOrderIndex(root, top));
    EXPECT_EQ(-1, ChildZOrderIndex(root, nullptr));
    EXPECT_EQ(-1, ChildZOrderIndex(top, root));
    EXPECT_EQ(3, ChildZOrderIndex(root, clipper->GetChildren().front())); // four child windows
    // Nothing stays attached after the render.
    EXPECT_EQ(nullptr, PaintOverride::find(root));
    EXPECT_EQ(root, root->GetEventHandler());

    // A window of no size gives an invalid bitmap.
    auto* empty = new wxPanel(root, wxID_ANY, wxPoint(0, 0), wxSize(0, 0));
    empty->SetSize(0, 0);
    wxBitmap none(4, 4);
    RenderWindowToBitmap(empty, none, 24);
    EXPECT_FALSE(none.IsOk());
    frame->Destroy();
    pumpPending();
}

} // namespace
