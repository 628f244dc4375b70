#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_defaultvalueref.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using orvocom::Axes;
using orvocom::EcuDataRef;
using orvocom::Var;
using orvocom::test::Calibrated;

Var raw(std::uint64_t payload, std::uint32_t type)
{
    return Var(payload, type);
}

// A free-standing memory object of the definition (registers have no table).
struct Object
{
    Object(Calibrated& c, std::uint32_t address, std::uint32_t size) : register_(c.kiv.get(), L"r", {address, size, 0})
    {
    }
    orvocom::EcuRegister register_;
};

TEST(EcuObject, RawTypeFollowsSizeSignFloatingBoolAndPointer)
{
    struct Case
    {
        const char* name;
        std::uint32_t size;
        bool isSigned;
        bool floating;
        bool boolAttribute;
        bool pointer;
        std::uint32_t expected;
    } cases[] = {
        {"uint8", 1, false, false, false, false, Var::UInt8},
        {"int8", 1, true, false, false, false, Var::Int8},
        {"bool", 1, false, false, true, false, Var::Bool},
        {"int16", 2, true, false, false, false, Var::Int16},
        {"uint24", 3, false, false, false, false, Var::UInt24},
        {"int32", 4, true, false, false, false, Var::Int32},
        {"uint64", 8, false, false, false, false, Var::UInt64},
        {"float", 4, false, true, false, false, Var::Float},
        {"double", 8, true, true, false, false, Var::Double},
        {"floating flag on 2 bytes stays integer", 2, false, true, false, false, Var::UInt16},
        {"pointer of 3 bytes", 3, false, false, false, true, Var::Comm24},
        {"pointer of 1 byte is plain", 1, false, false, false, true, Var::UInt8},
        {"size 5", 5, false, false, false, false, Var::Undefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::Parameter p(nullptr, L"p", EcuDataRef{0, c.size, 0});
        p.setSigned(c.isSigned);
        p.setFloatingPointRaw(c.floating);
        if (c.boolAttribute)
            p.setAttribute(L"bool", L"");
        p.setPointer(c.pointer);
        EXPECT_EQ(p.getRawType(), c.expected);
    }
    // The setters that change the layout drop the cached type.
    orvocom::Parameter p(nullptr, L"p", EcuDataRef{0, 2, 0});
    EXPECT_EQ(p.getRawType(), Var::UInt16);
    p.setSigned(true);
    EXPECT_EQ(p.getRawType(), Var::Int16);
}

TEST(EcuObject, ByteMapsAndTheInheritedByteOrder)
{
    using orvocom::EcuObject;
    EXPECT_EQ(EcuObject::byteOrderMap(2, 4), 0xFFFFFFFF00010203ull);
    EXPECT_EQ(EcuObject::byteOrderMap(4, 4), 0xFFFFFFFF01000302ull);
    EXPECT_EQ(EcuObject::byteOrderMap(3, 2), 0xFFFFFFFFFFFF0001ull);
    EXPECT_EQ(EcuObject::byteOrderMap(1, 2), 0xFFFFFFFFFFFF0100ull);
    EXPECT_EQ(EcuObject::byteOrderMap(4, 8), 0x0100030205040706ull);

    Calibrated c(0x1000, 0x100, 2);
    c.region->setEndianMode(1);
    Object inside(c, 0x1010, 2), outside(c, 0x3000, 2);
    EXPECT_EQ(inside.register_.getEndianMode(), 1);
    EXPECT_EQ(outside.register_.getEndianMode(), 2);
    inside.register_.setEndianMode(4);
    EXPECT_EQ(inside.register_.getEndianMode(), 4);
    orvocom::EcuRegister free(nullptr, L"f", EcuDataRef{0x1010, 2, 0});
    EXPECT_EQ(free.getEndianMode(), 0);
}

// Bytes in memory decode to raw values of every type, order and field, and encode back.
TEST(EcuObject, RawValuesOfEveryTypeOrderAndFieldRoundTrip)
{
    struct Case
    {
        const char* name;
        std::uint32_t size;
        bool isSigned;
        bool floating;
        std::int32_t endian;
        std::uint64_t mask;
        std::int16_t shift;
        std::vector<std::uint8_t> memory;
        Var expected;
    } cases[] = {
        {"uint8", 1, false, false, 2, 0, 0, {0xFE}, raw(0xFE, Var::UInt8)},
        {"int8", 1, true, false, 2, 0, 0, {0xFE}, raw(std::uint64_t(-2), Var::Int8)},
        {"uint16 big-endian", 2, false, false, 2, 0, 0, {0x12, 0x34}, raw(0x1234, Var::UInt16)},
        {"uint16 little-endian", 2, false, false, 1, 0, 0, {0x34, 0x12}, raw(0x1234, Var::UInt16)},
        {"int16 minimum", 2, true, false, 2, 0, 0, {0x80, 0x00}, raw(std::uint64_t(-32768), Var::Int16)},
        {"int16 maximum", 2, true, false, 2, 0, 0, {0x7F, 0xFF}, raw(32767, Var::Int16)},
        {"uint24", 3, false, false, 2, 0, 0, {0x12, 0x34, 0x56}, raw(0x123456, Var::UInt24)},
        {"int24 minimum little-endian", 3, true, false, 1, 0, 0, {0x00, 0x00, 0x80},
         raw(std::uint64_t(-8388608), Var::Int24)},
        {"uint32 bytes swapped in words", 4, false, false, 3, 0, 0, {0x56, 0x78, 0x12, 0x34},
         raw(0x12345678, Var::UInt32)},
        {"uint32 words reversed", 4, false, false, 4, 0, 0, {0x34, 0x12, 0x78, 0x56}, raw(0x12345678, Var::UInt32)},
        {"uint32 maximum", 4, false, false, 2, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF}, raw(0xFFFFFFFF, Var::UInt32)},
        {"int32 minimum", 4, true, false, 2, 0, 0, {0x80, 0, 0, 0}, raw(std::uint64_t(std::int64_t(INT32_MIN)), Var::Int32)},
        {"uint64 big-endian", 8, false, false, 2, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}, raw(0x0102030405060708ull, Var::UInt64)},
        {"int64 minus one", 8, true, false, 1, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         raw(~0ull, Var::Int64)},
        {"float", 4, false, true, 2, 0, 0, {0x3F, 0xC0, 0, 0}, Var::fromFloat(1.5f)},
        {"double little-endian", 8, false, true, 1, 0, 0, {0, 0, 0, 0, 0, 0, 0x04, 0x40}, Var::fromDouble(2.5)},
        {"masked middle bits", 2, false, false, 2, 0x0FF0, 0, {0xAB, 0xCD}, raw(0x0BC0, Var::UInt16)},
        {"signed high nibble", 1, true, false, 2, 0x0F, -4, {0xF0}, raw(~0ull, Var::Int8)},
        {"signed high nibble 7", 1, true, false, 2, 0x0F, -4, {0x70}, raw(7, Var::Int8)},
        {"field across a word boundary", 8, false, false, 1, 0xFFFF, -24, {0, 0, 0, 0xEF, 0xBE, 0, 0, 0},
         raw(0xBEEF, Var::UInt64)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated cal;
        orvocom::Parameter* p = cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"p", EcuDataRef{0x1000, c.size, 0}));
        p->setSigned(c.isSigned);
        p->setFloatingPointRaw(c.floating);
        p->setEndianMode(c.endian);
        p->setMask(c.mask);
        p->setBitShift(c.shift);
        cal.bind();
        cal.poke(0x1000, c.memory);
        const Var read = p->readRaw();
        EXPECT_EQ(read.type, c.expected.type);
        EXPECT_EQ(read.payload, c.expected.payload);

        // Written into cleared bytes the value lands where it was read from.
        cal.poke(0x1000, std::vector<std::uint8_t>(c.size, 0));
        ASSERT_TRUE(p->writeRaw(read, Axes::empty(), 2, nullptr));
        std::vector<std::uint8_t> expectedBytes = c.memory;
        if (c.mask != 0) {
            for (std::size_t i = 0; i < expectedBytes.size(); ++i)
                expectedBytes[i] &= p->memoryMask().byte(unsigned(i));
        }
        EXPECT_EQ(cal.peek(0x1000, c.size), expectedBytes);
    }
}

TEST(EcuObject, MaskedWritesKeepTheOtherBits)
{
    Calibrated cal;
    orvocom::Parameter* high = cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"hi", EcuDataRef{0x1000, 1, 0}));
    high->setMask(0x0F);
    high->setBitShift(-4);
    cal.bind();
    cal.poke(0x1000, {0xA5});
    EXPECT_EQ(high->readRaw().payload, 0x0Au);
    ASSERT_TRUE(high->writeRaw(Var(0x3, Var::UInt8)));
    EXPECT_EQ(cal.peek(0x1000, 1), std::vector<std::uint8_t>{0x35});
}

TEST(EcuObject, LimitsOfMaskedFloatingAndPlainObjects)
{
    struct Case
    {
        const char* name;
        std::uint32_t size;
        bool isSigned;
        bool floating;
        std::uint64_t mask;
        Var minimum;
        Var maximum;
        bool bit;
    } cases[] = {
        {"unsigned masked", 2, false, false, 0x0FF0, raw(0, Var::UInt16), raw(0x0FF0, Var::UInt16), false},
        {"signed masked", 2, true, false, 0xFF00, raw(std::uint64_t(-32768), Var::Int16), raw(0x7F00, Var::Int16), false},
        {"plain int8", 1, true, false, 0, raw(std::uint64_t(-128), Var::Int8), raw(127, Var::Int8), false},
        {"float", 4, false, true, 0, Var(0xD01502F9u, Var::Float), Var(0x501502F9u, Var::Float), false},
        {"double", 8, false, true, 0, Var::fromDouble(-1e10), Var::fromDouble(1e10), false},
        {"one bit", 1, false, false, 0x80, raw(0, Var::UInt8), raw(0x80, Var::UInt8), true},
        {"two bits", 1, false, false, 0x81, raw(0, Var::UInt8), raw(0x81, Var::UInt8), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::Parameter p(nullptr, L"p", EcuDataRef{0, c.size, 0});
        p.setSigned(c.isSigned);
        p.setFloatingPointRaw(c.floating);
        p.setMask(c.mask);
        const Var lo = p.getRawMinimum(), hi = p.getRawMaximum();
        EXPECT_EQ(lo.type, c.minimum.type);
        EXPECT_EQ(lo.payload, c.minimum.payload);
        EXPECT_EQ(hi.type, c.maximum.type);
        EXPECT_EQ(hi.payload, c.maximum.payload);
        EXPECT_EQ(p.isBit(), c.bit);
    }
    EXPECT_NEAR(Var(0xD01502F9u, Var::Float).toDouble(), -1e10, 1e3);
}

TEST(EcuObject, StepsStayWithinMaskAndType)
{
    struct Case
    {
        const char* name;
        std::uint32_t size;
        bool isSigned;
        std::uint64_t mask;
        Var value;
        std::int32_t steps;
        std::uint64_t expected;
    } cases[] = {
        {"masked top stays", 2, false, 0x00F0, raw(0x00F0, Var::UInt16), 1, 0x00F0},
        {"masked step down", 2, false, 0x00F0, raw(0x0020, Var::UInt16), -1, 0x0010},
        {"masked bottom", 2, false, 0x00F0, raw(0x0010, Var::UInt16), -1, 0},
        {"masked two steps up", 2, false, 0x00F0, raw(0x0010, Var::UInt16), 2, 0x0030},
        {"plain saturates at the top", 1, false, 0, raw(250, Var::UInt8), 10, 255},
        {"plain saturates at the bottom", 1, false, 0, raw(5, Var::UInt8), -10, 0},
        {"signed plain", 2, true, 0, raw(std::uint64_t(-32760), Var::Int16), -20, std::uint64_t(-32768)},
        {"bit up gives the mask", 1, false, 0x04, raw(0, Var::UInt8), 1, 0x04},
        {"bit down gives zero", 1, false, 0x04, raw(4, Var::UInt8), -1, 0},
        {"zero steps", 1, false, 0, raw(77, Var::UInt8), 0, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::Parameter p(nullptr, L"p", EcuDataRef{0, c.size, 0});
        p.setSigned(c.isSigned);
        p.setMask(c.mask);
        EXPECT_EQ(p.stepRaw(c.value, c.steps, Axes::empty()).payload, c.expected);
    }
}

TEST(EcuObject, ElementAddressesLayoutsAndByteSizes)
{
    Calibrated cal(0x100, 0x400);
    auto owned = std::make_unique<orvocom::test::GridMap>(nullptr, L"m", EcuDataRef{0x100, 2, 0});
    owned->setShape({3, 4});
    orvocom::test::GridMap* map = cal.add(std::move(owned));
    EXPECT_EQ(map->getElementCount(), 12);
    EXPECT_EQ(map->getComCode(Axes{1, 2}).address, 0x10Cu);
    map->setIndexMode(0);
    EXPECT_EQ(map->getComCode(Axes{1, 2}).address, 0x10Eu);
    map->setIndexMode(1);
    EXPECT_FALSE(map->getComCode(Axes{3, 0}).hasAddress()); // beyond the axis: no element

    // Laid out for the largest point counts.
    map->setStaticLayout(true);
    map->axes[0]->setMaxPointCount(3);
    map->axes[1]->setMaxPointCount(8);
    EXPECT_EQ(map->getComCode(Axes{1, 2}).address, 0x100u + 10 * 2);
    // More points than the static layout holds: limited to its last element.
    map->setStaticLayout(false);
    map->axes[1]->points.resize(12);
    EXPECT_EQ(map->getComCode(Axes{2, 11}).address, 0x100u + 23 * 2);
    map->axes[1]->points.resize(4);

    Axes at;
    map->addressToAxes(0x10C, at);
    EXPECT_EQ(at, (Axes{1, 2}));
    map->addressToAxes(0x0FF, at);
    EXPECT_EQ(at, Axes());
    EXPECT_THROW(map->getComCode(Axes{1}), orvo::Exception);

    map->setElementPadding(2);
    EXPECT_EQ(map->getByteSize(), 12u * 4 - 2);
    map->axes[0]->points.clear();
    EXPECT_EQ(map->getByteSize(), 2u + 2);

    // Reading and writing an element goes to its own bytes.
    map->setElementPadding(0);
    map->setShape({3, 4});
    cal.poke(0x10C, {0xBE, 0xEF});
    EXPECT_EQ(map->readRaw(Axes{1, 2}, nullptr, nullptr).payload, 0xBEEFu);
    EXPECT_TRUE(map->writeRaw(Var(0x1234, Var::UInt16), Axes{2, 3}, 2, nullptr));
    EXPECT_EQ(cal.peek(0x116, 2), (std::vector<std::uint8_t>{0x12, 0x34}));
}

TEST(EcuObject, ReadsWithoutCalibrationAndNormalisation)
{
    orvocom::Parameter p(nullptr, L"p", EcuDataRef{0x10, 1, 0});
    std::int32_t status = 0;
    EXPECT_EQ(p.readRaw(Axes::empty(), &status, nullptr).type, Var::Undefined);
    EXPECT_EQ(status, 7);
    EXPECT_FALSE(p.writeRaw(Var(1, Var::UInt8)));
    EXPECT_EQ(p.readLoadedRaw(Axes::empty()).type, Var::Undefined);

    EXPECT_EQ(p.normalizeRaw(Var::fromDouble(300.0)).payload, 255u);
    EXPECT_EQ(p.normalizeRaw(Var::fromInt32(-5)).payload, 0u);
    EXPECT_EQ(p.normalizeRaw(Var()).type, Var::Undefined);
    const orvocom::EcuRegister r(nullptr, L"r", EcuDataRef{0x10, 2, 0});
    EXPECT_EQ(r.rawToText(Var(0xAB, Var::UInt16), Axes::empty(), -1), L"00AB");
}

TEST(EcuObject, OverlapSharedBitsAndTouchedRanges)
{
    Calibrated cal;
    auto make = [&](std::uint32_t address, std::uint32_t size, std::uint64_t mask, std::uint16_t extension = 0) {
        auto* p = cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"p", EcuDataRef{address, size, extension}));
        p->setMask(mask);
        return p;
    };
    auto* low = make(0x1000, 1, 0x0F);
    auto* high = make(0x1000, 1, 0xF0);
    auto* whole = make(0x1000, 1, 0);
    auto* elsewhere = make(0x1000, 1, 0, 1);
    cal.bind();
    EXPECT_TRUE(low->overlaps(*high));
    EXPECT_FALSE(low->sharesMemoryWith(*high));
    EXPECT_TRUE(whole->sharesMemoryWith(*high));
    EXPECT_FALSE(whole->overlaps(*elsewhere));
    EXPECT_FALSE(whole->overlaps(*whole));

    auto* word = make(0x1010, 2, 0x00FF); // big-endian: the value's low byte is the second
    cal.bind();
    EXPECT_TRUE(word->touchesRange(EcuDataRef{0x1011, 1, 0}));
    EXPECT_FALSE(word->touchesRange(EcuDataRef{0x1010, 1, 0}));

    const auto& others = whole->getOverlappingObjects();
    EXPECT_EQ(others.size(), 2u);
    EXPECT_EQ(std::count(others.begin(), others.end(), whole), 0);
}

TEST(EcuObject, ProfileFilters)
{
    orvocom::Parameter none(nullptr, L"none"), some(nullptr, L"some");
    some.setProfiles({2, 5});
    struct Case
    {
        std::vector<std::int32_t> filter;
        bool none;
        bool some;
    } cases[] = {
        {{}, true, true}, {{-3}, false, false}, {{-1}, true, false}, {{-1, 5}, true, true}, {{-2}, true, true},
        {{3}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.filter));
        EXPECT_EQ(none.matchesProfileFilter(c.filter), c.none);
        EXPECT_EQ(some.matchesProfileFilter(c.filter), c.some);
    }
}

TEST(EcuObject, DefaultValuesAreTestedAndWrittenPerElement)
{
    Calibrated cal;
    auto owned = std::make_unique<orvocom::test::GridMap>(nullptr, L"m", EcuDataRef{0x1000, 2, 0});
    owned->setShape({3});
    auto* map = cal.add(std::move(owned));

    // One element's bytes: written to the first element; every element is compared with them.
    map->setDefaultValues({0x12, 0x34});
    map->writeDefault();
    EXPECT_EQ(cal.peek(0x1000, 6), (std::vector<std::uint8_t>{0x12, 0x34, 0, 0, 0, 0}));
    EXPECT_TRUE(map->isAtDefault());
    EXPECT_FALSE(map->isDefaultValue());
    cal.poke(0x1002, {0x12, 0x34, 0x12, 0x34});
    EXPECT_TRUE(map->isDefaultValue());

    // Masked: six bytes are three elements, each written at its own address under the mask.
    cal.poke(0x1000, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    map->setMask(0x000F);
    cal.bind();
    map->setDefaultValues({0, 1, 0, 2, 0, 3});
    map->writeDefault();
    EXPECT_EQ(cal.peek(0x1000, 6), (std::vector<std::uint8_t>{0xFF, 0xF1, 0xFF, 0xF2, 0xFF, 0xF3}));
    EXPECT_TRUE(map->isAtDefault());

    // Fewer bytes than an element: nothing to compare, so at the default.
    map->setDefaultValues({0x01});
    EXPECT_TRUE(map->isAtDefault());
    const orvocom::DefaultValueRef shortRef(*map, map->defaultValues());
    EXPECT_EQ(shortRef.elementBytes(0).length(), 1);
}

TEST(EcuObject, RecordRoundTripsAndOlderVersionsDropWhatTheyCannotHold)
{
    orvocom::Parameter source(nullptr, L"boost", EcuDataRef{0x1234, 2, 3});
    source.setSigned(true);
    source.setReadOnly(true);
    source.setHidden(true);
    source.setDiscrete(true);
    source.setBitShift(-2);
    source.setEndianMode(1);
    source.setElementPadding(4);
    source.setProfiles({1, 4});
    source.setDefaultValues({9, 8});
    source.setValidRange(Var::fromInt32(-10), Var::fromInt32(10));
    source.setAttribute(L"_v", L"sym");
    source.addCategory(2);

    orvocom::KivArchive ar;
    ar.startMemoryWrite();
    source.orvocom::EcuObject::serialize(ar);
    EXPECT_TRUE(ar.warnings().empty());
    orvocom::KivArchive in;
    in.startMemoryRead(ar.content());
    orvocom::Parameter back(nullptr);
    back.orvocom::EcuObject::serialize(in);
    EXPECT_EQ(back.getName(), L"boost");
    EXPECT_EQ(back.dataRef(), source.dataRef());
    EXPECT_EQ(back.flags(), source.flags());
    EXPECT_EQ(back.bitShift(), -2);
    EXPECT_EQ(back.ownEndianMode(), 1);
    EXPECT_EQ(back.getElementPadding(), 4);
    EXPECT_EQ(back.profiles(), source.profiles());
    EXPECT_EQ(back.defaultValues(), source.defaultValues());
    EXPECT_EQ(back.getAttribute(L"_v"), L"sym");
    EXPECT_EQ(back.categories(), source.categories());
    EXPECT_EQ(back.getRawType(), Var::Int16);
    EXPECT_EQ(in.remaining(), 0u);

    // V3.31 cannot hold the extension, the discrete flag or the layout fields.
    orvocom::KivArchive old;
    old.startMemoryWrite(32);
    source.orvocom::EcuObject::serialize(old);
    EXPECT_EQ(old.warnings().size(), 2u);
}

} // namespace
