// Which objects use a pin: selector options by value, pointers at the pin's channels, and the
// pin's used-if entries, with conflicts, their colours and the errors of scripts.
#include "orvocom/orvocom_pinusage.h"

#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom_test_calibrated.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvocom::EcuDataRef;
using orvocom::PinUsage;
using Ext = orvocom::EcuDefExtension;

// Out pins are selected by options named OutSel..., A2D inputs by A2dSel..., timers by TmrSel...
struct PinFixture
{
    explicit PinFixture(const std::string& pins, const std::string& more = "")
    {
        c.calibration->setExtensionSources({orvocom::ExtensionFileSource::fromText(
            L"pins.orvoedx", R"({"out_pin_options": "OutSel$*", "a2d_options": "A2dSel$*", "timer_options": "TmrSel$*",
                "a2ds": {"id": 2, "channel": "Coolant"}, "timers": [{"id": 1, "tc_alias": 5, "channels": ["Crank"]}],
                "system_constants": {"id": "On", "value": "1"},
                "connectors": {"id": "J1", "sections": {"id": "A", "pins": [)" +
                                 pins + "]}}" + more + "}")});
    }
    orvocom::Option* option(const wchar_t* name, std::uint32_t address, std::uint8_t value, bool isSigned = false)
    {
        auto* o = c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
        o->setSigned(isSigned);
        c.poke(address, {value});
        return o;
    }
    const Ext::Pin& pin(std::size_t i = 0) const
    {
        return *c.calibration->getPinout()->connectors().at(0)->sections.at(0)->pins.at(i);
    }
    PinUsage usage(std::size_t i = 0)
    {
        PinUsage u;
        u.compute(c.calibration.get(), pin(i));
        return u;
    }

    orvocom::test::Calibrated c;
};

TEST(PinUsage, APinNobodyUses)
{
    PinFixture f(R"({"id": "1"})");
    f.option(L"OutSel1", 0x1000, 3);
    const PinUsage u = f.usage();
    EXPECT_TRUE(u.computed);
    EXPECT_FALSE(u.conflict);
    EXPECT_TRUE(u.users.empty());
    EXPECT_TRUE(u.errors.empty());
    EXPECT_EQ(u.colour, 0u);
}

TEST(PinUsage, SelectorOptionsAndConflicts)
{
    PinFixture f(R"({"id": "1", "out_pin": 3}, {"id": "2", "out_pin": 4, "dir": "I"}, {"id": "3", "a2d": 2},
                    {"id": "4", "timer": 5})");
    f.option(L"OutSel1", 0x1000, 3);
    f.option(L"OutSel2", 0x1001, 0xFD, true); // -3: the same pin, inverted
    f.option(L"Other", 0x1002, 3);            // in no group
    f.option(L"OutSel3", 0x1003, 4);
    f.option(L"A2dSel1", 0x1004, 2);
    f.option(L"TmrSel1", 0x1005, 1); // timer 1 is an alias of timer 5

    PinUsage out = f.usage(0);
    EXPECT_TRUE(out.conflict);
    EXPECT_EQ(out.users, L"OutSel1, OutSel2");
    EXPECT_EQ(out.colour, PinUsage::OutputConflictColour);
    EXPECT_EQ(out.colour, 0xFF007FFFu) << "(255, 127, 0, 255), red in the lowest byte";

    EXPECT_EQ(f.usage(1).users, L"OutSel3");
    EXPECT_FALSE(f.usage(1).conflict);
    EXPECT_EQ(f.usage(2).users, L"A2dSel1");
    EXPECT_EQ(f.usage(3).users, L"TmrSel1");

    // A second user of an input pin marks it yellow.
    f.option(L"OutSel4", 0x1006, 4);
    EXPECT_EQ(f.usage(1).colour, PinUsage::InputConflictColour);

    // Computed once; reset before computing again.
    f.c.poke(0x1000, {7});
    out.compute(f.c.calibration.get(), f.pin(0));
    EXPECT_EQ(out.users, L"OutSel1, OutSel2");
    out.reset();
    EXPECT_FALSE(out.computed);
    out.compute(f.c.calibration.get(), f.pin(0));
    EXPECT_EQ(out.users, L"OutSel2");
}

TEST(PinUsage, ObjectsAtOneCodeCountOnceUnderTheLastName)
{
    PinFixture f(R"({"id": "1", "out_pin": 3})");
    f.option(L"OutSelA", 0x1000, 3);
    f.option(L"OutSelB", 0x1000, 3);
    const PinUsage u = f.usage();
    EXPECT_EQ(u.users, L"OutSelB");
    EXPECT_FALSE(u.conflict);
}

TEST(PinUsage, PointersAtThePinsChannels)
{
    PinFixture f(R"({"id": "1", "a2d": 2}, {"id": "2", "timer": 1})");
    f.c.add(std::make_unique<orvocom::Parameter>(nullptr, L"Coolant", EcuDataRef{0x1100, 2, 0}));
    f.c.add(std::make_unique<orvocom::Parameter>(nullptr, L"Crank", EcuDataRef{0x1110, 2, 0}));
    auto* pointer = f.c.add(std::make_unique<orvocom::Option>(nullptr, L"LogPtr", EcuDataRef{0x1020, 2, 0}));
    pointer->setPointer(true);
    f.c.poke(0x1020, {0x11, 0x01}); // 0x1101: inside Coolant
    EXPECT_EQ(f.usage(0).users, L"LogPtr");
    EXPECT_TRUE(f.usage(1).users.empty());
    f.c.poke(0x1020, {0x11, 0x11}); // inside Crank, a channel of timer 1
    EXPECT_TRUE(f.usage(0).users.empty());
    EXPECT_EQ(f.usage(1).users, L"LogPtr");
}

TEST(PinUsage, UsedIfEntriesAndScriptErrors)
{
    PinFixture f(R"js({"id": "1", "used_if": [{"option": "Off"}, {"option": "On"}, {"option": "Missing"},
                        {"func": "Boost", "expr": "sysc(On) + X"}, {"func": "Launch", "expr": "1 > 2"},
                        {"expr": "0 / 0"}, {"option": "On", "func": "Switched"}]},
                    {"id": "2", "used_if": [{"expr": "1 +"}, {"expr": "option(\"Nope\")"}, 5]})js");
    f.option(L"Off", 0x1000, 0);
    f.option(L"On", 0x1001, 1);

    // "sysc(On) + X" has no input: an evaluation error.
    const PinUsage u = f.usage(0);
    EXPECT_EQ(u.users, L"0 / 0, Switched, On") << "script texts first, then the options";
    EXPECT_TRUE(u.conflict);
    EXPECT_EQ(u.errors, L"ERROR: Input variable index out of range in script: sysc(On) + X");
    EXPECT_EQ(u.colour, PinUsage::ErrorColour);

    const PinUsage bad = f.usage(1);
    EXPECT_TRUE(bad.users.empty());
    EXPECT_EQ(bad.errors, L"ERROR: Unexpected Symbol: Unexpected symbol: Undefined \"\". Expected Expression in script: 1 +\n"
                          L"Object reference is null in script: option(\"Nope\")\n"
                          L"Unexpected Symbol: Unexpected symbol: Undefined \"\". Expected Expression in script: ");
    EXPECT_EQ(bad.colour, 0xFF0000FFu);
    EXPECT_FALSE(bad.conflict);
}

TEST(PinUsage, NothingWithoutAContext)
{
    PinFixture f(R"({"id": "1", "out_pin": 3})");
    PinUsage u;
    u.compute(nullptr, f.pin());
    EXPECT_FALSE(u.computed);
}

} // namespace
