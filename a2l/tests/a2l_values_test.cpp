#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "a2l_test_support.h"

namespace {

using a2ltest::CollectingReporter;
using a2ltest::inModule;

TEST(A2lValues, NumbersConvertAndKeepTheirNotation)
{
    // ECU_CALIBRATION_OFFSET is i32, NO_OF_INTERFACES u16, ADDR_EPK u32.
    const auto run = [](const std::string& line, CollectingReporter& r, A2L::File& f) {
        return a2ltest::parse(f, inModule("/begin MOD_PAR \"\"\n" + line + "\n/end MOD_PAR"), &r);
    };
    {
        A2L::File f;
        CollectingReporter r;
        run("NO_OF_INTERFACES 0x10000", r, f);
        EXPECT_TRUE(r.has(4003));
        EXPECT_EQ(a2ltest::module(f).MOD_PAR->NO_OF_INTERFACES->Num.value(), 0);
        EXPECT_EQ(a2ltest::module(f).MOD_PAR->NO_OF_INTERFACES->Num.format(), A2L::Symbol::hex);
    }
    struct Conv {
        const char* name;
        std::string line;
        bool warn;
        long long value;
    };
    const std::vector<Conv> convs = {
        {"u16 max", "NO_OF_INTERFACES 65535", false, 65535},
        {"u32 of minus one", "ADDR_EPK -1", true, 0},
        {"i32 of 0xFFFFFFFF", "ECU_CALIBRATION_OFFSET 0xFFFFFFFF", true, 0},
        {"signed hex", "ECU_CALIBRATION_OFFSET -0x10", false, -16},
        {"u32 beyond 64 bits", "ADDR_EPK 123456789012345678901234567890", true, 0},
    };
    for (const Conv& c : convs) {
        SCOPED_TRACE(c.name);
        A2L::File f;
        CollectingReporter r;
        run(c.line, r, f);
        EXPECT_EQ(r.has(4003), c.warn);
        const A2L::MOD_PAR& p = *a2ltest::module(f).MOD_PAR;
        long long v = 0;
        if (p.NO_OF_INTERFACES)
            v = p.NO_OF_INTERFACES->Num.value();
        else if (p.ECU_CALIBRATION_OFFSET)
            v = p.ECU_CALIBRATION_OFFSET->Offset.value();
        else
            v = p.ADDR_EPK[0].Address.value();
        EXPECT_EQ(v, c.value);
    }
    // u64 and floats through the generic block of an IF_DATA and through BIT_MASK.
    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, inModule("/begin MEASUREMENT m \"\" UBYTE NO_COMPU_METHOD 0 0 0 1\n"
                                         "BIT_MASK -1 /end MEASUREMENT")), 0);
    EXPECT_EQ(a2ltest::module(f).MEASUREMENT[0].BIT_MASK->Mask.value(), ~0ull);
}

TEST(A2lValues, ChangedNumbersRewriteOnlyTheirToken)
{
    const std::string text = inModule("/begin MOD_PAR \"\"\nNO_OF_INTERFACES 0x00ff\n/end MOD_PAR\n"
                                      "/begin MEASUREMENT m \"\" UBYTE NO_COMPU_METHOD 0 1.000 -5 1E3 /end MEASUREMENT");
    struct Case {
        const char* name;
        std::function<void(A2L::MODULE&)> edit;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](A2L::MODULE&) {}, "", ""},
        {"hex keeps its width", [](A2L::MODULE& m) { m.MOD_PAR->NO_OF_INTERFACES->Num.setValue(256); }, "0x00ff", "0x0100"},
        {"float keeps every digit", [](A2L::MODULE& m) { m.MEASUREMENT[0].Accuracy.setValue(0.1); }, "1.000", "0.1"},
        {"same value keeps the text", [](A2L::MODULE& m) { m.MEASUREMENT[0].UpperLimit.setValue(1000); }, "", ""},
        {"negative", [](A2L::MODULE& m) { m.MEASUREMENT[0].LowerLimit.setValue(-2.5); }, "-5", "-2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A2L::File f;
        ASSERT_EQ(a2ltest::parse(f, text), 0);
        c.edit(a2ltest::module(f));
        std::string want = text;
        if (!c.from.empty())
            want.replace(want.find(c.from), c.from.size(), c.to);
        EXPECT_EQ(f.writeText(), want);
    }
}

TEST(A2lValues, FormatsOfNewValues)
{
    A2L::Integer<short> s(nullptr);
    s.setValue(-2);
    s.setFormat(A2L::Symbol::hex);
    EXPECT_EQ(s.formatted(), "0xFFFE");
    A2L::Integer<int> i(nullptr);
    i.setValue(-1);
    i.setFormat(A2L::Symbol::hex);
    EXPECT_EQ(i.formatted(), "0xFFFFFFFF");
    i.setFormat(A2L::Symbol::decimal);
    i.setValue(-5);
    EXPECT_EQ(i.formatted(), "-5");
    A2L::Float<double> d(nullptr);
    d.setValue(1234567.0);
    EXPECT_EQ(d.formatted(), "1234567");
    d.setValue(100);
    EXPECT_EQ(d.formatted(), "100");
    A2L::Float<float> fl(nullptr);
    fl.setValue(3.14159265f);
    EXPECT_EQ(fl.formatted(), "3.1415927");
}

TEST(A2lValues, InexactHexFloatIsAWarning)
{
    A2L::File f;
    CollectingReporter r;
    a2ltest::parse(f, inModule("/begin MEASUREMENT m \"\" UBYTE NO_COMPU_METHOD 0 0 0 0x20000000000001 /end MEASUREMENT"), &r);
    EXPECT_TRUE(r.has(4002));
    EXPECT_EQ(a2ltest::module(f).MEASUREMENT[0].UpperLimit.value(), 9007199254740992.0);
}

TEST(A2lValues, StandardEnumerations)
{
    struct Case {
        const char* name;
        int (*lookup)(std::string_view);
        const char* text;
        int value;
    };
    const std::vector<Case> cases = {
        {"data type", &A2L::DataType::lookup, "FLOAT32_IEEE", 10},
        {"other case", &A2L::DataType::lookup, "float32_ieee", 0},
        {"layout row", &A2L::LAYOUT_IndexMode::lookup, "ROW_DIR", 1},
        {"fnc row", &A2L::FNC_VALUES_IndexMode::lookup, "ROW_DIR", 5},
        {"map", &A2L::CHARACTERISTIC_Type::lookup, "MAP", 3},
        {"typedef map", &A2L::TYPEDEF_CHARACTERISTIC_Type::lookup, "MAP", 3},
        {"byte order", &A2L::ByteOrder::lookup, "MSB_LAST_MSW_FIRST", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lookup(c.text), c.value);
    }
    A2L::DataType t(nullptr);
    t.setValue(10);
    EXPECT_EQ(t.valueName(), "FLOAT32_IEEE");
    t.setValue(12);
    EXPECT_EQ(t.valueName(), "");

    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, inModule("/begin MOD_COMMON \"\"\n/end MOD_COMMON")), 0);
    A2L::MOD_COMMON& mc = *a2ltest::module(f).MOD_COMMON;
    mc.DEPOSIT.create();
    try {
        f.writeText();
        FAIL();
    } catch (const A2L::EnumValueNotSet& e) {
        EXPECT_STREQ(e.what(), "A2L::EnumValueNotSet: DEPOSIT_Mode");
    }
    mc.DEPOSIT->Mode.setValue(2);
    EXPECT_NE(f.writeText().find("DEPOSIT DIFFERENCE"), std::string::npos);

    A2L::File g;
    const std::string text = inModule("/begin MOD_COMMON \"\" DEPOSIT ABSOLUTE /end MOD_COMMON");
    ASSERT_EQ(a2ltest::parse(g, text), 0);
    a2ltest::module(g).MOD_COMMON->DEPOSIT->Mode.setValue(2); // a kept token stays as read
    EXPECT_EQ(g.writeText(), text);
}

TEST(A2lReporting, CodesNamesAndReporters)
{
    EXPECT_EQ(A2L::to_string(3000), "Failed to open file");
    EXPECT_EQ(A2L::to_string(4003), "Integer out of range of underlying type");
    EXPECT_EQ(A2L::to_string(1234), "Error");
    A2L::ThrowingReporter t;
    EXPECT_NO_THROW(t.report(A2L::Message("w", 4003, {})));
    EXPECT_NO_THROW(t.report(A2L::Message("none", 0, {})));
    try {
        t.report(A2L::Message("x", 3011, {"f.a2l", 2, 3}));
        FAIL();
    } catch (const A2L::ReporterError& e) {
        EXPECT_EQ(e.code(), 3011);
        EXPECT_STREQ(e.what(), "f.a2l (2,3): Illegal identifier: x");
    }
    A2L::LastErrorReporter last;
    EXPECT_EQ(last.message().code, 0);
    EXPECT_STREQ(A2L::UnexpectedSymbolError({"f", 1, 2}, A2L::Symbol::ident, A2L::Symbol::begin, "begin").what(),
                 "f (1,2): SyntaxError: Unexpected symbol: begin \"begin\". Expected ident");
    EXPECT_STREQ(A2L::InternalError("x").what(), "A2L::InternalError: x");
    EXPECT_EQ(A2L::numeric_cast<std::uint8_t>(255), 255);
    EXPECT_THROW(A2L::numeric_cast<std::uint8_t>(256), A2L::bad_numeric_cast);
    EXPECT_THROW(A2L::numeric_cast<std::uint32_t>(-1), A2L::bad_numeric_cast);
}

} // namespace
