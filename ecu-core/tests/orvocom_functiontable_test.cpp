#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#include <limits>
#include <sstream>

namespace {

using orvocom::FunctionTable;
using orvocom::KivArchive;
using orvocom::Var;

Var i32(std::int64_t v) { return Var(std::uint64_t(v), Var::Int32); }
Var tableDbl(double v) { return Var::fromDouble(v); }

FunctionTable table(std::initializer_list<std::pair<std::int64_t, double>> points)
{
    FunctionTable t;
    for (const auto& [raw, real] : points)
        t.entries.push_back({i32(raw), tableDbl(real)});
    return t;
}

// (0, 0.0) .. (100, 50.0), optionally not interpolating or with an error value or text.
struct ToRealCase
{
    const char* name;
    FunctionTable t;
    std::int64_t raw;
    std::uint32_t type; // of the result
    double real;
};

TEST(FunctionTable, ToRealInterpolatesSnapsAndHandlesTheEnds)
{
    FunctionTable snapping = table({{0, 0.0}, {100, 50.0}});
    snapping.interpolate = false;
    FunctionTable withErrorValue = table({{0, 0.0}, {100, 50.0}});
    withErrorValue.errorValue = tableDbl(999.0);
    FunctionTable withErrorText = table({{0, 0.0}, {100, 50.0}});
    withErrorText.errorText = "out of range";
    FunctionTable empty;
    empty.lowReal = tableDbl(-1.0);
    empty.highReal = tableDbl(7.0);
    FunctionTable emptyWithErrorValue = empty;
    emptyWithErrorValue.errorValue = tableDbl(3.0);
    const FunctionTable ascending = table({{0, 0.0}, {100, 50.0}});
    const FunctionTable descending = table({{100, 0.0}, {0, 50.0}});
    const FunctionTable bent = table({{0, 0.0}, {10, 100.0}, {20, 0.0}});

    const ToRealCase cases[] = {
        {"between points", ascending, 50, Var::Double, 25.0},
        {"on the first point", ascending, 0, Var::Double, 0.0},
        {"on the last point", ascending, 100, Var::Double, 50.0},
        {"below extrapolates the first segment", ascending, -20, Var::Double, -10.0},
        {"above takes the last point", ascending, 120, Var::Double, 50.0},
        {"descending raw values", descending, 25, Var::Double, 37.5},
        {"second segment", bent, 15, Var::Double, 50.0},
        {"half way takes the lower point", snapping, 50, Var::Double, 0.0},
        {"past half way takes the upper point", snapping, 51, Var::Double, 50.0},
        {"snapping below the table", snapping, -20, Var::Double, 0.0},
        {"error value above", withErrorValue, 120, Var::Double, 999.0},
        {"error value leaves a point below alone", withErrorValue, -20, Var::Double, -10.0},
        {"error text above", withErrorText, 120, Var::Undefined, 0.0},
        {"error text leaves a point below alone", withErrorText, -20, Var::Double, -10.0},
        {"empty table gives the high end", empty, 5, Var::Double, 7.0},
        {"empty table with an error value", emptyWithErrorValue, 5, Var::Double, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Var r = c.t.rawToReal(i32(c.raw));
        EXPECT_EQ(r.type, c.type);
        if (c.type != Var::Undefined) {
            EXPECT_DOUBLE_EQ(orvocom::toDouble(r), c.real);
        }
    }
}

TEST(FunctionTable, ToRawFindsTheSegmentOrLimitsToTheEnds)
{
    FunctionTable snapping = table({{0, 0.0}, {100, 50.0}});
    snapping.interpolate = false;
    const FunctionTable ascending = table({{0, 0.0}, {100, 50.0}});
    // The flat part in the middle is skipped; the segment after it answers.
    const FunctionTable flat = table({{0, 0.0}, {10, 5.0}, {20, 5.0}, {30, 10.0}});
    const struct
    {
        const char* name;
        FunctionTable t;
        double real;
        double raw;
    } cases[] = {
        {"between points", ascending, 25.0, 50.0},
        {"above is limited to the last point", ascending, 60.0, 100.0},
        {"below is limited to the first point", ascending, -5.0, 0.0},
        {"snapping", snapping, 26.0, 100.0},
        {"snapping half way", snapping, 25.0, 0.0},
        {"end of the first segment", flat, 5.0, 10.0},
        {"after a flat segment", flat, 7.5, 25.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(orvocom::toDouble(c.t.realToRaw(tableDbl(c.real))), c.raw);
    }

    const Var none = FunctionTable().realToRaw(tableDbl(3.0));
    EXPECT_EQ(none.type, Var::Int32);
    EXPECT_EQ(none.payload, 0u);
    const Var single = table({{42, 1.0}}).realToRaw(tableDbl(9.0));
    EXPECT_EQ(single.type, Var::Int32);
    EXPECT_EQ(single.payload, 42u);
}

TEST(FunctionTable, ConversionsRoundTripOnAStrictlyMonotonicTable)
{
    const FunctionTable t = table({{0, -40.0}, {64, 0.0}, {128, 25.0}, {255, 140.0}});
    for (std::int64_t raw = 0; raw <= 255; raw += 5) {
        SCOPED_TRACE(raw);
        EXPECT_NEAR(orvocom::toDouble(t.realToRaw(t.rawToReal(i32(raw)))), double(raw), 1e-9);
    }
}

TEST(FunctionTable, TidySortsAndKeepsTheFirstOfEqualEntries)
{
    FunctionTable t;
    t.entries = {{i32(5), tableDbl(1.0)},
                 {i32(1), tableDbl(0.0)},
                 {Var(5, Var::UInt8), Var::fromFloat(1.0f)}, // equal to the first under typed equality
                 {i32(5), tableDbl(2.0)},
                 {i32(1), tableDbl(0.0)}};
    t.tidy();
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0], (FunctionTable::Entry{i32(1), tableDbl(0.0)}));
    EXPECT_EQ(t.entries[1].raw.type, Var::Int32); // the first of the run stays
    EXPECT_EQ(t.entries[1], (FunctionTable::Entry{i32(5), tableDbl(1.0)}));
    EXPECT_EQ(t.entries[2], (FunctionTable::Entry{i32(5), tableDbl(2.0)}));

    t.recomputeLimits();
    EXPECT_EQ(t.lowRaw.payload, 1u);
    EXPECT_EQ(t.highRaw.payload, 5u);
    EXPECT_EQ(orvocom::toDouble(t.lowReal), 0.0);
    EXPECT_EQ(orvocom::toDouble(t.highReal), 2.0);
    t.entries.clear();
    t.recomputeLimits();
    EXPECT_EQ(t.highReal.type, Var::Undefined);
}

TEST(FunctionTable, RawsThatAreNoNumberSortLastWhereverTheyStood)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FunctionTable t;
    t.entries = {{tableDbl(3.0), tableDbl(3.0)}, {tableDbl(nan), tableDbl(9.0)}, {i32(1), tableDbl(1.0)}, {Var(), tableDbl(8.0)}, {tableDbl(2.0), tableDbl(2.0)}};
    t.tidy();
    ASSERT_EQ(t.entries.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(orvocom::toDouble(t.entries[i].real), double(i + 1));
    EXPECT_TRUE(t.entries[3].raw.isNaN());
    EXPECT_TRUE(t.entries[4].raw.isNaN());
    // Sorting what is sorted changes nothing: a table read back keeps the order it was written in.
    const auto once = t.entries;
    t.sortByRaw();
    for (std::size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(t.entries[i].raw.type, once[i].raw.type);
        EXPECT_EQ(t.entries[i].raw.payload, once[i].raw.payload);
    }
}

TEST(FunctionTable, CountedReferencesShareTheTableAndTheLastOneDeletesIt)
{
    struct Probe : FunctionTable
    {
        explicit Probe(bool& gone) : gone(gone) {}
        ~Probe() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    orvocom::FunctionTableRef first(new Probe(gone));
    {
        orvocom::FunctionTableRef second = first;
        EXPECT_EQ(first->refCount(), 2u);
        second->entries.push_back({i32(1), tableDbl(2.0)});
    }
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(first->entries.size(), 1u);
    EXPECT_FALSE(gone);
    first = nullptr;
    EXPECT_TRUE(gone);
}

// --- archives ---

TEST(FunctionTable, EntriesRoundTripThroughTheLibraryArchivesUnderTheirKeys)
{
    std::vector<FunctionTable::Entry> entries = {{Var(std::uint64_t(-3), Var::Int16), tableDbl(2.5)},
                                                 {Var(7, Var::UInt32), Var::fromFloat(1.5f)},
                                                 {Var(0xFFFFFFFFFFull, Var::UInt64), tableDbl(-0.125)}};
    orvo::ArchiveXml out(orvo::Archive::Save | orvo::Archive::Text);
    {
        orvo::ArchiveElementScope root(out, L"table");
        for (auto& e : entries) {
            orvo::ArchiveElementScope map(out, L"map");
            e.serialize(out);
        }
    }
    orvo::String xml;
    out.writeToString(xml, false);
    for (const char* key : {"raw=", "raw_t=", "real=", "real_t="})
        EXPECT_NE(xml.find(key), orvo::String::npos) << key;

    orvo::ArchiveXml in(orvo::Archive::Load | orvo::Archive::Text);
    in.readFromString(xml);
    orvo::ArchiveElementScope root(in, L"table");
    ASSERT_TRUE(root.isOpen());
    for (const auto& expected : entries) {
        orvo::ArchiveElementScope map(in, L"map");
        ASSERT_TRUE(map.isOpen());
        FunctionTable::Entry e{tableDbl(9.0), i32(9)};
        e.serialize(in);
        EXPECT_EQ(e.raw.type, expected.raw.type);
        EXPECT_EQ(e.raw.payload, expected.raw.payload);
        EXPECT_EQ(e.real.type, expected.real.type);
        EXPECT_EQ(e.real.payload, expected.real.payload);
    }

    // An entry without attributes reads as a new point.
    orvo::ArchiveXml bare(orvo::Archive::Load | orvo::Archive::Text);
    bare.readFromString(L"<map/>");
    orvo::ArchiveElementScope map(bare, L"map");
    FunctionTable::Entry e{tableDbl(9.0), i32(9)};
    e.serialize(bare);
    EXPECT_EQ(e.raw.type, Var::Int32);
    EXPECT_EQ(e.raw.payload, 0u);
    EXPECT_EQ(e.real.type, Var::Double);
    EXPECT_EQ(orvocom::toDouble(e.real), 0.0);

    // Plain streams, which have no attributes, still carry the entries.
    std::stringstream bytes;
    {
        orvo::Archive w(static_cast<std::ostream&>(bytes), orvo::Archive::Save);
        for (auto& x : entries)
            x.serialize(w);
    }
    orvo::Archive r(static_cast<std::istream&>(bytes), orvo::Archive::Load);
    for (const auto& expected : entries) {
        FunctionTable::Entry x;
        x.serialize(r);
        EXPECT_EQ(x.raw.type, expected.raw.type);
        EXPECT_EQ(x.raw.payload, expected.raw.payload);
        EXPECT_EQ(x.real.payload, expected.real.payload);
    }
}

FunctionTable fullTable()
{
    FunctionTable t = table({{-5, -2.5}, {0, 0.0}, {200, 80.0}});
    t.entries[1].raw = Var(std::uint64_t(-1000), Var::Int16);
    t.lowRaw = i32(-5);
    t.highRaw = i32(200);
    t.lowReal = tableDbl(-2.5);
    t.highReal = tableDbl(80.0);
    t.interpolate = false;
    t.isSigned = true;
    t.errorText = "beyond";
    t.errorValue = tableDbl(-99.0);
    return t;
}

std::vector<std::uint8_t> written(FunctionTable t, std::int32_t version)
{
    KivArchive ar;
    ar.startMemoryWrite(version);
    orvocom::FunctionTableRef ref(new FunctionTable(t));
    ar.serializeFunctionTable(ref);
    return ar.content();
}

orvocom::FunctionTableRef readBack(const std::vector<std::uint8_t>& bytes, std::int32_t version)
{
    KivArchive ar;
    ar.startMemoryRead(bytes, version);
    orvocom::FunctionTableRef ref;
    ar.serializeFunctionTable(ref);
    EXPECT_EQ(ar.remaining(), 0u);
    return ref;
}

TEST(FunctionTable, DefinitionFileFormKeepsWhatEachVersionHolds)
{
    const FunctionTable t = fullTable();
    const struct
    {
        const char* name;
        std::int32_t version;
        bool typed;
        bool errorFields;
        bool signedFlag;
    } cases[] = {
        {"newest", KivArchive::NewestVersion, true, true, true},
        {"signed flag from V3.33", 34, true, true, true},
        {"error fields from V3.32", 33, true, true, false},
        {"typed from V3.30", 31, true, false, false},
        {"legacy before V3.30", 30, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orvocom::FunctionTableRef back = readBack(written(t, c.version), c.version);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->entries.size(), t.entries.size());
        for (std::size_t i = 0; i < t.entries.size(); ++i) {
            EXPECT_EQ(back->entries[i], t.entries[i]);
            EXPECT_EQ(back->entries[i].raw.type, c.typed ? t.entries[i].raw.type : std::uint32_t(Var::Int32));
        }
        EXPECT_EQ(back->lowRaw, t.lowRaw);
        EXPECT_EQ(back->highReal, t.highReal);
        EXPECT_EQ(back->interpolate, !c.errorFields);
        EXPECT_EQ(back->errorText, c.errorFields ? t.errorText : orvo::String());
        EXPECT_EQ(back->errorValue.type, c.errorFields ? std::uint32_t(Var::Double) : std::uint32_t(Var::Undefined));
        EXPECT_EQ(back->isSigned, c.signedFlag);
    }
}

TEST(FunctionTable, TypedValuesTakeTheirSizeAndSignExtend)
{
    KivArchive ar;
    ar.startMemoryWrite();
    Var d = tableDbl(1.5), u, s(std::uint64_t(-2), Var::Int16);
    orvocom::serializeTyped(ar, d);
    EXPECT_EQ(ar.content().size(), 10u);
    orvocom::serializeTyped(ar, u);
    EXPECT_EQ(ar.content().size(), 12u);
    orvocom::serializeTyped(ar, s);
    EXPECT_EQ(ar.content().size(), 16u);

    KivArchive in;
    in.startMemoryRead(ar.content());
    Var back;
    orvocom::serializeTyped(in, back);
    EXPECT_EQ(back.payload, d.payload);
    orvocom::serializeTyped(in, back);
    EXPECT_EQ(back.type, Var::Undefined);
    orvocom::serializeTyped(in, back);
    EXPECT_EQ(back.type, Var::Int16);
    EXPECT_EQ(std::int64_t(back.payload), -2);
}

TEST(FunctionTable, TruncatedOrForgedInputGivesTheArchiveErrorAndKeepsTheTable)
{
    const std::vector<std::uint8_t> bytes = written(fullTable(), KivArchive::NewestVersion);
    const orvocom::FunctionTableRef previous(new FunctionTable(table({{1, 1.0}})));
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        KivArchive ar;
        ar.startMemoryRead(std::span(bytes.data(), n));
        orvocom::FunctionTableRef ref = previous;
        EXPECT_THROW(ar.serializeFunctionTable(ref), orvo::ArchiveReadFailException);
        EXPECT_EQ(ref.get(), previous.get());
        EXPECT_EQ(ref->entries.size(), 1u);
    }

    // A count far beyond the data is refused before anything is allocated for it.
    const std::uint8_t forged[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x84, 0x00};
    for (std::int32_t version : {KivArchive::NewestVersion, 30}) {
        KivArchive ar;
        ar.startMemoryRead(forged, version);
        std::vector<FunctionTable::Entry> entries(2);
        EXPECT_THROW(orvocom::serializeFunctionTableEntries(ar, entries), orvo::ArchiveReadFailException);
        EXPECT_TRUE(entries.empty());
    }
}

TEST(FunctionTable, WritingNoTableStoresAnEmptyOne)
{
    KivArchive ar;
    ar.startMemoryWrite();
    orvocom::FunctionTableRef none;
    ar.serializeFunctionTable(none);
    const orvocom::FunctionTableRef back = readBack(ar.content(), KivArchive::NewestVersion);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->entries.empty());
    EXPECT_TRUE(back->interpolate);
}

// --- the typed arithmetic the table relies on ---

TEST(FunctionTable, TypedEqualityInterpolationAndFraction)
{
    EXPECT_EQ(Var(std::uint64_t(-1), Var::Int8), Var(std::uint64_t(-1), Var::Int64));
    EXPECT_FALSE(Var(0xFFFFFFFFu, Var::UInt32) == i32(-1)); // payloads differ
    EXPECT_EQ(i32(2), tableDbl(2.0));
    const Var nan = tableDbl(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == nan);

    const Var seven = orvocom::interpolate(Var(10, Var::Int64), Var(0, Var::Int64), 0.25);
    EXPECT_EQ(seven.type, Var::Int64);
    EXPECT_EQ(seven.payload, 7u);
    const Var big = orvocom::interpolate(Var(0, Var::UInt64), Var(~0ull, Var::UInt64), 0.5);
    EXPECT_EQ(big.type, Var::UInt64);
    EXPECT_EQ(big.payload, 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(orvocom::toDouble(orvocom::interpolate(i32(0), tableDbl(10.0), 0.3)), 3.0);

    EXPECT_EQ(orvocom::fraction(i32(5), i32(0), i32(10)), 0.5);
    EXPECT_EQ(orvocom::fraction(i32(5), i32(3), i32(3)), 0.0);
    EXPECT_EQ(orvocom::fraction(Var(15, Var::UInt64), Var(10, Var::UInt64), Var(20, Var::UInt64)), 0.5);
    EXPECT_NEAR(orvocom::fraction(Var(0, Var::Int64), Var(std::uint64_t(std::numeric_limits<std::int64_t>::min()), Var::Int64),
                                Var(std::uint64_t(std::numeric_limits<std::int64_t>::max()), Var::Int64)),
                0.5, 1e-12);
}


// 64-bit tables extrapolate in integers: the result saturates at the type's ends instead of
// overflowing, and a NaN engineering value finds no segment and gives the undefined value.
TEST(FunctionTable, SixtyFourBitExtrapolationSaturatesAndNaNGivesTheUndefinedValue)
{
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    const Var far = orvocom::interpolate(Var(0, Var::Int64), Var(std::uint64_t(top), Var::Int64), 3.0);
    EXPECT_EQ(far.type, Var::Int64);
    EXPECT_EQ(std::int64_t(far.payload), top);
    const Var below = orvocom::interpolate(Var(0, Var::Int64), Var(std::uint64_t(top), Var::Int64), -3.0);
    EXPECT_EQ(std::int64_t(below.payload), std::numeric_limits<std::int64_t>::min());
    const Var huge = orvocom::interpolate(Var(0, Var::UInt64), Var(10, Var::UInt64), 1e30);
    EXPECT_EQ(huge.payload, ~0ull);

    FunctionTable table;
    table.entries = {{Var(std::uint64_t(-1000), Var::Int64), tableDbl(-1.0)}, {Var(1000, Var::Int64), tableDbl(1.0)}};
    const Var nan = table.realToRaw(tableDbl(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(nan.type, Var::Undefined);
    const Var beyond = table.realToRaw(tableDbl(5.0));
    EXPECT_EQ(std::int64_t(beyond.payload), 1000);

    // Infinite ends make the weight NaN (inf / inf): the undefined value, never NaN as an integer.
    constexpr double inf = std::numeric_limits<double>::infinity();
    FunctionTable infiniteReals;
    infiniteReals.entries = {{Var(std::uint64_t(-1000), Var::Int64), tableDbl(-inf)}, {Var(1000, Var::Int64), tableDbl(inf)}};
    EXPECT_EQ(infiniteReals.realToRaw(tableDbl(0.0)).type, Var::Undefined);
    FunctionTable infiniteRaws;
    infiniteRaws.entries = {{tableDbl(-inf), Var(0, Var::UInt64)}, {tableDbl(inf), Var(10, Var::UInt64)}};
    EXPECT_EQ(infiniteRaws.rawToReal(Var(0, Var::Int64)).type, Var::Undefined);
}

TEST(FunctionTable, SimplifyDropsPointsOnTheLineAndIndexesWrapAtSixteenBits)
{
    FunctionTable table;
    table.entries = {{Var::fromInt32(3), tableDbl(10)}, {Var::fromInt32(0), tableDbl(0)}, {Var::fromInt32(1), tableDbl(1)},
                     {Var::fromInt32(2), tableDbl(2)}, {Var::fromInt32(2), tableDbl(2)}};
    table.simplify();
    ASSERT_EQ(table.entries.size(), 3u);
    const double raws[] = {0, 2, 3};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(table.entries[i].raw.toDouble(), raws[i]);

    table.recomputeLimits();
    EXPECT_EQ(table.getRaw(65537).toDouble(), 2.0); // index 1
    EXPECT_EQ(table.getRaw(3).payload, table.highRaw.payload);
    EXPECT_EQ(table.getReal(-65536).toDouble(), 0.0);
}

} // namespace

namespace {

TEST(FunctionTable, RawExtremesStartFromTheEndsAndFollowEveryPoint)
{
    struct Case
    {
        const char* name;
        std::int64_t lowRaw, highRaw;
        std::initializer_list<std::pair<std::int64_t, double>> points;
        std::int64_t min, max;
    };
    const Case cases[] = {
        {"ends only", 10, 90, {}, 10, 90},
        {"ends crossed", 90, 10, {}, 10, 90},
        {"points beyond both ends", 10, 90, {{-5, 0.0}, {50, 1.0}, {120, 2.0}}, -5, 120},
        {"points inside", 0, 100, {{20, 0.0}, {80, 1.0}}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionTable t = table(c.points);
        t.lowRaw = i32(c.lowRaw);
        t.highRaw = i32(c.highRaw);
        EXPECT_EQ(t.minRaw().toInt64(), c.min);
        EXPECT_EQ(t.maxRaw().toInt64(), c.max);
    }
    // Of equal values the first stays: an int64 point equal to the int32 end does not replace it.
    FunctionTable t = table({});
    t.lowRaw = i32(5);
    t.highRaw = i32(9);
    t.entries.push_back({Var(5, Var::Int64), tableDbl(0.0)});
    EXPECT_EQ(t.minRaw().type, std::uint32_t(Var::Int32));
}

TEST(FunctionTable, CompactRecordHoldsRealsAsIntegersThenRawsAsSingles)
{
    FunctionTable t = table({{1, 2.9}, {-3, -7.9}, {100, 1e12}});
    t.lowReal = tableDbl(-1.5);
    t.highReal = Var(0x1'0000'0007ull, Var::Int64); // the low 32 bits
    t.lowRaw = Var(std::uint64_t(-2), Var::Int32);
    t.highRaw = Var::fromDouble(0.1);
    std::vector<std::uint8_t> out{0xAA};
    t.writeBinary(out);
    ASSERT_EQ(out.size(), 1u + 42u);
    EXPECT_EQ(out[0], 0xAA);
    auto i32At = [&](std::size_t at) {
        return std::int32_t(out[at] | out[at + 1] << 8 | out[at + 2] << 16 | std::uint32_t(out[at + 3]) << 24);
    };
    auto f32At = [&](std::size_t at) {
        const std::uint32_t bits = std::uint32_t(i32At(at));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    EXPECT_EQ(out[1] | out[2] << 8, 3);
    EXPECT_EQ(i32At(3), -1);
    EXPECT_EQ(i32At(7), 7);
    EXPECT_EQ(i32At(11), 2);
    EXPECT_EQ(i32At(15), -7);
    EXPECT_EQ(i32At(19), INT32_MAX); // saturated, not undefined
    EXPECT_EQ(f32At(23), -2.0f);
    EXPECT_EQ(f32At(27), 0.1f);
    EXPECT_EQ(f32At(31), 1.0f);
    EXPECT_EQ(f32At(35), -3.0f);
    EXPECT_EQ(f32At(39), 100.0f);
}

} // namespace
