// Formulas compiled and run against a small definition, checked against values worked out by
// hand, with the errors of bad formulas and of evaluation.
#include "orvocom/orvocom_formulaa2lvm.h"

#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom_test_calibrated.h"

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_parsers_lang_formula_a2l.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDataRef;
using orvocom::FormulaA2LVM;
using orvocom::Var;

struct Recorder : orvo::parsers::Reporter
{
    std::vector<orvo::parsers::ErrorRecord> records;
    void report(const orvo::parsers::ErrorRecord& record) override { records.push_back(record); }
};

// Idle = 7, Scaled = raw 20 x 0.5, Fuel = 10, 20, 40 over the points 0, 1, 2, the ignition map
// of 3 x 2 cells over 1000, 2000, 3000 by 0, 50 (the last axis fastest), RPM = 3000, and system
// constants, one of which includes itself.
struct FormulaDefinition
{
    FormulaDefinition()
    {
        auto option = [&](const wchar_t* name, std::uint32_t address, std::uint8_t value) {
            auto* o = c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
            c.poke(address, {value});
            return o;
        };
        option(L"Idle", 0x1100, 7);
        option(L"Scaled", 0x1101, 20)->setMultiplier(Var::fromDouble(0.5));

        auto table = std::make_unique<orvocom::Table>(nullptr, L"Fuel", EcuDataRef{0x1110, 1, 0});
        table->axis().setFixedValues({Var::fromDouble(0), Var::fromDouble(1), Var::fromDouble(2)});
        c.add(std::move(table));
        c.poke(0x1110, {10, 20, 40});

        auto map = std::make_unique<orvocom::Map>(nullptr, L"ign", EcuDataRef{0x1120, 1, 0});
        map->xAxis().setFixedValues({Var::fromDouble(1000), Var::fromDouble(2000), Var::fromDouble(3000)});
        map->yAxis().setFixedValues({Var::fromDouble(0), Var::fromDouble(50)});
        c.add(std::move(map));
        c.poke(0x1120, {0, 40, 10, 50, 20, 60});

        c.add(std::make_unique<orvocom::Parameter>(nullptr, L"RPM", EcuDataRef{0x1130, 2, 0}));
        c.poke(0x1130, {0x0B, 0xB8});

        c.calibration->setExtensionSources({orvocom::ExtensionFileSource::fromText(
            L"constants.orvoedx", R"js({"system_constants": [{"id": "Cyl", "value": "8"},
                {"id": "Twice", "value": "2 * sysc(Cyl)"}, {"id": "Loop", "value": "1 + sysc(Loop)"},
                {"id": "Empty", "value": ""}]})js")});
    }

    orvocom::test::Calibrated c;
};

class FormulaMachine : public ::testing::Test
{
protected:
    double eval(const std::string& text, std::vector<double> inputs = {})
    {
        try {
            orvo::parsers::ThrowingReporter reporter;
            EXPECT_TRUE(vm.compile(def.c.calibration.get(), text, &reporter));
            vm.setInputs(inputs);
            return vm.run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return std::nan("");
        }
    }

    FormulaDefinition def;
    FormulaA2LVM vm;
};

TEST_F(FormulaMachine, EvaluatesFormulasAsWorkedOutByHand)
{
    struct Case
    {
        const char* text;
        double want;
        std::vector<double> inputs = {};
    };
    const Case cases[] = {
        // arithmetic, precedence and literals
        {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9}, {"1 << 2 + 1", 8}, {"7 % 4", 3}, {"2.5 % 1", 0.5}, {"-2 % 3", -2},
        {"5 >> 1", 2}, {"-8 >> 1", -4}, {"!0", 1}, {"!2.5", 0}, {"0x10 + 1", 17}, {"0X10", 0}, {"010", 10},
        {"12abc", 12}, {"1e-3 * 1000", 1}, {"2.5E+2", 250}, {"(1) + 2", 3}, {"((1 + 2) * 3)", 9}, {"1 2", 1},
        {"- - 1", 1}, {"+3", 3}, {"-2 * -3", 6}, {"1 / 4", 0.25}, {"10 - 4 - 3", 3}, {"64 / 4 / 2", 8},
        {"2 * /* note */ 3 // the rest", 6},
        // comparisons and logic: relational binds tighter than equality
        {"1 < 2 == 1", 1}, {"2 <= 1", 0}, {"3 >= 3", 1}, {"1 != 1", 0}, {"3 > 2 && 2 >= 2 || 0", 1},
        {"0 || 0", 0}, {"6 & 3 | 8 ^ 1", 11}, {"1 << 64", 0}, {"-1 >> 70", -1},
        // functions
        {"pow(2, 10)", 1024}, {"sqrt(abs(-16))", 4}, {"sin(0) + cos(0)", 1}, {"log10(1000)", 3}, {"exp(0)", 1},
        {"log(1)", 0}, {"atan(1) * 4", std::numbers::pi}, {"tanh(0) + sinh(0) + cosh(0)", 1}, {"hex(5)", 5},
        {"min(3) + max(4)", 7},
        // input variables: X and X1 are the first input
        {"X * 2 + X2", 10, {3, 4}}, {"X1", 3, {3}},
        // references: names are found without regard to case
        {"option(\"Idle\") * 2", 14}, {"option('idle')", 7}, {"hex(option(\"Scaled\"))", 20},
        {"phy(option(\"Scaled\"))", 10}, {"channel(\"RPM\") / 1000", 3},
        {"table(\"Fuel\")", 10}, {"interp(table(\"Fuel\"), 1.5)", 30}, {"interp(table(\"Fuel\"), 5)", 40},
        {"interp(table(\"Fuel\"), -1)", 10}, {"min(table(\"Fuel\"))", 10}, {"max(table(\"Fuel\"))", 40},
        {"map(\"ign\")", 0}, {"interp(map(\"ign\"), 1500, 25)", 25}, {"interp(map(\"ign\"), 2500)", 15},
        {"interp(map(\"ign\"), 3000, 50)", 60}, {"max(map(\"ign\")) - min(map(\"ign\"))", 60},
        // system constants read in place, also inside other constants
        {"sysc(Cyl) * 2", 16}, {"sysc(Twice) + 1", 17}, {"sysc( /* c */ Cyl ) - 1", 7}, {"sysc(Cyl) + sysc(Cyl)", 16},
        {"sysc(Empty 5)", 5}, {"sysc(Nobody 4) * 2", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(eval(c.text, c.inputs), c.want, 1e-12);
    }
}

TEST_F(FormulaMachine, DivisionByZeroGivesTheIeeeResult)
{
    EXPECT_EQ(eval("1 / 0"), HUGE_VAL);
    EXPECT_EQ(eval("-1 / 0"), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(eval("0 / 0")));
    EXPECT_TRUE(std::isnan(eval("7 % 0")));
    EXPECT_EQ(eval("(0 / 0) & 3"), 0) << "NaN as an integer is 0";
}

TEST_F(FormulaMachine, BadFormulasAreReportedWithCodeAndMessage)
{
    struct Case
    {
        const char* text;
        std::int32_t code;
        std::string message;
    };
    const Case cases[] = {
        {"", 1001, "Unexpected symbol: Undefined \"\". Expected Expression"},
        {"1 +", 1001, "Unexpected symbol: Undefined \"\". Expected Expression"},
        {"$", 1001, "Unexpected symbol: Undefined \"$\". Expected Expression"},
        {"(1", 1001, "Unexpected symbol: Undefined \"\". Expected RightParen"},
        {"foo(1)", 2005, "Unknown function: foo"},
        {"pow(1)", 1000, "Too few arguments for function: pow"},
        {"interp(1)", 1000, "Too few arguments for function: interp"},
        {"sin(1, 2)", 1000, "Too many arguments for function: sin"},
        {"sin 1", 1001, "Unexpected symbol: IntLiteral \"1\". Expected ArgumentList"},
        {"pow(1 2)", 1001, "Unexpected symbol: IntLiteral \"2\". Expected ArgumentList"},
        {"X0", 1000, "Invalid input variable: X0"},
        {"X99999999999", 1000, "Invalid input variable: X99999999999"},
        {"0x + 1", 1000, "Invalid number: 0x"},
        {"option(Idle)", 1001, "Unexpected symbol: Identifier \"Idle\". Expected StringLiteral"},
        {"sysc(Unknown)", 1001, "Unexpected symbol: RightParen \")\". Expected Expression"},
        {"sysc(1)", 1001, "Unexpected symbol: IntLiteral \"1\". Expected Identifier"},
        {"sysc(Loop)", 3013, "Too many system constants included, possible infinite recursion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder recorder;
        EXPECT_FALSE(vm.compile(def.c.calibration.get(), std::string(c.text), &recorder));
        ASSERT_EQ(recorder.records.size(), 1u) << "the first error stops the compilation";
        EXPECT_EQ(recorder.records[0].code, c.code);
        EXPECT_EQ(recorder.records[0].message, c.message);
    }

    // A throwing reporter and no reporter at all both turn the first error into an exception.
    orvo::parsers::ThrowingReporter throwing;
    EXPECT_THROW(vm.compile(nullptr, std::string("1 +"), &throwing), orvo::parsers::ReporterError);
    EXPECT_THROW(vm.compile(nullptr, std::string("1 +"), nullptr), orvo::parsers::SyntaxError);
    EXPECT_THROW(vm.compile(nullptr, std::string("foo()"), nullptr), orvo::parsers::ErrorException);
    EXPECT_TRUE(std::isnan(vm.run())) << "nothing was compiled";
}

TEST_F(FormulaMachine, EvaluationErrors)
{
    struct Case
    {
        const char* text;
        std::string message;
        std::vector<double> inputs = {};
    };
    const Case cases[] = {
        {"0 && X2", "Input variable index out of range", {1}}, // both sides are evaluated
        {"X", "Input variable index out of range"},
        {"option(\"Nope\") + 1", "Object reference is null"},
        {"phy(map(\"nope\"))", "Object reference is null"},
        {"interp(5, 1)", "Object reference is null"},
        {"interp(table(\"Fuel\"), 1, 2, 3, 4, 5, 6)", "Too many arguments for interp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        orvo::parsers::ThrowingReporter reporter;
        ASSERT_TRUE(vm.compile(def.c.calibration.get(), std::string(c.text), &reporter));
        vm.setInputs(c.inputs);
        try {
            vm.run();
            ADD_FAILURE() << "no error";
        } catch (const orvocom::FormulaA2LVMException& e) {
            EXPECT_EQ(orvo::ToUtf8(e.message()), c.message);
        }
    }

    // An input may stand for another input, but not for itself.
    ASSERT_TRUE(vm.compile(nullptr, std::string("X2 + 1"), nullptr));
    FormulaA2LVM::Entry second;
    second.kind = orvo::parsers::lang_formula_a2l::InputVariable;
    second.payload.index = 0;
    vm.inputs() = {FormulaA2LVM::Entry::ofNumber(4), second};
    EXPECT_EQ(vm.run(), 5);
    vm.inputs()[0] = second;
    EXPECT_THROW(vm.run(), orvocom::FormulaA2LVMException);
}

TEST_F(FormulaMachine, CompiledProgramAndObjectsThatGoAway)
{
    ASSERT_TRUE(vm.compile(def.c.calibration.get(), std::string("-X + option(\"Idle\")"), nullptr));
    namespace lf = orvo::parsers::lang_formula_a2l;
    std::vector<std::int32_t> kinds;
    for (const auto& e : vm.program())
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{lf::InputVariable, lf::Negate, lf::ObjectReference, lf::Plus}));
    EXPECT_EQ(vm.text(), "-X + option(\"Idle\")");

    // A program that outlives its definition reads the reference as null instead of freed memory.
    FormulaA2LVM late;
    {
        FormulaDefinition gone;
        ASSERT_TRUE(late.compile(gone.c.calibration.get(), std::string("option(\"Idle\")"), nullptr));
        EXPECT_EQ(late.run(), 7);
    }
    EXPECT_EQ(late.context(), nullptr);
    EXPECT_THROW(late.run(), orvocom::FormulaA2LVMException);

    orvocom::FormulaA2LVMHolder holder;
    EXPECT_TRUE(std::isnan(holder.run()));
    EXPECT_FALSE(holder.exists());
    EXPECT_TRUE(holder.compile(nullptr, "2 * 21", nullptr));
    EXPECT_EQ(holder.run(), 42);
}

// Nesting costs no stack: parentheses and signs a hundred thousand deep still evaluate.
TEST_F(FormulaMachine, DeepNestingIsNoProblem)
{
    const std::size_t depth = 100000;
    EXPECT_EQ(eval(std::string(depth, '(') + "1" + std::string(depth, ')')), 1);
    EXPECT_EQ(eval(std::string(depth, '-') + "1"), 1);
    EXPECT_EQ(eval(std::string(depth, '!') + "0"), 0);
    std::string calls;
    for (std::size_t i = 0; i < 10000; ++i)
        calls += "abs(";
    EXPECT_EQ(eval(calls + "-2" + std::string(10000, ')')), 2);
}

} // namespace
