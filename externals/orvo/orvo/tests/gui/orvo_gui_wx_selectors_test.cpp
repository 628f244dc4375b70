// The byte selector and the item selector strip, driven with the mouse and the keyboard.

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <stdexcept>
#include <vector>

#include "orvo/orvo_gui_wx_byteselector.h"
#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_itemselectorstrip.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_model.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::BytePack;
using orvo::test::ControlFrame;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct ByteSelectorTest : ::testing::Test
{
    ControlFrame ui{wxSize(360, 120), "bytes"};
    ByteSelector* bytes = ui.add(new ByteSelector(ui.panel), wxALL);
    int changes = 0;

    ByteSelectorTest()
    {
        bytes->changed.connect([this] { ++changes; });
    }
    /// The cell of the byte (cells run from the most significant byte).
    wxPoint cellOfByte(int byte)
    {
        ModelGridAuto* grid = bytes->grid();
        const int column = bytes->rowOfByte(byte);
        grid->Update();
        const wxRect r = grid->cellClientRect(0, column);
        return grid->viewport()->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    std::vector<std::string> cellTexts()
    {
        std::vector<std::string> texts;
        for (int c = 0; c < bytes->byteCount(); ++c)
            texts.push_back(bytes->grid()->cellText(0, c).ToStdString());
        return texts;
    }
};

TEST_F(ByteSelectorTest, PacksSelectCellsMostSignificantFirst)
{
    ui.show();
    EXPECT_EQ(1, bytes->byteCount()) << "the constructor shows one byte";
    EXPECT_TRUE(bytes->allBytes()->GetValue());
    EXPECT_EQ(BytePack(0x1, 1).mask, bytes->bytePack().mask);

    bytes->setBytePack(BytePack(0b1010, 4));
    EXPECT_EQ((std::vector<std::string>{"3", "2", "1", "0"}), cellTexts());
    EXPECT_EQ(0b1010, bytes->bytePack().mask);
    EXPECT_EQ(4, bytes->bytePack().size);
    EXPECT_FALSE(bytes->allBytes()->GetValue());
    const orvo::ModelSelection shown = bytes->grid()->selection();
    EXPECT_TRUE(shown.contains(bytes->grid()->model()->createIndex(0, 0))) << "byte 3, first from the left";
    EXPECT_TRUE(shown.contains(bytes->grid()->model()->createIndex(0, 2))) << "byte 1, third";
    EXPECT_FALSE(shown.contains(bytes->grid()->model()->createIndex(0, 1)));

    // A smaller count drops the bytes above it.
    bytes->setByteCount(2);
    EXPECT_EQ(0b10, bytes->bytePack().mask);
    EXPECT_THROW(bytes->setByteCount(9), std::domain_error);
    EXPECT_EQ(2, bytes->byteCount()) << "nothing changed";
    EXPECT_EQ(0b10, bytes->bytePack().mask);
}

TEST_F(ByteSelectorTest, AllBytesFollowsTheCountAndIsClearedByADeselectedCell)
{
    ui.show();
    bytes->setBytePack(BytePack(0b11, 2));
    EXPECT_TRUE(bytes->allBytes()->GetValue());
    bytes->setByteCount(4);
    EXPECT_EQ(0b1111, bytes->bytePack().mask) << "all four selected";
    EXPECT_EQ(4, int(cellTexts().size()));

    changes = 0;
    ControlFrame::clickAt(cellOfByte(2));
    EXPECT_EQ(0b1011, bytes->bytePack().mask);
    EXPECT_FALSE(bytes->allBytes()->GetValue());
    EXPECT_EQ(1, changes);
    ControlFrame::clickAt(cellOfByte(2));
    EXPECT_EQ(0b1111, bytes->bytePack().mask);
    EXPECT_FALSE(bytes->allBytes()->GetValue()) << "not checked again by selecting every byte";
    EXPECT_EQ(2, changes);

    bytes->setBytePack(BytePack(0b0001, 4));
    changes = 0;
    ControlFrame::clickAt(ControlFrame::at(bytes->allBytes(), 8, bytes->allBytes()->GetClientSize().y / 2));
    ASSERT_TRUE(pumpUntil([&] { return bytes->allBytes()->GetValue(); }));
    EXPECT_EQ(0b1111, bytes->bytePack().mask);
    EXPECT_EQ(1, changes);
}

struct StripTest : ::testing::Test
{
    ControlFrame ui{wxSize(360, 120), "strip"};
    wxTextCtrl* before = ui.add(new wxTextCtrl(ui.panel, wxID_ANY));
    ItemSelectorStrip* strip = ui.add(new ItemSelectorStrip(ui.panel), wxALL);
    wxTextCtrl* after = ui.add(new wxTextCtrl(ui.panel, wxID_ANY));
    int changes = 0;

    StripTest()
    {
        std::vector<ItemSelectorStrip::Item> items;
        for (int i = 0; i < 6; ++i)
            items.push_back({orvo::String::Format(L"B%d", i), orvo::String::Format(L"Button %d", i), orvo::Variant(i * 10)});
        strip->appendItems(items);
        strip->selectionChanged.connect([this] { ++changes; });
    }
    wxPoint cell(int index)
    {
        return ControlFrame::at(strip, index * strip->cellWidth() + strip->cellWidth() / 2, strip->stripHeight() / 2);
    }
    std::vector<bool> selected() const
    {
        std::vector<bool> on;
        for (const auto& item : strip->items())
            on.push_back(item.selected);
        return on;
    }
    void key(int code)
    {
        wxUIActionSimulator sim;
        sim.Char(code);
        pumpPending();
    }
};

TEST_F(StripTest, ClicksAndDragsSwitchCells)
{
    ui.show();
    EXPECT_EQ(5, strip->items()[5].index);
    EXPECT_EQ(strip->stripHeight(), strip->GetSize().y);
    EXPECT_EQ(1 + 6 * strip->cellWidth(), strip->GetMinSize().x);
    EXPECT_EQ(-1, strip->cellAt(-1));
    EXPECT_EQ(-1, strip->cellAt(6 * strip->cellWidth()));

    ControlFrame::clickAt(cell(2));
    EXPECT_EQ((std::vector<bool>{false, false, true, false, false, false}), selected());
    EXPECT_EQ(1, changes);
    EXPECT_TRUE(strip->isValueSelected(orvo::Variant(20)));
    EXPECT_EQ(2, strip->focusIndex());

    // Pressing on unselected cell 1 and dragging to cell 4 switches 1 to 4 on.
    changes = 0;
    wxUIActionSimulator sim;
    sim.MouseMove(cell(1));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    for (int c = 2; c <= 4; ++c) {
        sim.MouseMove(cell(c));
        pumpPending();
    }
    sim.MouseUp();
    pumpPending();
    EXPECT_EQ((std::vector<bool>{false, true, true, true, true, false}), selected());
    EXPECT_EQ(3, changes) << "cell 2 was on already";
    EXPECT_EQ(4, strip->hoverIndex());

    // A drag that starts on a selected cell switches cells off.
    sim.MouseMove(cell(4));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    sim.MouseMove(cell(3));
    pumpPending();
    sim.MouseUp();
    pumpPending();
    EXPECT_EQ((std::vector<bool>{false, true, true, false, false, false}), selected());

    changes = 0;
    strip->setSelectedValues({orvo::Variant(0), orvo::Variant(50)});
    EXPECT_EQ((std::vector<bool>{true, false, false, false, false, true}), selected());
    EXPECT_EQ(1, changes);
    strip->setSelectedValues({orvo::Variant(50), orvo::Variant(0)});
    EXPECT_EQ(1, changes) << "nothing changed";
}

TEST_F(StripTest, SingleSelectionKeepsOneCellOn)
{
    strip->setSingleSelection(true);
    ui.show();
    ControlFrame::clickAt(cell(1));
    ControlFrame::clickAt(cell(3));
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, false}), selected());
    changes = 0;
    ControlFrame::clickAt(cell(3));
    EXPECT_TRUE(selected()[3]) << "clicking the selected cell keeps it";
    EXPECT_EQ(0, changes);
}

TEST_F(StripTest, KeysMoveTheFocusCellToggleAndLeaveAtTheEnds)
{
    ui.show();
    strip->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == strip; }));
    key(WXK_RIGHT);
    EXPECT_EQ(0, strip->focusIndex()) << "the first cell gets the focus";
    key(WXK_SPACE);
    key(WXK_RIGHT);
    key(WXK_RETURN);
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, false}), selected());
    EXPECT_EQ(2, changes);
    key(WXK_LEFT);
    key(WXK_LEFT);
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == before; })) << "Left on the first cell leaves";
    strip->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == strip; }));
    for (int i = 0; i < 5; ++i)
        key(WXK_RIGHT);
    EXPECT_EQ(5, strip->focusIndex());
    key(WXK_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == after; })) << "Right on the last cell leaves";
}

TEST(SelectorScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("selectors", wxSize(340, 110), [](wxWindow* panel, wxSizer* sizer) {
        auto* bytes = new ByteSelector(panel);
        bytes->setBytePack(BytePack(0b0110, 4));
        sizer->Add(bytes, 0, wxALL, 6);
        auto* strip = new ItemSelectorStrip(panel);
        std::vector<ItemSelectorStrip::Item> items;
        for (const wchar_t* name : {L"Left", L"Right", L"Up", L"Down", L"Select"})
            items.push_back({name, name, orvo::Variant(orvo::String(name))});
        strip->appendItems(items);
        strip->setSelectedValues({orvo::Variant(orvo::String(L"Right")), orvo::Variant(orvo::String(L"Down"))});
        sizer->Add(strip, 0, wxALL, 6);
    });
}

} // namespace
