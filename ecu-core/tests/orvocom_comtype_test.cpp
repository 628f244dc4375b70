#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_formater.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_rationalfunction.h"
#include "orvocom/orvocom_userscalar.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_definition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

namespace {

using orvocom::Axes;
using orvocom::EcuDataRef;
using orvocom::Parameter;
using orvocom::Var;
using orvocom::test::Calibrated;

Var dbl(double v) { return Var::fromDouble(v); }

struct Scaling
{
    Scaling(std::uint32_t size = 2, bool isSigned = false, Var multiplier = dbl(1.0), Var offset = dbl(0.0),
            Var denominator = Var(), bool reciprocal = false, bool fractional = true, std::uint64_t mask = 0)
        : size(size), isSigned(isSigned), multiplier(multiplier), offset(offset), denominator(denominator),
          reciprocal(reciprocal), fractional(fractional), mask(mask)
    {
    }
    std::uint32_t size;
    bool isSigned;
    Var multiplier;
    Var offset;
    Var denominator;
    bool reciprocal;
    bool fractional;
    std::uint64_t mask;
};

void apply(Parameter& p, const Scaling& s)
{
    p.setDataRef(EcuDataRef{0x1000, s.size, 0});
    p.setSigned(s.isSigned);
    p.setMultiplier(s.multiplier);
    p.setOffset(s.offset);
    p.setDenominator(s.denominator);
    p.setReciprocal(s.reciprocal);
    p.setFractional(s.fractional);
    p.setMask(s.mask);
}

void expectVar(const Var& expected, const Var& actual)
{
    EXPECT_EQ(Var::typeName(expected.type), std::string(Var::typeName(actual.type)));
    if (expected.isFloating())
        EXPECT_DOUBLE_EQ(expected.toDouble(), actual.toDouble());
    else
        EXPECT_EQ(expected.payload, actual.payload);
}

TEST(ComType, RawToRealThroughEachScaling)
{
    struct Case
    {
        const char* name;
        Scaling scaling;
        Var raw;
        Var real;
    } cases[] = {
        {"unity keeps the raw type", {}, Var(1234, Var::UInt16), Var(1234, Var::UInt16)},
        {"an offset makes it a double", {2, false, dbl(1.0), dbl(0.5)}, Var(12, Var::UInt16), dbl(12.5)},
        {"whole numbers round half up", {2, false, dbl(1.0), dbl(0.5), {}, false, false}, Var(12, Var::UInt16),
         dbl(13.0)},
        {"and negative halves down", {2, true, dbl(0.5), dbl(0.0), {}, false, false},
         Var(std::uint64_t(-25), Var::Int16), dbl(-13.0)},
        {"integer denominator", {2, false, dbl(1.0), dbl(0.0), Var::fromInt32(4)}, Var(10, Var::UInt16),
         Var(2, Var::UInt16)},
        {"linear", {2, false, dbl(0.1), dbl(-40.0)}, Var(1000, Var::UInt16), dbl(60.0)},
        {"linear with denominator", {2, false, dbl(3.0), dbl(1.0), Var::fromInt32(2)}, Var(10, Var::UInt16), dbl(16.0)},
        {"reciprocal", {2, false, dbl(100.0), dbl(0.0), {}, true}, Var(4, Var::UInt16), dbl(25.0)},
        {"reciprocal of zero", {2, false, dbl(100.0), dbl(0.0), {}, true}, Var(0, Var::UInt16), Var()},
        {"typed integer scaling", {1, false, Var::fromInt32(2), Var::fromInt32(1)}, Var(100, Var::UInt8),
         Var(201, Var::UInt8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated cal;
        Parameter* p = cal.add(std::make_unique<Parameter>());
        apply(*p, c.scaling);
        expectVar(c.real, p->rawToReal(c.raw, Axes::empty()));
        // Unbound: the general steps give the same.
        expectVar(c.real, p->generalRawToReal(c.raw.converted(p->getRawType()), Axes::empty(), nullptr));
    }
}

TEST(ComType, RealToRawSaturatesRoundsAndMasks)
{
    struct Case
    {
        const char* name;
        Scaling scaling;
        Var real;
        Var raw;
    } cases[] = {
        {"negative into unsigned", {1}, dbl(-5.0), Var(0, Var::UInt8)},
        {"beyond unsigned", {1}, dbl(300.0), Var(255, Var::UInt8)},
        {"beyond signed", {2, true}, dbl(1e30), Var(32767, Var::Int16)},
        {"below signed", {2, true}, dbl(-1e30), Var(std::uint64_t(-32768), Var::Int16)},
        {"rounded", {2}, dbl(12.5), Var(13, Var::UInt16)},
        {"linear", {2, false, dbl(0.1), dbl(-40.0)}, dbl(60.0), Var(1000, Var::UInt16)},
        {"reciprocal", {2, false, dbl(100.0), dbl(0.0), {}, true}, dbl(25.0), Var(4, Var::UInt16)},
        {"reciprocal of zero", {2, false, dbl(100.0), dbl(0.0), {}, true}, dbl(0.0), Var()},
        {"denominator", {2, false, dbl(1.0), dbl(0.0), Var::fromInt32(4)}, Var(3, Var::UInt16), Var(12, Var::UInt16)},
        {"masked", {2, false, dbl(1.0), dbl(0.0), {}, false, true, 0x0FF0}, dbl(0xFFFF), Var(0x0FF0, Var::UInt16)},
        {"signed under a mask", {2, true, dbl(1.0), dbl(0.0), {}, false, true, 0x00FF}, dbl(-1), Var(~0ull, Var::Int16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated cal;
        Parameter* p = cal.add(std::make_unique<Parameter>());
        apply(*p, c.scaling);
        cal.bind();
        expectVar(c.raw, p->realToRaw(c.real, Axes::empty()));
        expectVar(c.raw, p->generalRealToRaw(c.real, Axes::empty(), nullptr));
    }
}

// The routines picked for the bound calibration agree with the general steps value for value.
TEST(ComType, CachedRoutinesGiveExactlyTheGeneralResults)
{
    const Scaling scalings[] = {
        {},
        {2, true, dbl(0.25), dbl(-40.0)},
        {4, false, dbl(1.0), dbl(0.0), Var::fromInt32(3)},
        {2, true, dbl(-2.0), dbl(7.0), Var::fromInt32(-4), false, false},
        {1, false, dbl(50.0), dbl(1.0), {}, true},
        {2, false, dbl(1.0), dbl(0.0), {}, false, false, 0x0FF0},
        {8, true, Var::fromInt32(3), Var::fromInt32(-5)},
    };
    std::mt19937 random(7);
    for (std::size_t k = 0; k < std::size(scalings); ++k) {
        SCOPED_TRACE(k);
        Calibrated cal;
        Parameter* p = cal.add(std::make_unique<Parameter>());
        apply(*p, scalings[k]);
        cal.bind();
        const std::uint32_t type = p->getRawType();
        for (int i = 0; i < 500; ++i) {
            const Var raw = Var(random(), type).converted(type);
            const Var real = p->rawToReal(raw, Axes::empty());
            EXPECT_TRUE(p->hasCachedRoutines());
            const Var general = p->generalRawToReal(raw, Axes::empty(), nullptr);
            ASSERT_EQ(real.type, general.type);
            ASSERT_TRUE(real.payload == general.payload || (real.isNaN() && general.isNaN()));
            const Var back = p->realToRaw(real, Axes::empty());
            const Var generalBack = p->generalRealToRaw(real, Axes::empty(), nullptr);
            ASSERT_EQ(back.type, generalBack.type);
            ASSERT_EQ(back.payload, generalBack.payload);
        }
    }
    // A change of the definition's set-up forgets them.
    Calibrated cal;
    Parameter* p = cal.add(std::make_unique<Parameter>());
    p->rawToReal(Var(1, Var::UInt16), Axes::empty());
    EXPECT_TRUE(p->hasCachedRoutines());
    cal.kiv->notifyKivChanged();
    p->setMultiplier(dbl(2.0));
    EXPECT_FALSE(p->hasCachedRoutines());
    expectVar(dbl(2.0), p->rawToReal(Var(1, Var::UInt16), Axes::empty()));
}

TEST(ComType, TextsOfBitsFormatsAndNumbers)
{
    struct Case
    {
        const char* name;
        Scaling scaling;
        std::int16_t displayFormat;
        Var raw;
        const wchar_t* text;
    } cases[] = {
        {"bit on", {1, false, dbl(1.0), dbl(0.0), {}, false, false, 0x04}, 0, Var(4, Var::UInt8), L"ON"},
        {"bit off", {1, false, dbl(1.0), dbl(0.0), {}, false, false, 0x04}, 0, Var(0, Var::UInt8), L"OFF"},
        {"bit with a negative multiplier", {1, false, dbl(-1.0), dbl(0.0), {}, false, false, 0x04}, 0,
         Var(4, Var::UInt8), L"OFF"},
        {"hexadecimal", {2, false, dbl(1.0), dbl(0.0), {}, false, false}, 1, Var(10, Var::UInt16), L"0x000A"},
        {"binary", {2, false, dbl(1.0), dbl(0.0), {}, false, false}, 2, Var(10, Var::UInt16), L"0b0000000000001010"},
        {"unknown format", {2, false, dbl(1.0), dbl(0.0), {}, false, false}, 5, Var(10, Var::UInt16), L"Error"},
        {"signed decimal", {2, true, dbl(1.0), dbl(0.0), {}, false, false}, 0, Var(std::uint64_t(-3), Var::Int16),
         L"-3"},
        {"rounded decimal", {2, false, dbl(0.5), dbl(0.0), {}, false, false}, 0, Var(5, Var::UInt16), L"3"},
        // The precision comes from the step and the magnitude of the range.
        {"fractional", {1, false, dbl(0.25), dbl(0.0)}, 0, Var(6, Var::UInt8), L"1.5"},
        {"fractional over a wide range", {2, false, dbl(0.25), dbl(0.0)}, 0, Var(6, Var::UInt16), L"2"},
        {"reciprocal of zero", {2, false, dbl(100.0), dbl(0.0), {}, true}, 0, Var(0, Var::UInt16), L"Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated cal;
        Parameter* p = cal.add(std::make_unique<Parameter>());
        apply(*p, c.scaling);
        p->setDisplayFormat(c.displayFormat);
        cal.bind();
        EXPECT_EQ(p->rawToText(c.raw, Axes::empty(), -1), c.text);
    }
}

TEST(ComType, TextInputOfBitsRadixLiteralsAndNumbers)
{
    Calibrated cal;
    Parameter* bit = cal.add(std::make_unique<Parameter>());
    apply(*bit, {1, false, dbl(1.0), dbl(0.0), {}, false, false, 0x04});
    cal.bind();
    for (const wchar_t* off : {L"no", L"Off", L"N", L"nope", L"0", L"01"}) {
        SCOPED_TRACE(orvo::String(off).ToStdString());
        EXPECT_EQ(bit->textToRaw(off, Axes::empty(), nullptr).payload, 0u);
    }
    for (const wchar_t* on : {L"yes", L"false", L"1", L"on"}) {
        SCOPED_TRACE(orvo::String(on).ToStdString());
        EXPECT_EQ(bit->textToRaw(on, Axes::empty(), nullptr).payload, 4u);
    }
    bool ok = true;
    EXPECT_EQ(bit->textToRaw(L"", Axes::empty(), &ok).type, Var::Undefined);
    EXPECT_FALSE(ok);

    Parameter* scaled = cal.add(std::make_unique<Parameter>());
    apply(*scaled, {2, false, dbl(2.0), dbl(0.0), {}, false, false});
    cal.bind();
    EXPECT_EQ(scaled->textToRaw(L"0x10", Axes::empty(), &ok).payload, 16u); // raw, not scaled
    EXPECT_TRUE(ok);
    scaled->setDisplayFormat(1);
    EXPECT_EQ(scaled->textToRaw(L"0x10", Axes::empty(), &ok).payload, 8u); // the real value 16
    scaled->setDisplayFormat(0);
    EXPECT_EQ(scaled->textToRaw(L"21", Axes::empty(), &ok).payload, 11u);
    EXPECT_EQ(scaled->textToRaw(L"abc", Axes::empty(), &ok).type, Var::Undefined);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(scaled->writeText(L"40"));
    EXPECT_EQ(scaled->readRaw().payload, 20u);
    EXPECT_EQ(scaled->readText(), L"40");
    EXPECT_FALSE(scaled->writeText(L"forty"));
}

TEST(ComType, ResolutionDecimalsAndDisplayDecimals)
{
    struct Case
    {
        double resolution;
        std::int32_t decimals;
    } cases[] = {{0.05, 2}, {0.125, 2}, {0.1, 1}, {2.5, 1}, {12, 0}, {0.001, 3}, {-0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        EXPECT_EQ(orvocom::ComType::resolutionDecimals(c.resolution), c.decimals);
    }
    struct Step
    {
        double step;
        std::int32_t decimals;
    } steps[] = {{0.25, 1}, {0.07, 1}, {0.01, 2}, {1.5, 1}, {2, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(orvocom::MetaObject::decimalsFor(s.step), s.decimals);
    }

    Calibrated cal;
    Parameter* fine = cal.add(std::make_unique<Parameter>());
    apply(*fine, {2, false, dbl(0.001), dbl(0.0)});
    EXPECT_EQ(fine->getDecimalPlaces(), 3);
    Parameter* whole = cal.add(std::make_unique<Parameter>());
    apply(*whole, {2, false, dbl(0.001), dbl(0.0), {}, false, false});
    EXPECT_EQ(whole->getDecimalPlaces(), 0);
    Parameter* formatted = cal.add(std::make_unique<Parameter>());
    apply(*formatted, {2, false, dbl(0.001), dbl(0.0)});
    formatted->setFormatText(L"#.##");
    EXPECT_EQ(formatted->getDecimalPlaces(), 2);
    EXPECT_EQ(formatted->rawToText(Var(3142, Var::UInt16), Axes::empty(), -1), L"3.14");
    EXPECT_EQ(fine->rawToText(Var(1500, Var::UInt16), Axes::empty(), -1), L"1.500");
    EXPECT_EQ(fine->rawToText(Var(1500, Var::UInt16), Axes::empty(), 1), L"1.5");
}

TEST(ComType, StepsAndResolutionInDisplaySteps)
{
    Calibrated cal;
    Parameter* p = cal.add(std::make_unique<Parameter>());
    apply(*p, {1, false, dbl(0.3), dbl(0.0), {}, false, false});
    cal.bind();
    // Raw 1 shows 0 like raw 0; stepping walks on until the shown value changes.
    expectVar(dbl(1.0), p->stepReal(dbl(0.0), 1, Axes::empty()));
    expectVar(dbl(2.0), p->stepReal(dbl(0.0), 2, Axes::empty()));
    expectVar(dbl(0.0), p->stepReal(dbl(0.0), 0, Axes::empty()));
    Var top;
    p->getRealLimits(nullptr, &top, Axes::empty(), false);
    expectVar(top, p->stepReal(top, 5, Axes::empty()));

    Parameter* fine = cal.add(std::make_unique<Parameter>());
    apply(*fine, {2, false, dbl(0.25), dbl(0.0)});
    cal.bind();
    expectVar(dbl(1.25), fine->stepReal(dbl(1.0), 1, Axes::empty()));
    expectVar(dbl(0.25), fine->getResolution(Var(4, Var::UInt16), Axes::empty()));
    expectVar(dbl(0.25), fine->getResolution(Var(0, Var::UInt16), Axes::empty()));
}

TEST(ComType, RealLimitsOfEachScalingAndTheStoredOnes)
{
    struct Case
    {
        const char* name;
        Scaling scaling;
        bool floating;
        double minimum;
        double maximum;
    } cases[] = {
        {"increasing", {1, false, dbl(2.0), dbl(1.0)}, false, 1.0, 511.0},
        {"decreasing", {1, false, dbl(-2.0), dbl(0.0)}, false, -510.0, 0.0},
        {"negative denominator turns it round", {1, false, dbl(2.0), dbl(0.0), Var::fromInt32(-1)}, false, -510.0, 0.0},
        {"float ignores the scaling", {4, false, dbl(100.0), dbl(5.0)}, true, -1e10, 1e10},
        {"masked", {2, false, dbl(0.5), dbl(0.0), {}, false, true, 0x00F0}, false, 0.0, 120.0},
        {"reciprocal", {1, false, dbl(100.0), dbl(0.0), {}, true}, false, 100.0 / 255, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrated cal;
        Parameter* p = cal.add(std::make_unique<Parameter>());
        apply(*p, c.scaling);
        p->setFloatingPointRaw(c.floating);
        cal.bind();
        EXPECT_NEAR(p->getRealMinimum().toDouble(), c.minimum, 1e-3);
        EXPECT_NEAR(p->getRealMaximum().toDouble(), c.maximum, 1e-3);
    }

    Calibrated cal;
    Parameter* p = cal.add(std::make_unique<Parameter>());
    apply(*p, {1, false, dbl(1.0), dbl(0.0)});
    p->setStoredMinimum(Var::fromInt32(-4));
    expectVar(Var(0, Var::UInt8), p->storedMinimum()); // below the minimum: the minimum
    p->setStoredMaximum(Var::fromInt32(100));
    p->setStoredMinimum(Var::fromInt32(150)); // raises the maximum with it
    expectVar(Var::fromInt32(150), p->storedMaximum());
    p->setStoredMinimum(Var::fromInt32(300)); // beyond the maximum: nothing changes
    expectVar(Var::fromInt32(150), p->storedMinimum());
    Var lo, hi;
    p->getRealLimits(&lo, &hi, Axes::empty(), true);
    expectVar(Var::fromInt32(150), lo);
    p->getRealLimits(&lo, &hi, Axes::empty(), false);
    expectVar(Var(255, Var::UInt8), p->storedMaximum());

    p->setDefaultViewRange(Var(10, Var::UInt8), Var(20, Var::UInt8));
    p->getDefaultViewRange(&lo, &hi);
    expectVar(Var(10, Var::UInt8), lo);
    expectVar(Var(20, Var::UInt8), hi);
}

TEST(ComType, EnumeratedValuesShowAndParseTheirTexts)
{
    Calibrated cal;
    auto* names = static_cast<orvocom::Enumeration*>(cal.kiv->addItem(std::make_unique<orvocom::Enumeration>(nullptr, L"e")));
    names->addItem(L"Off", Var(0, Var::UInt8));
    names->addItem(L"Closed loop", Var(1, Var::UInt8));
    names->addItem(L"Open loop", Var(2, Var::UInt8));
    auto* mode = cal.add(std::make_unique<orvocom::Option>(nullptr, L"mode", EcuDataRef{0x1000, 1, 0}));
    mode->setUserScalarIndex(0);
    mode->setEnumerationIndex(0);
    EXPECT_EQ(mode->userScalarIndex(), -1);
    cal.bind();
    cal.poke(0x1000, {1});
    EXPECT_EQ(mode->readText(), L"Closed loop");
    EXPECT_EQ(mode->rawToText(Var(7, Var::UInt8), Axes::empty(), -1), L"-");
    bool ok = false;
    EXPECT_EQ(mode->textToRaw(L"Open loop", Axes::empty(), &ok).payload, 2u);
    EXPECT_TRUE(ok);
    mode->textToRaw(L"open loop", Axes::empty(), &ok);
    EXPECT_FALSE(ok);
    expectVar(Var(2, Var::UInt8), mode->stepReal(Var(1, Var::UInt8), 5, Axes::empty()));
    expectVar(Var(0, Var::UInt8), mode->stepReal(Var(1, Var::UInt8), -1, Axes::empty()));
    EXPECT_EQ(mode->getSampleText(-1), L"Closed loop");
    expectVar(Var(2, Var::UInt8), mode->getRealMaximum());
    EXPECT_FALSE(mode->isFractional());
    EXPECT_FALSE(mode->hasNoEnumeration());
    EXPECT_EQ(mode->getDependency(2), names);

    mode->setEnumerationIndex(5); // names an enumeration the definition lacks
    EXPECT_THROW(mode->rawToText(Var(1, Var::UInt8), Axes::empty(), -1), orvo::InternalException);
    EXPECT_THROW(mode->getDependency(3), std::out_of_range);
}

TEST(ComType, PointersNameTheObjectTheyHoldTheAddressOf)
{
    Calibrated cal;
    auto* target = cal.add(std::make_unique<Parameter>(nullptr, L"Boost", EcuDataRef{0x1020, 2, 0}));
    auto owned = std::make_unique<orvocom::test::GridMap>(nullptr, L"Fuel", EcuDataRef{0x1030, 2, 0});
    owned->setShape({4});
    auto* map = cal.add(std::move(owned));
    auto* pointer = cal.add(std::make_unique<Parameter>(nullptr, L"ptr", EcuDataRef{0x1000, 2, 0}));
    pointer->setPointer(true);
    cal.bind();
    EXPECT_EQ(pointer->getRawType(), Var::Comm16);
    EXPECT_EQ(pointer->readText(), L"Empty");
    EXPECT_EQ(pointer->getPointedObject(Axes::empty()), nullptr);

    pointer->setPointedObject(target);
    EXPECT_EQ(cal.peek(0x1000, 2), (std::vector<std::uint8_t>{0x10, 0x20}));
    EXPECT_EQ(pointer->readText(), L"Boost");
    EXPECT_EQ(pointer->getPointedObject(Axes::empty()), target);
    EXPECT_EQ(pointer->getPointerCode().address(), 0x1020u);

    EXPECT_TRUE(pointer->writeRaw(Var(0x1034, Var::Comm16)));
    EXPECT_EQ(pointer->readText(), L"Fuel [2]");
    EXPECT_EQ(pointer->getPointedObject(Axes::empty()), map);
    EXPECT_EQ(pointer->textToRaw(L"boost", Axes::empty(), nullptr).payload, 0x1020u);
    // A register code names no memory.
    EXPECT_TRUE(pointer->writeRaw(Var(0x7F05, Var::Comm16)));
    EXPECT_EQ(pointer->readText(), L"7F05");
}

TEST(ComType, UserScalarsTransformBothWays)
{
    Calibrated cal;
    auto* percent = static_cast<orvocom::UserScalar*>(
        cal.kiv->addItem(std::make_unique<orvocom::UserScalar>(nullptr, L"percent")));
    percent->setFixedScaling(dbl(0.1), dbl(-40.0));
    percent->setFractional(true);
    auto* p = cal.add(std::make_unique<Parameter>(nullptr, L"p", EcuDataRef{0x1000, 2, 0}));
    p->setUserScalarIndex(0);
    cal.bind();
    EXPECT_EQ(p->getUserScalar(), percent);
    expectVar(dbl(60.0), p->rawToReal(Var(1000, Var::UInt16), Axes::empty()));
    expectVar(Var(1000, Var::UInt16), p->realToRaw(dbl(60.0), Axes::empty()));
    percent->setActive(false);
    cal.kiv->notifyKivChanged();
    expectVar(Var(1000, Var::UInt16), p->rawToReal(Var(1000, Var::UInt16), Axes::empty()));
    EXPECT_EQ(p->getDependency(1), percent);

    // A user scalar set directly wins over the index.
    orvocom::UserScalar direct(cal.kiv.get(), L"direct");
    direct.setFixedScaling(dbl(2.0), dbl(0.0));
    p->setUserScalar(&direct);
    EXPECT_EQ(p->getUserScalar(), &direct);
    EXPECT_EQ(p->getAssignedUserScalar(), &direct);
}

TEST(ComType, RecordRoundTripsTheScaling)
{
    Parameter source(nullptr, L"lambda", EcuDataRef{0x1234, 2, 0});
    source.setMultiplier(dbl(0.001));
    source.setOffset(dbl(0.5));
    source.setDenominator(Var::fromInt32(3));
    source.setFractional(true);
    source.setDisplayFormat(1);
    source.setMask(0x0FFF);
    source.setFormatText(L"#.###");
    source.setReciprocal(true);
    source.setUnits(orvo::units::UnitID(L"ratio", L"lambda"));
    orvocom::FunctionTable table;
    table.entries = {{Var::fromInt32(0), dbl(0.0)}, {Var::fromInt32(100), dbl(1.0)}};
    source.setFunctionTable(&table);

    orvocom::KivArchive out;
    out.startMemoryWrite();
    source.serialize(out);
    orvocom::KivArchive in;
    in.startMemoryRead(out.content());
    Parameter back;
    back.serialize(in);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.getName(), L"lambda");
    expectVar(dbl(0.001), back.getMultiplier());
    expectVar(Var::fromInt32(3), back.denominator());
    EXPECT_EQ(back.bitMask(), 0x0FFFu);
    EXPECT_TRUE(back.hasMask());
    EXPECT_EQ(back.getDisplayFormat(), 1);
    EXPECT_EQ(back.formatText(), L"#.###");
    EXPECT_NE(back.format(), nullptr);
    EXPECT_TRUE(back.isReciprocal());
    EXPECT_EQ(back.ownUnits(), source.ownUnits());
    ASSERT_NE(back.getFunctionTable(), nullptr);
    EXPECT_EQ(back.getFunctionTable()->entries.size(), 2u);

    // A cut record is an archive error, not a half-read object.
    for (std::size_t cut = 0; cut < out.content().size(); cut += 7) {
        orvocom::KivArchive shortIn;
        shortIn.startMemoryRead(std::span(out.content().data(), cut));
        Parameter partial;
        EXPECT_THROW(partial.serialize(shortIn), orvo::ArchiveException);
    }
}

TEST(Formater, FormatTexts)
{
    struct Case
    {
        const wchar_t* format;
        Var value;
        const wchar_t* text;
        std::int32_t decimals;
    } cases[] = {
        {L"#.##", dbl(3.14159), L"3.14", 2},   {L"#.#5", dbl(1.23), L"1.25", 2},  {L"#.5", dbl(2.3), L"2.5", 1},
        {L"#0", dbl(47), L"50", 0},            {L"#5", dbl(12), L"10", 0},        {L"999", Var::fromInt32(7), L"007", 0},
        {L"-#.#", dbl(2.0), L"+2.0", 1},        {L"#.#", dbl(-2.04), L"-2.0", 1},  {L"x", Var(255, Var::UInt8), L"FF", 0},
        {L"b", Var(5, Var::UInt8), L"00000101", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orvo::String(c.format).ToStdString());
        const orvocom::Formater f(c.format);
        EXPECT_TRUE(f.isValid());
        EXPECT_EQ(f.format(c.value), c.text);
        EXPECT_EQ(f.getDecimals(), c.decimals);
    }
    EXPECT_FALSE(orvocom::Formater(L"#.#.#").isValid());
    EXPECT_FALSE(orvocom::Formater(L"#x").isValid());
}

TEST(RationalFunction, EvaluateComposeInvertAndText)
{
    using orvocom::RationalFunction;
    expectVar(dbl(5.0), RationalFunction().evaluate(Var::fromInt32(5)));
    expectVar(Var::fromInt32(7), RationalFunction::fromLinear(Var::fromInt32(2), Var::fromInt32(1)).evaluate(Var::fromInt32(3)));
    const RationalFunction r = RationalFunction::fromReciprocal(dbl(100), dbl(0));
    EXPECT_TRUE(std::isinf(r.evaluate(Var::fromInt32(0)).toDouble()));
    expectVar(dbl(25), r.evaluate(Var::fromInt32(4)));
    const RationalFunction composed =
        RationalFunction::fromLinear(dbl(2), dbl(0)).compose(RationalFunction::fromLinear(dbl(1), dbl(3)));
    expectVar(dbl(8), composed.evaluate(Var::fromInt32(1)));
    EXPECT_DOUBLE_EQ(RationalFunction::fromLinear(dbl(2), dbl(1)).evaluateInverse(dbl(7)).toDouble(), 3.0);
    EXPECT_EQ(RationalFunction::fromLinear(Var::fromInt32(2), Var::fromInt32(-1)).toText(), L"2 * x - 1");
    EXPECT_EQ(RationalFunction::fromLinear(Var::fromInt32(0), Var::fromInt32(7)).toText(), L"7");
    EXPECT_EQ(RationalFunction(Var::fromInt32(2), Var::fromInt32(1), Var::fromInt32(3), Var::fromInt32(-4)).toText(),
              L"(2 * x + 1) / (3 * x - 4)");
    EXPECT_EQ(RationalFunction(Var::fromInt32(0), Var::fromInt32(5), Var::fromInt32(1), Var::fromInt32(2)).toText(),
              L"5 / (1 * x + 2)");
}

} // namespace
