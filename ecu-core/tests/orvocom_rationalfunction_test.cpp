#include "orvocom/orvocom_rationalfunction.h"

#include "corvane5/cv5.h"

#include <gtest/gtest.h>

namespace {

using orvocom::RationalFunction;
using orvocom::Var;

Var i32(std::int32_t v)
{
    return Var(std::uint64_t(std::int64_t(v)), Var::Int32);
}

TEST(RationalFunction, ScalingTexts)
{
    struct Line
    {
        Var m;
        Var b;
        const char* text;
    };
    const Line lines[] = {
        {i32(2), i32(0), "2 * x"},
        {i32(2), i32(-3), "2 * x - 3"},
        {i32(2), i32(3), "2 * x + 3"},
        {i32(0), i32(5), "5"},
        {i32(1), i32(0), "1 * x"},
        {Var::fromDouble(0.5), Var::fromDouble(-1.25), "0.5 * x - 1.25"},
        {Var::fromDouble(0.0), Var::fromDouble(2.0), "2"}, // a double zero is zero
        {Var(4, Var::UInt8), Var(0xFF, Var::UInt8), "4 * x + 255"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(RationalFunction::fromLinear(l.m, l.b).toText(), orvo::String(l.text));
    }

    RationalFunction f;
    EXPECT_TRUE(f.isIdentity());
    EXPECT_EQ(f.toText(), orvo::String("1 * x"));
    f.a = i32(2);
    f.b = i32(1);
    f.c = i32(3);
    f.d = i32(-4);
    EXPECT_FALSE(f.isIdentity());
    EXPECT_EQ(f.toText(), orvo::String("(2 * x + 1) / (3 * x - 4)"));
    f.a = i32(0);
    f.b = i32(5);
    f.c = i32(1);
    f.d = i32(2);
    EXPECT_EQ(f.toText(), orvo::String("5 / (1 * x + 2)"));
    f.c = i32(0);
    f.d = i32(4);
    EXPECT_EQ(f.toText(), orvo::String("5 / 4"));
    RationalFunction typed;
    typed.a = Var::fromDouble(1.0);
    EXPECT_TRUE(typed.isIdentity()) << "typed equality: 1.0 equals 1";
}

// Linear and reciprocal functions take the short form (scale, offset, reciprocal flag) unless
// the node is of type 288; everything else the full form. Each reads back to what was written.
TEST(RationalFunction, DataFileFormsReadBackByNodeType)
{
    CV5_Session* session = CV5_newSession();
    CV5_Item* root = CV5_getRoot(session);
    CV5_appendItems(root, 288, 1);
    CV5_appendItems(root, 300, 1);
    CV5_Item* full = CV5_getItem(root, 288, 0);
    CV5_Item* plain = CV5_getItem(root, 300, 0);
    struct Case
    {
        const char* name;
        RationalFunction f;
        CV5_Item* node;
        bool shortForm;
    } cases[] = {
        {"linear", RationalFunction::fromLinear(Var::fromDouble(2), Var::fromDouble(1)), plain, true},
        {"reciprocal", RationalFunction::fromReciprocal(Var::fromDouble(100), Var::fromDouble(0)), plain, true},
        {"o + s / x", RationalFunction(Var::fromDouble(5), Var::fromDouble(100), Var::fromDouble(1), Var::fromDouble(0)),
         plain, true},
        // m / (x + o) with o not 0 has no short form.
        {"reciprocal shifted", RationalFunction::fromReciprocal(Var::fromDouble(100), Var::fromDouble(5)), plain, false},
        {"general", RationalFunction(Var::fromDouble(1), Var::fromDouble(2), Var::fromDouble(3), Var::fromDouble(4)),
         plain, false},
        {"linear in a full-form node", RationalFunction::fromLinear(Var::fromDouble(2), Var::fromDouble(1)), full,
         false},
        // Written after the general one: its full-form values must not outlive it.
        {"linear again", RationalFunction::fromLinear(Var::fromDouble(-3), Var::fromDouble(0.5)), plain, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.f.writeDataFile(k.node);
        EXPECT_EQ(CV5_getValueSize(k.node, 12011) == 0, k.shortForm) << "the full form's b";
        RationalFunction back;
        back.readDataFile(k.node);
        for (double x : {-7.0, 0.5, 3.0, 250.0})
            EXPECT_DOUBLE_EQ(back.evaluate(Var::fromDouble(x)).toDouble(), k.f.evaluate(Var::fromDouble(x)).toDouble());
    }
    CV5_remRefCount(session);
}

} // namespace
