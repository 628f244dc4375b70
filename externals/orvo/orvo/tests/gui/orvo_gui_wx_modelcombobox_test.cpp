// Model combo boxes under Xvfb: the pop-up's sizing rule as a table, selection by code, keys
// and wheel (one report per change), the face following the model, picking a row with the
// mouse through the X server, the current cell drawn by a renderer, and light and dark
// pictures of the closed and the open combo.

#include "orvo/orvo_gui_wx_modelcombobox.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_modelgridcombopopup.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelIndex;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct Port
{
    String name;
    String kind;
};
struct PortTraits : orvo::FieldTraits<Port>
{
    PortTraits()
    {
        addColumn("Name").text = [](const Port& p) { return p.name; };
        addColumn("Kind").text = [](const Port& p) { return p.kind; };
    }
};
using Ports = orvo::VectorModel<Port, PortTraits>;

void fill(Ports& ports)
{
    for (const auto& [name, kind] : std::vector<std::pair<const char*, const char*>>{
             {"CAN 1", "USB"}, {"CAN 2", "USB"}, {"Serial", "COM3"}, {"Ethernet", "192.168.0.10"}})
        ports.append(Port{String(name), String(kind)});
}

wxKeyEvent key(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(nullptr);
    return event;
}

/// Paints the cell background in one plain colour, so the face shows whether it ran.
class FlatRenderer : public BasicGridCellRenderer
{
public:
    void drawParts(GridCellRenderInfo& info, int parts) override
    {
        ++calls;
        if (parts & GridCellPartBackground)
        {
            info.dc->SetBrush(wxBrush(wxColour(0, 160, 0)));
            info.dc->SetPen(*wxTRANSPARENT_PEN);
            info.dc->DrawRectangle(info.cellRect);
        }
    }
    int calls = 0;
};

class ModelComboFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fill(ports);
        frame = std::make_unique<orvo::test::TestFrame>(wxSize(360, 260), "modelcombo");
        combo = new ModelComboBox(frame->frame, wxCB_READONLY);
        combo->SetSize(8, 8, 220, -1);
        combo->setModel(&ports);
        combo->indexSelected.connect([this](ModelIndex index) { rows.push_back(index.row()); });
        combo->textSelected.connect([this](String text) { texts.push_back(text.ToStdString()); });
        frame->frame->Show();
        pumpPending();
    }
    void TearDown() override
    {
        frame.reset();
    }
    AbstractModelGrid* grid() const
    {
        return combo->popup()->grid();
    }
    void send(int code)
    {
        wxKeyEvent event = key(code);
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
        pumpPending();
    }

    orvo::test::ScopedTestApp app;
    Ports ports;
    std::unique_ptr<orvo::test::TestFrame> frame;
    ModelComboBox* combo = nullptr;
    std::vector<int> rows;
    std::vector<std::string> texts;
};

TEST_F(ModelComboFixture, AdjustedSizeFollowsTheGridAndTheLimits)
{
    ModelGridComboPopupBase& popup = *combo->popup();
    const wxSize best = grid()->GetBestSize();
    const int extra = 16 * WindowScalePercent(grid()) / 100;
    struct Case
    {
        const char* what;
        int minWidth, pref, max;
        wxSize expected;
    } cases[] = {
        {"pref 10: only the maximum limits", 10, 10, 1000, wxSize(best.x + 2, best.y + extra)},
        {"pref 10, small maximum", 10, 10, 30, wxSize(best.x + 2, 30)},
        {"pref below the maximum limits", 10, 20, 1000, wxSize(best.x + 2, std::min(best.y + extra, 20))},
        {"a wide combo widens the list", best.x + 50, -1, 1000, wxSize(best.x + 50, best.y + extra)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, popup.GetAdjustedSize(c.minWidth, c.pref, c.max));
    }
}

TEST_F(ModelComboFixture, SelectionByCodeReportsOnceAndKeepsTheDisplayColumn)
{
    combo->setSelection(ports.createIndex(2, 1, ModelIndex::invalid()));
    EXPECT_EQ(2, combo->getSelection().row());
    EXPECT_EQ(0, combo->getSelection().column()) << "another column selects the row in the display column";
    EXPECT_EQ("Serial", combo->getValue().ToStdString());
    EXPECT_EQ((std::vector<int>{2}), rows);
    EXPECT_EQ((std::vector<std::string>{"Serial"}), texts);

    combo->setSelection(ports.createIndex(2, 0, ModelIndex::invalid()));
    EXPECT_EQ(1u, rows.size()) << "the same row again reports nothing";

    combo->setValue(String("Ethernet"));
    EXPECT_EQ(3, combo->getSelection().row());
    combo->setValue(String("Bluetooth"));
    EXPECT_EQ(3, combo->getSelection().row()) << "an unknown text leaves the selection";
    EXPECT_EQ((std::vector<int>{2, 3}), rows);

    ports.item(3).name = String("Ethernet 2");
    ports.notifyChanged();
    pumpPending();
    EXPECT_EQ("Ethernet 2", combo->getValue().ToStdString()) << "the face follows the row's new text";

    combo->setSelection(ModelIndex::invalid());
    EXPECT_LT(combo->getSelection().row(), 0);
    EXPECT_EQ("", combo->getValue().ToStdString());
    EXPECT_EQ(-1, rows.back());
}

TEST_F(ModelComboFixture, KeysAndWheelStepAndClamp)
{
    struct Step
    {
        const char* what;
        int key;
        int rotation;
        int expected;
    } steps[] = {
        {"Down without selection: first", WXK_DOWN, 0, 0},
        {"Up on the first stays", WXK_UP, 0, 0},
        {"Down", WXK_DOWN, 0, 1},
        {"wheel back two notches", 0, -240, 3},
        {"Down on the last stays", WXK_DOWN, 0, 3},
        {"wheel forward", 0, 120, 2},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (s.key)
            send(s.key);
        else
        {
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.m_wheelRotation = s.rotation;
            wheel.m_wheelDelta = 120;
            wheel.SetEventObject(combo);
            combo->GetEventHandler()->ProcessEvent(wheel);
        }
        EXPECT_EQ(s.expected, combo->getSelection().row());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 3, 2}), rows) << "one report per change";

    int enters = 0;
    combo->enterPressed.connect([&] { ++enters; });
    send(WXK_RETURN);
    EXPECT_EQ(1, enters) << "Enter on a closed combo";
    combo->selectNextWrapping();
    combo->selectNextWrapping();
    EXPECT_EQ(0, combo->getSelection().row()) << "after the last comes the first";
}

TEST_F(ModelComboFixture, EmptyModelHasNoValue)
{
    Ports empty;
    combo->setModel(&empty);
    EXPECT_EQ("", String(combo->popup()->GetStringValue()).ToStdString());
    send(WXK_DOWN);
    EXPECT_LT(combo->getSelection().row(), 0);
    EXPECT_TRUE(rows.empty());
    combo->setModel(nullptr);
}

TEST_F(ModelComboFixture, HoverAndReleasePickARowThroughTheServer)
{
    combo->Popup();
    ASSERT_TRUE(pumpUntil([&] { return combo->IsPopupShown(); }));
    pumpPending();
    const wxRect rect = grid()->rowClientRect(2);
    const wxPoint target = grid()->viewport()->ClientToScreen(rect.GetPosition() + wxPoint(10, rect.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(target);
    ASSERT_TRUE(pumpUntil([&] { return combo->popup()->hoveredIndex().row() == 2; }));
    EXPECT_EQ(2, grid()->currentIndex().row()) << "hovering highlights the row";
    EXPECT_TRUE(rows.empty()) << "hovering picks nothing yet";
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return !rows.empty(); }));
    EXPECT_EQ((std::vector<int>{2}), rows);
    EXPECT_EQ("Serial", combo->getValue().ToStdString());
    EXPECT_TRUE(pumpUntil([&] { return !combo->IsPopupShown(); }));
}

TEST_F(ModelComboFixture, ACellRendererDrawsTheClosedFace)
{
    combo->setSelection(ports.createIndex(1, 0, ModelIndex::invalid()));
    auto* renderer = new FlatRenderer;
    combo->setCellRenderer(orvo::RCPtr<GridCellRenderer>(renderer));
    const wxSize size = combo->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        combo->paintFace(dc);
    }
    EXPECT_GT(renderer->calls, 0);
    EXPECT_TRUE(orvo::test::hasColour(bitmap.ConvertToImage(), 0, 160, 0));
}

TEST(ModelComboScreenshot, ClosedAndOpenLightAndDark)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        orvo::test::ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        Ports ports;
        fill(ports);
        orvo::test::TestFrame frame(wxSize(300, 220), "modelcombo");
        auto* panel = new wxPanel(frame.frame);
        panel->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* closed = new ModelComboBox(panel, wxCB_READONLY);
        auto* open = new ModelComboBox(panel, wxCB_READONLY);
        for (ModelComboBox* combo : {closed, open})
        {
            combo->setModel(&ports);
            combo->setSelection(ports.createIndex(2, 0, ModelIndex::invalid()));
            sizer->Add(combo, 0, wxEXPAND | wxALL, 8);
        }
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        frame.frame->SetSizer(outer);
        frame.frame->Show();
        frame.frame->Layout();
        pumpPending();
        open->Popup();
        ASSERT_TRUE(pumpUntil([&] { return open->IsPopupShown(); }));
        pumpPending();
        wxRect area = frame.frame->GetScreenRect();
        if (wxWindow* list = open->GetPopupWindow())
        {
            list->Refresh();
            list->Update();
            area.Union(list->GetScreenRect());
        }
        orvo::test::saveScreenshot(orvo::test::grabScreen(area), "modelcombo", dark);
        open->Dismiss();
        pumpPending();
    }
}

} // namespace
