// Value texts by nearest value and by range, and both conversion kinds through data-file nodes.
#include <gtest/gtest.h>

#include <limits>

#include "corvane5/cv5.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_functionstring.h"
#include "orvocom/orvocom_functiontable.h"

namespace {

using orvocom::FunctionString;
using orvocom::FunctionTable;
using orvocom::Var;

Var dbl(double v) { return Var::fromDouble(v); }

struct Node
{
    Node() : session(CV5_newSession()), root(CV5_getRoot(session)) {}
    ~Node() { CV5_remRefCount(session); }
    CV5_Session* session;
    CV5_Item* root;
};

TEST(FunctionString, NearestAndRangedLookups)
{
    FunctionString nearest;
    nearest.defaultText = L"?";
    nearest.setEntries({{dbl(20), Var(), L"full"}, {dbl(0), Var(), L"off"}, {dbl(10), Var(), L"half"}});
    EXPECT_EQ(nearest.entries().front().text, orvo::String(L"off")); // sorted by value

    FunctionString ranged;
    ranged.ranged = true;
    ranged.defaultText = L"none";
    ranged.setEntries({{dbl(0), dbl(10), L"low"}, {dbl(10), dbl(20), L"mid"}, {dbl(20), dbl(20), L"top"}});

    struct Case
    {
        const FunctionString* texts;
        double value;
        const wchar_t* expected;
    } cases[] = {
        {&nearest, 0, L"off"},   {&nearest, 5, L"off"},   {&nearest, 5.01, L"half"}, {&nearest, -5, L"off"},
        {&nearest, 20, L"full"}, {&nearest, 25, L"?"},    {&ranged, 0, L"low"},      {&ranged, 10, L"mid"},
        {&ranged, 19.6, L"mid"}, {&ranged, 20.4, L"top"}, {&ranged, 20.5, L"none"},  {&ranged, -1, L"none"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(k.texts->lookupText(dbl(k.value)), orvo::String(k.expected));
    }
    FunctionString one;
    one.defaultText = L"d";
    one.setEntries({{dbl(3), Var(), L"three"}});
    EXPECT_EQ(one.lookupText(dbl(3)), orvo::String(L"three"));
    EXPECT_EQ(one.lookupText(dbl(4)), orvo::String(L"d")); // one entry makes no pair
}

TEST(FunctionString, DataFileNodesRoundTripAndAnEmptyListKeepsTheEntries)
{
    FunctionString source;
    source.defaultText = L"unknown";
    source.setEntries({{dbl(2.5), Var(), L"two and a half"}, {Var(7, Var::UInt16), dbl(9), L"seven to nine"}});
    Node node;
    source.writeDataFile(node.root);
    FunctionString back;
    ASSERT_TRUE(back.readDataFile(node.root));
    EXPECT_EQ(back.defaultText, source.defaultText);
    ASSERT_EQ(back.entries().size(), 2u);
    EXPECT_EQ(back.entries()[0].value.toDouble(), 2.5);
    EXPECT_TRUE(back.entries()[0].upperValue.isUndefined());
    EXPECT_EQ(back.entries()[1].value.toDouble(), 7.0);
    EXPECT_EQ(back.entries()[1].upperValue.toDouble(), 9.0);
    EXPECT_EQ(back.entries()[1].text, orvo::String(L"seven to nine"));

    Node empty;
    EXPECT_FALSE(back.readDataFile(empty.root));
    EXPECT_EQ(back.entries().size(), 2u);
}

TEST(FunctionTable, DataFileNodesKeepTypedRawValuesAndTheErrorHandling)
{
    FunctionTable source;
    source.entries = {{Var(std::uint64_t(-5), Var::Int64), dbl(-1)},
                      {Var(40000, Var::UInt16), dbl(0.5)},
                      {dbl(1e12), dbl(7)}};
    source.interpolate = false;
    source.isSigned = true;
    source.errorText = L"out of range";
    source.errorValue = dbl(-99);
    Node node;
    source.writeDataFile(node.root);

    FunctionTable back;
    ASSERT_TRUE(back.readDataFile(node.root));
    ASSERT_EQ(back.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.entries[i].raw.type, source.entries[i].raw.type);
        EXPECT_EQ(back.entries[i].raw.payload, source.entries[i].raw.payload);
        EXPECT_EQ(back.entries[i].real.toDouble(), source.entries[i].real.toDouble());
    }
    EXPECT_FALSE(back.interpolate);
    EXPECT_TRUE(back.isSigned);
    EXPECT_EQ(back.errorText, source.errorText);
    EXPECT_EQ(back.errorValue.toDouble(), -99.0);
    EXPECT_EQ(back.lowReal.toDouble(), -1.0); // the ends come from the points
    EXPECT_EQ(back.highReal.toDouble(), 7.0);

    Node empty;
    FunctionTable untouched = back;
    EXPECT_FALSE(untouched.readDataFile(empty.root));
    EXPECT_EQ(untouched.entries.size(), 3u);
}

} // namespace
