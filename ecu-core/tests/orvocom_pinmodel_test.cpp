// The pin models of a calibration: the values of analogue, output, PWM and switch selectors,
// their texts both ways, the connector pin each value reaches and what uses it, and the models
// following the calibration's changes and pin-out.
#include "orvocom/orvocom_pinmodel.h"

#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_pinoutmodel.h"
#include "orvocom_test_calibrated.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvo::ModelIndex;
using orvocom::EcuDataRef;
using orvocom::PinModel;
using orvocom::PinUsage;

orvo::String cell(const PinModel& model, int row, int column, int role = orvocom::RoleCellText)
{
    return model.text(ModelIndex(row, column), role);
}

struct PinModelFixture
{
    explicit PinModelFixture(const std::string& pins = "")
    {
        load(pins);
    }
    void load(const std::string& pins)
    {
        c.calibration->setExtensionSources({orvocom::ExtensionFileSource::fromText(
            L"pins.orvoedx", R"({"out_pin_options": "OutSel$N", "connectors": {"id": "J1", "sections":
                {"id": "A", "pins": [)" + pins + "]}}}")});
    }
    orvocom::Option* option(const wchar_t* name, std::uint32_t address, std::uint8_t value, bool isSigned = false)
    {
        auto* o = c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
        o->setSigned(isSigned);
        c.bind();
        c.poke(address, {value});
        return o;
    }
    orvocom::Parameter* channel(const orvo::String& name, std::uint32_t address, std::uint32_t size = 1)
    {
        return c.add(std::make_unique<orvocom::Parameter>(nullptr, name, EcuDataRef{address, size, 0}));
    }
    orvocom::test::Calibrated c;
};

TEST(PinModels, MadeOnceAndWithTheirColumns)
{
    PinModelFixture f;
    PinModel* models[] = {f.c.calibration->getA2DPinModel(), f.c.calibration->getOutPinModel(),
                          f.c.calibration->getPwmPinModel(), f.c.calibration->getSwitchModel()};
    const wchar_t* titles[] = {L"Analog Channel", L"Output Pin", L"PWM Channel", L"Switch"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(models[i], nullptr);
        EXPECT_EQ(models[i]->columnCount(), 3);
        EXPECT_EQ(models[i]->columnName(0), titles[i]);
        EXPECT_EQ(models[i]->columnName(1), L"Routing");
        EXPECT_EQ(models[i]->columnName(2), L"Connector Pin");
        EXPECT_TRUE(models[i]->columnName(3).empty());
    }
    EXPECT_EQ(f.c.calibration->getOutPinModel(), models[1]);
    EXPECT_EQ(f.c.calibration->getSwitchModel(), models[3]);
}

TEST(PinModels, AnalogueChannelsEndAtTheFirstGap)
{
    PinModelFixture f(R"({"id": "7", "a2d": 3}, {"id": "8", "a2d": 2})");
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9})
        f.channel(orvo::String(L"Analog %0").arg(i, 2, 10, '0').str(), 0x1100 + 2 * i, 2);
    f.c.kiv->findAnalogInput(3)->setAttribute(L"input_name", L"Throttle");
    f.option(L"OutSel1", 0x1000, 0); // an out-pin selector does not use an A2D channel

    PinModel& m = *f.c.calibration->getA2DPinModel();
    ASSERT_EQ(m.rowCount(), 8);
    EXPECT_EQ(m.valueAt(7), 7);
    EXPECT_EQ(m.valueAt(8), 0) << "out of range";
    EXPECT_EQ(m.rowAt(8), nullptr);
    EXPECT_EQ(m.minimum(), 0);
    EXPECT_EQ(m.maximum(), 127);
    EXPECT_EQ(cell(m, 0, 0), L"A0: Analog 00");
    EXPECT_EQ(cell(m, 3, 0), L"A3: Throttle");
    EXPECT_EQ(m.rowAt(3)->name, L"Analog 03");
    EXPECT_EQ(cell(m, 3, 2), L"7");
    EXPECT_EQ(cell(m, 2, 2), L"8");
    EXPECT_TRUE(cell(m, 5, 2).empty()) << "no pin carries A2D 5";
    EXPECT_EQ(m.valueToText(-3), L"A3: Throttle") << "analogue channels never invert";
    EXPECT_EQ(m.valueToText(9), L"9");
    EXPECT_EQ(m.textToValue(L"a3: throttle"), 3);
}

TEST(PinModels, OutputTextsBothWays)
{
    PinModelFixture f;
    const PinModel& m = *f.c.calibration->getOutPinModel();
    ASSERT_EQ(m.rowCount(), 127);
    EXPECT_EQ(m.minimum(), -128);
    EXPECT_EQ(m.maximum(), 127);

    const std::pair<std::int64_t, const wchar_t*> toText[] = {
        {3, L"O3"}, {-3, L"!O3 (Inverted)"}, {126, L"O126"}, {0, L"Unassigned"}, {127, L"127"}, {-127, L"-127"},
        {std::int64_t(1) << 40, L"1099511627776"}};
    for (const auto& [value, text] : toText)
        EXPECT_EQ(m.valueToText(value), text) << value;

    const std::pair<const wchar_t*, std::int64_t> toValue[] = {
        {L"O3", 3},   {L"o3", 3},           {L"!o3 (inverted)", -3}, {L"!O3", -3}, {L"!O3 (Inverted) ", 0},
        {L"O127", 0}, {L"unassigned", 0},   {L"!", 0},               {L"", 0},     {L" (Inverted)", 0},
        {L"!O126 (INVERTED)", -126}};
    for (const auto& [text, value] : toValue)
        EXPECT_EQ(m.textToValue(text), value) << orvo::String(text).ToStdString();
}

TEST(PinModels, OutputSelectorsShowTheirPinThroughTheModel)
{
    PinModelFixture f;
    orvocom::Option* sel = f.option(L"OutSel1", 0x1000, 0xFD, true);
    EXPECT_EQ(sel->readText(), L"!O3 (Inverted)");
    bool ok = false;
    EXPECT_EQ(sel->textToRaw(L"o5", orvocom::Axes::empty(), &ok).toInt64(), 5);
    EXPECT_EQ(sel->textToRaw(L"!O7 (Inverted)", orvocom::Axes::empty(), &ok).toInt64(), -7);
}

TEST(PinModels, SwitchEntriesNamedBySameAddressObjects)
{
    PinModelFixture f(R"({"id": "3", "swt": 3})");
    // Switches#1 is missing; #2 is two bytes, #3 one byte.
    const std::uint32_t two = 0x1100, one = 0x1110;
    f.channel(L"Switches#2", two, 2);
    f.channel(L"Switches#3", one, 1);
    auto bitOption = [&](const wchar_t* name, std::uint32_t address, std::uint64_t mask) {
        auto* o = f.c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
        o->setBitMask(mask);
    };
    bitOption(L"Switch Clutch", two, 0x4);   // bit 2, rank 1
    bitOption(L"Brake", two, 0x4);           // bit 2, rank 3: wins
    bitOption(L"Switch Cruise", two, 0x10);  // bit 4, rank 1: wins over the empty name
    bitOption(L"Two Bits", two, 0x3);        // no single bit: never a candidate
    bitOption(L"Inputs", one, 0);            // every bit of #3, as "Inputs, Bit b"

    PinModel& m = *f.c.calibration->getSwitchModel();
    ASSERT_EQ(m.rowCount(), 2 + 16 + 8);
    EXPECT_EQ(m.rowAt(0)->label, L"Always OFF");
    EXPECT_EQ(m.rowAt(0)->shortText, L"OFF");
    EXPECT_EQ(m.rowAt(1)->value, -128);
    EXPECT_EQ(m.rowAt(1)->shortText, L"ON");

    const orvocom::PinModel::Row* brake = m.rowAt(2 + 2);
    EXPECT_EQ(brake->value, 3);
    EXPECT_EQ(brake->label, L"S3: Brake");
    EXPECT_EQ(brake->name, L"Brake");
    EXPECT_EQ(brake->bitMask, 0x4u);
    EXPECT_EQ(brake->namingMask, 0x4u);
    EXPECT_EQ(brake->object, f.c.kiv->findParameter(L"Switches#2"));
    EXPECT_EQ(cell(m, 2 + 2, 2), L"3");
    EXPECT_EQ(m.rowAt(2 + 4)->label, L"S5: Switch Cruise");
    const orvocom::PinModel::Row* unnamed = m.rowAt(2 + 1);
    EXPECT_EQ(unnamed->label, L"S2");
    EXPECT_TRUE(unnamed->name.empty());
    EXPECT_EQ(m.rowAt(2 + 15)->bitMask, 0x8000u);
    EXPECT_EQ(m.rowAt(2 + 16)->label, L"S17: Inputs, Bit 0") << "numbering goes on across channels";
    EXPECT_EQ(m.rowAt(2 + 23)->label, L"S24: Inputs, Bit 7");

    EXPECT_EQ(m.valueToText(-128), L"Always ON");
    EXPECT_EQ(m.valueToText(0), L"Always OFF");
    EXPECT_EQ(m.valueToText(-5), L"!S5: Switch Cruise (Inverted)");
    EXPECT_EQ(m.indexOfValue(-5), 2 + 4);
    EXPECT_EQ(m.indexOfValue(-128), 1);
    EXPECT_EQ(m.indexOfValue(99), -1);
    EXPECT_EQ(m.indexOfValue(-99), -1);
    EXPECT_EQ(m.textToValue(L"always on"), -128);
    EXPECT_EQ(m.textToValue(L"!S2"), -2);
}

TEST(PinModels, PwmChannelsAndTheirRouting)
{
    PinModelFixture f(R"({"id": "5", "pwm": 1, "out_pin": 7}, {"id": "6", "out_pin": 6})");
    f.option(L"PWM1", 0x1010, 0);
    f.option(L"Out PWM2", 0x1011, 4);
    f.option(L"PWM4", 0x1012, 0); // after the gap at 3: not looked at

    PinModel& m = *f.c.calibration->getPwmPinModel();
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.minimum(), -2);
    EXPECT_EQ(m.maximum(), 2);
    EXPECT_EQ(cell(m, 0, 0), L"Unassigned");
    EXPECT_TRUE(cell(m, 0, 2).empty());
    EXPECT_EQ(cell(m, 1, 0), L"PWM 1");
    EXPECT_EQ(m.rowAt(1)->selector, nullptr);
    EXPECT_EQ(cell(m, 1, 2), L"5 (O7)");
    EXPECT_EQ(m.rowAt(2)->selector, f.c.kiv->findOption(L"Out PWM2"));
    EXPECT_EQ(cell(m, 2, 2), L"(O4)") << "routed to output 4, which no pin carries";

    f.c.poke(0x1011, {6});
    EXPECT_EQ(cell(m, 2, 2), L"6 (O6)");
    f.c.poke(0x1011, {0});
    EXPECT_TRUE(cell(m, 2, 2).empty());
}

TEST(PinModels, UsageConflictsErrorsAndChanges)
{
    PinModelFixture f(R"({"id": "2", "out_pin": 3}, {"id": "4", "out_pin": 9, "used_if": {"expr": "1 +"}})");
    f.option(L"OutSel1", 0x1000, 3);
    f.option(L"OutSel2", 0x1001, 3);

    PinModel& m = *f.c.calibration->getOutPinModel();
    EXPECT_EQ(cell(m, 3, 2), L"2");
    EXPECT_EQ(cell(m, 3, 1), L"OutSel1, OutSel2");
    EXPECT_EQ(cell(m, 3, 0, orvocom::RoleToolTip), L"OutSel1, OutSel2");
    std::uint32_t colour = 0;
    ASSERT_TRUE(m.cellColour(ModelIndex(3, 1), orvocom::RoleBackground, colour));
    EXPECT_EQ(colour, PinUsage::OutputConflictColour);
    ASSERT_TRUE(m.cellColour(ModelIndex(3, 0), orvocom::RoleTextColour, colour));
    EXPECT_EQ(colour, orvocom::contrastColourFor(PinUsage::OutputConflictColour));
    EXPECT_FALSE(m.cellColour(ModelIndex(3, 0), orvocom::RoleCellText, colour));
    EXPECT_FALSE(m.cellColour(ModelIndex(4, 0), orvocom::RoleBackground, colour)) << "nobody uses O4";
    EXPECT_FALSE(m.cellColour(ModelIndex(500, 0), orvocom::RoleBackground, colour));
    EXPECT_TRUE(cell(m, 500, 0).empty());
    EXPECT_TRUE(cell(m, 3, 0, orvocom::RoleColumnKind).empty());

    const orvo::String error = cell(m, 9, 0, orvocom::RoleToolTip);
    EXPECT_EQ(error.Left(7), L"ERROR: ") << error.ToStdString();
    EXPECT_EQ(cell(m, 9, 2), L"4");

    // Several notices before the next fetch; the fetch sees the latest bytes.
    f.c.poke(0x1001, {4});
    f.c.poke(0x1000, {4});
    EXPECT_TRUE(cell(m, 3, 1).empty());
    EXPECT_FALSE(m.cellColour(ModelIndex(3, 1), orvocom::RoleBackground, colour));
    EXPECT_EQ(cell(m, 4, 1), L"OutSel1, OutSel2");
    f.c.poke(0x1000, {3});
    EXPECT_EQ(cell(m, 3, 1), L"OutSel1");
    EXPECT_EQ(cell(m, 4, 1), L"OutSel2");
}

TEST(PinModels, RebuiltWhenThePinoutChanges)
{
    PinModelFixture f(R"({"id": "2", "out_pin": 3})");
    PinModel& m = *f.c.calibration->getOutPinModel();
    int resets = 0;
    const orvo::SignalConnection counted = m.reset.connect([&] { ++resets; });
    EXPECT_EQ(cell(m, 3, 2), L"2");
    f.load(R"({"id": "X9", "out_pin": 5})");
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(cell(m, 3, 2).empty());
    EXPECT_EQ(cell(m, 5, 2), L"X9");
}

TEST(PinModels, WithoutAPinoutTheRowsStayPlain)
{
    orvocom::test::Calibrated c;
    PinModel& m = *c.calibration->getOutPinModel();
    EXPECT_EQ(m.rowCount(), 127);
    EXPECT_EQ(m.rowAt(3)->label, L"O3");
    EXPECT_TRUE(m.rowAt(3)->connectorPin.empty());
    EXPECT_EQ(c.calibration->getA2DPinModel()->rowCount(), 0);
    EXPECT_EQ(c.calibration->getSwitchModel()->rowCount(), 2);
    EXPECT_EQ(c.calibration->getPwmPinModel()->rowCount(), 1);
}

} // namespace
