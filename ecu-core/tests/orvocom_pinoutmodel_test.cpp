// The pin-out table: rows from the calibration's pin-out, the texts of its seven columns, the
// colours of conflicting or failing pins, one announcement per turn for many changes, and the
// wire stripes drawn into a cell image.
#include "orvocom/orvocom_pinoutmodel.h"

#include "orvocom/orvocom_option.h"
#include "orvocom_test_calibrated.h"
#include "orvo_test_eventloop.h"

#include "orvo/orvo_guardedobject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvo::ModelIndex;
using orvocom::EcuDataRef;
using orvocom::PinoutModel;
using Ext = orvocom::EcuDefExtension;

class PinoutModelTest : public orvo::test::EventLoopTest
{
protected:
    void SetUp() override
    {
        c.add(std::make_unique<orvocom::Option>(nullptr, L"OutSel1", EcuDataRef{0x1000, 1, 0}));
        c.add(std::make_unique<orvocom::Option>(nullptr, L"OutSel2", EcuDataRef{0x1001, 1, 0}));
        c.poke(0x1000, {3, 3});
        load(R"js({"out_pin_options": "OutSel$N", "connectors": [
            {"id": "J1", "sections": {"id": "A", "pins": [
                {"id": "1", "func": "Injector 1", "a2d": 5, "pwm": 2, "pullup": 2200, "comment": "note",
                 "wire": {"text": "RD/BK", "colour": ["#FF0000", "#000000"], "pattern": "diagonal"}},
                {"id": "2", "out_pin": 3, "pullup": 999},
                {"id": "3", "swt": 4, "timer": 1, "pullup": 10000, "used_if": {"expr": "1 +"}}]}},
            {"id": "J2", "sections": {"id": "B", "pins": {"id": "9", "pullup": 1000}}}]})js");
        model = new PinoutModel;
        model->setCalibration(c.calibration.get());
    }
    void load(const std::string& json)
    {
        c.calibration->setExtensionSources({orvocom::ExtensionFileSource::fromText(L"pins.orvoedx", json)});
    }
    orvo::String cell(int row, int column, int role = orvocom::RoleCellText)
    {
        return model->text(ModelIndex(row, column), role);
    }

    orvocom::test::Calibrated c;
    orvo::RefCountedGuardedPtr<PinoutModel> model;
};

TEST_F(PinoutModelTest, RowsAndColumnTexts)
{
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 7);
    const wchar_t* titles[] = {L"Pin", L"Wire", L"Function", L"Used By", L"Internal Pin(s)", L"Pullup", L"Comment"};
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(model->columnName(col), titles[col]);
        EXPECT_EQ(model->headerData(ModelIndex(-1, col), orvocom::RoleColumnKind).toInt(), col);
    }
    EXPECT_TRUE(model->columnName(7).empty());

    EXPECT_EQ(cell(0, 0), L"1");
    EXPECT_EQ(cell(0, 1), L"RD/BK");
    EXPECT_EQ(cell(0, 2), L"Injector 1");
    EXPECT_EQ(cell(0, 4), L"A05, P2");
    EXPECT_EQ(cell(0, 4, orvocom::RoleToolTip), L"A2D A05, PWM P2");
    EXPECT_EQ(cell(2, 4), L"S4, T1");
    EXPECT_EQ(cell(2, 4, orvocom::RoleToolTip), L"Switch S4, Timer T1");
    EXPECT_EQ(cell(0, 5), L"2k2");
    EXPECT_EQ(cell(1, 5), L"");
    EXPECT_EQ(cell(2, 5), L"10k");
    EXPECT_EQ(cell(3, 5), L"1k");
    EXPECT_EQ(cell(0, 6), L"note");
    EXPECT_EQ(cell(3, 0), L"9");
    EXPECT_EQ(model->pinIdAt(*model->rowAt(3)), "9");
    EXPECT_EQ(model->rowAt(4), nullptr);
    EXPECT_EQ(model->columnAt(7), nullptr);
    EXPECT_TRUE(cell(0, 0, 7).empty()) << "another role";
    EXPECT_TRUE(cell(9, 0).empty());

    EXPECT_EQ(PinoutModel::pullupText(4700), L"4k7");
    EXPECT_EQ(PinoutModel::pullupText(1500), L"1k5");
    EXPECT_EQ(PinoutModel::pullupText(0), L"");
}

TEST_F(PinoutModelTest, ConflictsAndScriptErrorsColourTheRow)
{
    // Out pin 3 is selected twice: orange, with black text on it.
    EXPECT_EQ(cell(1, 3), L"OutSel1, OutSel2");
    std::uint32_t colour = 0;
    ASSERT_TRUE(model->cellColour(ModelIndex(1, 0), orvocom::RoleBackground, colour));
    EXPECT_EQ(colour, orvocom::PinUsage::OutputConflictColour);
    ASSERT_TRUE(model->cellColour(ModelIndex(1, 0), orvocom::RoleTextColour, colour));
    EXPECT_EQ(colour, 0xFF000000u);

    // A failing script: red, white text, the error in the comment column and its tool tip.
    ASSERT_TRUE(model->cellColour(ModelIndex(2, 3), orvocom::RoleBackground, colour));
    EXPECT_EQ(colour, orvocom::PinUsage::ErrorColour);
    ASSERT_TRUE(model->cellColour(ModelIndex(2, 3), orvocom::RoleTextColour, colour));
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    const orvo::String error = L"ERROR: Unexpected Symbol: Unexpected symbol: Undefined \"\". Expected Expression in script: 1 +";
    EXPECT_EQ(cell(2, 6), error);
    EXPECT_EQ(cell(2, 6, orvocom::RoleToolTip), error);

    EXPECT_FALSE(model->cellColour(ModelIndex(0, 0), orvocom::RoleBackground, colour)) << "used once: no mark";
}

TEST_F(PinoutModelTest, ManyChangesInOneTurnGiveOneAnnouncement)
{
    int announced = 0;
    orvo::SignalConnection counting = model->changed.connect([&](const orvo::ModelSelection&, const orvo::Model*) {
        ++announced;
    });
    EXPECT_EQ(cell(1, 3), L"OutSel1, OutSel2");
    for (std::uint8_t i = 0; i < 10; ++i)
        c.poke(0x1001, {std::uint8_t(i + 10)});
    EXPECT_EQ(announced, 0) << "announced later, on the GUI thread's next turn";
    EXPECT_TRUE(runLoopUntil([&] { return announced > 0; }));
    drainEvents();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(cell(1, 3), L"OutSel1") << "the usage was computed again";
}

TEST_F(PinoutModelTest, RebindingRebuildsAndNullEmpties)
{
    int resets = 0;
    orvo::SignalConnection counting = model->reset.connect([&] { ++resets; });
    model->setCalibration(c.calibration.get());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model->rowCount(), 4);

    // A new pin-out rebuilds the rows through the calibration's signal.
    load(R"({"connectors": {"id": "J3", "sections": {"id": "C", "pins": {"id": "X1"}}}})");
    EXPECT_EQ(resets, 2);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), L"X1");

    model->setCalibration(nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->calibration(), nullptr);
}

// Stripes along the cell, across it and diagonally, each colour in its share; the outline in
// the contrast colour of the background.
TEST(PinoutWire, StripesAndOutline)
{
    Ext::Wire wire;
    wire.colours = {orvo::ColourRgba{255, 0, 0, 255}, orvo::ColourRgba{0, 0, 255, 255}};
    auto draw = [&](std::int32_t pattern, std::uint32_t background = 0xFFFFFFFFu) {
        wire.pattern = pattern;
        orvocom::PinoutCellImage image(100, 20);
        image.background = background;
        image.characterHeight = 24; // a stripe of 16 pixels
        PinoutModel::drawWire(wire, image);
        return image;
    };
    constexpr std::uint32_t Red = 0xFF0000FFu, Blue = 0xFFFF0000u, Black = 0xFF000000u, White = 0xFFFFFFFFu;

    const auto solid = draw(Ext::Solid);
    EXPECT_EQ(solid.pixel(2, 10), White) << "5 pixels of background at each side";
    EXPECT_EQ(solid.pixel(5, 10), Black) << "the outline";
    EXPECT_EQ(solid.pixel(50, 2), Black) << "the outline at the top of the 16 pixel stripe";
    EXPECT_EQ(solid.pixel(50, 1), White);
    EXPECT_EQ(solid.pixel(50, 10), Red) << "solid: the first colour";

    // Along the wire: red in the upper half of each half-height band, blue in the lower.
    const auto along = draw(Ext::Longitudinal);
    EXPECT_EQ(along.pixel(50, 4), Red);
    EXPECT_EQ(along.pixel(50, 8), Blue);
    EXPECT_EQ(along.pixel(50, 12), Red);
    EXPECT_EQ(along.pixel(50, 16), Blue);

    // Across the wire: every 30 pixels, red then blue.
    const auto across = draw(Ext::Transverse);
    EXPECT_EQ(across.pixel(5 + 7, 10), Red);
    EXPECT_EQ(across.pixel(5 + 22, 10), Blue);
    EXPECT_EQ(across.pixel(5 + 37, 10), Red);

    // Weights: the first colour takes three quarters of each band.
    wire.widths = {3, 1};
    const auto weighted = draw(Ext::Transverse);
    EXPECT_EQ(weighted.pixel(5 + 20, 10), Red);
    EXPECT_EQ(weighted.pixel(5 + 26, 10), Blue);
    wire.widths.clear();

    // Diagonal stripes change colour along a row and along a column.
    const auto diagonal = draw(Ext::Diagonal);
    EXPECT_NE(diagonal.pixel(10, 10), diagonal.pixel(17, 10));

    // On a dark background the outline is white; without colours only the background is drawn.
    EXPECT_EQ(draw(Ext::Solid, 0xFF202020u).pixel(5, 10), White);
    wire.colours.clear();
    EXPECT_EQ(draw(Ext::Solid, 0xFF00FF00u).pixel(50, 10), 0xFF00FF00u);
}

TEST_F(PinoutModelTest, DrawsOnlyWireCells)
{
    orvocom::PinoutCellImage image(60, 16);
    EXPECT_TRUE(model->drawCell(ModelIndex(0, PinoutModel::WireColumn), image));
    EXPECT_FALSE(model->drawCell(ModelIndex(0, PinoutModel::PinColumn), image));
    EXPECT_FALSE(model->drawCell(ModelIndex(7, PinoutModel::WireColumn), image));
}

} // namespace
