#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using orvocom::EcuDataRef;
using orvocom::KivArchive;
using orvocom::Parameter;
using orvocom::Var;

Var dbl(double v) { return Var::fromDouble(v); }

template <class T>
std::vector<std::uint8_t> written(T& object, std::int32_t version)
{
    KivArchive out;
    out.startMemoryWrite(version);
    object.serialize(out);
    return out.content();
}

template <class T>
void readBack(T& object, const std::vector<std::uint8_t>& bytes, std::int32_t version)
{
    KivArchive in;
    in.startMemoryRead(bytes, version);
    object.serialize(in);
    EXPECT_EQ(in.remaining(), 0u);
}

// A channel with every field of the scaled-object record away from its default.
void fill(Parameter& p)
{
    p.KivItem::setName(L"engine speed");
    p.setDataRef(EcuDataRef{0x1234, 2, 0});
    p.setUnits(orvo::units::UnitID(L"rpm", L"speed"));
    p.setMultiplier(dbl(0.5));
    p.setOffset(dbl(-10.0));
    p.setReadOnly(true);
    p.setSigned(true);
    p.setMask(0x0FF0);
    p.setFractional(true);
    p.setDisplayFormat(2);
    p.setReciprocal(true);
    p.setFormatText(L"#.##");
    p.setProfiles({1, 3});
    p.setIgnoreInConversion(true);
    p.setOldNames({L"rpm"});
    p.setAttribute(L"_v", L"nEng");
    p.setDefaultValues({1, 2});
    p.setValidRange(Var::fromInt32(-5), Var::fromInt32(7000));
    p.addCategory(2);
    p.setDescription(L"crank speed");
    p.setHidden(true);
    p.setDynamicNameOption(4);
    p.setElementPadding(2);
    p.setDiscrete(true);
    p.setIdentifier(L"N_ENG");
}

TEST(KivRecords, ScaledObjectFieldsArriveFromTheirFirstVersion)
{
    Parameter source(nullptr, L"x", EcuDataRef{});
    fill(source);
    struct Case { std::int32_t version; std::size_t size; };
    // The sizes pin the padded form of the oldest record versions and the growth after them.
    const Case cases[] = {{14, 127}, {16, 127}, {17, 0}, {18, 0}, {22, 0}, {23, 0}, {24, 0},
                          {28, 0},  {29, 0},   {31, 0}, {33, 0}, {35, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::int32_t v = c.version;
        const std::vector<std::uint8_t> bytes = written(source, v);
        if (c.size != 0)
            EXPECT_EQ(bytes.size(), c.size);
        Parameter back;
        readBack(back, bytes, v);
        EXPECT_EQ(back.getName(), L"engine speed");
        EXPECT_EQ(back.dataRef().address, 0x1234u);
        EXPECT_EQ(back.isReadOnly(), true);
        EXPECT_EQ(back.isSigned(), true);
        EXPECT_EQ(back.bitMask(), 0x0FF0u);
        EXPECT_EQ(back.getDisplayFormat(), 2);
        EXPECT_TRUE(back.isReciprocal());
        EXPECT_EQ(back.formatText(), L"#.##");
        EXPECT_DOUBLE_EQ(back.getMultiplier().toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(back.getOffset().toDouble(), -10.0);
        EXPECT_EQ(back.ownUnits().unit, L"rpm");
        EXPECT_EQ(back.ownUnits().quantity, v >= 25 ? L"speed" : L"");
        EXPECT_EQ(back.profiles().size(), v >= 17 ? 2u : 0u);
        EXPECT_EQ(back.isIgnoredInCompareAndConvert(), v >= 18);
        EXPECT_EQ(back.oldNames().size(), v >= 18 ? 1u : 0u);
        EXPECT_EQ(back.getAttribute(L"_v"), v >= 24 ? L"nEng" : L"");
        EXPECT_EQ(back.hasAttribute(L"_v"), v >= 22);
        EXPECT_EQ(back.defaultValues().size(), v >= 22 ? 2u : 0u);
        EXPECT_EQ(back.hasValidMaximum(), v >= 22);
        EXPECT_EQ(back.categories().size(), v >= 23 ? 1u : 0u);
        EXPECT_EQ(back.description(), v >= 24 ? L"crank speed" : L"");
        EXPECT_EQ(back.isHidden(), v >= 28);
        EXPECT_EQ(back.dynamicNameOption(), v >= 29 ? 4 : -1);
        EXPECT_EQ(back.getElementPadding(), v >= 33 ? 2 : 0);
        EXPECT_EQ((back.flags() & Parameter::DiscreteFlag) != 0, v >= 33);
        EXPECT_EQ(back.identifier(), v >= 35 ? L"N_ENG" : L"");
        // Reading completes the stored limits from the scaling (they differ from the
        // source's); from then on a record read back writes the same bytes.
        const std::vector<std::uint8_t> again = written(back, v);
        Parameter third;
        readBack(third, again, v);
        EXPECT_EQ(written(third, v), again);
    }
}

TEST(KivRecords, OlderScalingsAndLimitsTakeTheirNearestForm)
{
    Parameter source(nullptr, L"afr", EcuDataRef{0x10, 2, 0});
    source.setMultiplier(dbl(3.0));
    source.setDenominator(Var::fromInt32(4));
    source.setMask(0);
    {
        Parameter back;
        readBack(back, written(source, 30), 30);
        EXPECT_DOUBLE_EQ(back.getMultiplier().toDouble(), 0.75);
        EXPECT_TRUE(back.denominator().isUndefined());
        EXPECT_FALSE(back.hasMask());
        EXPECT_EQ(back.effectiveMask(), ~std::uint64_t(0));
    }
    {
        Parameter back;
        readBack(back, written(source, 31), 31);
        EXPECT_DOUBLE_EQ(back.getMultiplier().toDouble(), 3.0);
        EXPECT_EQ(back.denominator().toInt(), 4);
    }

    // A valid maximum of 0 is undefined only in V3.21 files.
    source.setValidRange(Var::fromInt32(-1), Var::fromInt32(0));
    for (std::int32_t v : {22, 23}) {
        SCOPED_TRACE(v);
        Parameter back;
        readBack(back, written(source, v), v);
        EXPECT_EQ(back.hasValidMaximum(), v != 22);
        EXPECT_TRUE(back.hasValidMinimum());
    }

    // A mask with higher bits cannot be held by the 32-bit field.
    source.setMask(0x1'0000'00FFull);
    KivArchive out;
    out.startMemoryWrite(30);
    source.serialize(out);
    // The save warnings name the object and the field the version loses.
    const std::vector<orvo::String> expected = {
        L"afr: Scalar denominator cannot be stored in Kiv file versions < 3.30.  Scalar will be converted to a floating "
        L"point number.",
        L"bitmask value is to large to be stored in archive"};
    EXPECT_EQ(out.warnings(), expected);
}

TEST(KivRecords, KindsEndWithTheConversionTableAfterTheirOwnFields)
{
    const std::int32_t raws[] = {0, 1000, 500};
    const float reals[] = {0.0f, 100.0f, 40.0f};
    const orvocom::FunctionTable table(1, raws, reals);

    orvocom::Map map(nullptr, L"fuel", EcuDataRef{0x2000, 1, 0});
    map.setFunctionTable(&table);
    orvocom::Table tab(nullptr, L"curve", EcuDataRef{0x3000, 2, 0});
    tab.setFunctionTable(&table);
    orvocom::DataStream stream;
    stream.KivItem::setName(L"stream");
    stream.setEntryCount(12);
    stream.setFunctionTable(&table);
    orvocom::Option option(nullptr, L"mode", EcuDataRef{0x4000, 1, 0});
    option.setFunctionTable(&table);

    for (std::int32_t v : {14, 24, 35}) {
        SCOPED_TRACE(v);
        orvocom::Map m;
        readBack(m, written(map, v), v);
        orvocom::Table t;
        readBack(t, written(tab, v), v);
        orvocom::DataStream d;
        readBack(d, written(stream, v), v);
        EXPECT_EQ(d.entryCount(), 12);
        orvocom::Option o;
        readBack(o, written(option, v), v);
        for (const orvocom::ComType* c : {static_cast<const orvocom::ComType*>(&m), static_cast<const orvocom::ComType*>(&t),
                                          static_cast<const orvocom::ComType*>(&d), static_cast<const orvocom::ComType*>(&o)}) {
            ASSERT_NE(c->getFunctionTable(), nullptr);
            EXPECT_EQ(c->getFunctionTable()->entries.size(), 1u);
        }
    }

    // The table is the last thing in the record: the kind's own fields come before it.
    const std::vector<std::uint8_t> bytes = written(stream, 35);
    orvocom::DataStream plain;
    plain.KivItem::setName(L"stream");
    plain.setEntryCount(12);
    const std::vector<std::uint8_t> head = written(plain, 35);
    KivArchive arrays;
    arrays.startMemoryWrite(35);
    table.writeArrays(arrays);
    ASSERT_EQ(bytes.size(), head.size() + arrays.content().size());
    EXPECT_TRUE(std::equal(arrays.content().begin(), arrays.content().end(), bytes.end() - arrays.content().size()));
    EXPECT_EQ(bytes.size(), head.size() + 2 + 3 * 4 + 3 * 4);

    // Cut anywhere, a record is an archive error.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        KivArchive in;
        in.startMemoryRead(std::span(bytes.data(), cut), 35);
        orvocom::DataStream partial;
        EXPECT_THROW(partial.serialize(in), orvo::ArchiveException) << cut;
    }
}

TEST(KivRecords, EnumerationsInTheirOldAndNamedFormsAndRanges)
{
    orvocom::Enumeration source(nullptr, L"state");
    source.addItem(L"off", Var::fromInt32(0));
    source.addItem(L"low", Var::fromInt32(1), Var::fromInt32(10));
    source.setInvalidText(L"?");
    struct Case { std::int32_t version; bool named; bool ranges; std::size_t warnings; };
    const Case cases[] = {{18, false, false, 0}, {19, true, false, 2}, {33, true, true, 0}, {34, true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        KivArchive out;
        out.startMemoryWrite(c.version);
        source.serialize(out);
        EXPECT_EQ(out.warnings().size(), c.warnings);
        orvocom::Enumeration back;
        readBack(back, out.content(), c.version);
        EXPECT_EQ(back.getName(), c.named ? L"state" : L"");
        ASSERT_EQ(back.getItemCount(), 2);
        EXPECT_EQ(back.getItem(1).text, L"low");
        EXPECT_EQ(back.getItem(1).value.toInt(), 1);
        EXPECT_EQ(back.getItem(1).value.type, std::uint32_t(c.named ? Var::Int32 : Var::Int16));
        EXPECT_EQ(back.getItem(1).upperValue.isUndefined(), !c.ranges);
        EXPECT_EQ(back.invalidText(), c.ranges ? L"?" : L"-"); // the built-in text otherwise
    }
    // A negative text length in the old form.
    const std::vector<std::uint8_t> bad = {1, 0, 5, 0, 0xFF, 0xFF};
    KivArchive in;
    in.startMemoryRead(bad, 18);
    orvocom::Enumeration e;
    try {
        e.serialize(in);
        ADD_FAILURE();
    } catch (const orvo::Exception& ex) {
        EXPECT_STREQ(ex.what(), "Enumeration: Invalid length value");
    }
}

} // namespace
