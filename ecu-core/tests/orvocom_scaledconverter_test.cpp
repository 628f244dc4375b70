#include "orvocom/orvocom_scaledconverter.h"

#include "orvo/orvocom_var.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using orvocom::Var;

std::uint8_t sizeOf(std::uint32_t type)
{
    return std::uint8_t(type & 0x0F);
}

orvocom::Scaling scaling(std::uint32_t rawType, Var multiplier = Var::fromDouble(1.0), Var offset = Var::fromDouble(0.0))
{
    orvocom::Scaling s;
    s.setMultiplier(multiplier);
    s.setOffset(offset);
    s.rawType = rawType;
    s.isSigned = orvocom::isSignedType(rawType);
    s.elementByteSize = rawType == Var::Bool ? 1 : sizeOf(rawType);
    s.elementMask = s.elementByteSize >= 8 ? ~0ull : (1ull << (8 * s.elementByteSize)) - 1;
    orvo::FieldLayout layout;
    layout.byteCount = std::uint8_t(s.elementByteSize);
    layout.signedness = s.isSigned ? 2 : 0;
    s.codec = orvo::FieldCodec(layout);
    return s;
}

Var toRaw(const orvocom::Scaling& s, const Var& real)
{
    const auto c = orvocom::selectRealToRaw(s);
    EXPECT_NE(c, nullptr);
    return c(s, real, orvocom::AxesVar::empty(), nullptr);
}

Var toReal(const orvocom::Scaling& s, const Var& raw, bool masked = false)
{
    const auto c = orvocom::selectRawToReal(s, masked);
    EXPECT_NE(c, nullptr);
    return c(s, raw, orvocom::AxesVar::empty(), nullptr);
}

std::uint64_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::uint64_t bitsOf(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

std::uint64_t neg(std::int64_t v)
{
    return std::uint64_t(v);
}

TEST(ScaledConverter, RealToRawRoundsAndClampsAtEveryRawTypeLimit)
{
    struct Case {
        const char* name;
        std::uint32_t rawType;
        double real;
        std::uint64_t payload;
    };
    const Case cases[] = {
        {"uint8 half rounds up", Var::UInt8, 0.5, 1},
        {"uint8 at max", Var::UInt8, 255.4, 255},
        {"uint8 rounds past max", Var::UInt8, 255.5, 255},
        {"uint8 far above", Var::UInt8, 300.0, 255},
        {"uint8 below zero", Var::UInt8, -0.4, 0},
        {"uint8 negative", Var::UInt8, -1000.0, 0},
        {"int8 half away from zero", Var::Int8, -2.5, neg(-3)},
        {"int8 max", Var::Int8, 127.5, 127},
        {"int8 min", Var::Int8, -128.5, neg(-128)},
        {"uint16 max", Var::UInt16, 65535.6, 65535},
        {"int16 min", Var::Int16, -32768.6, neg(-32768)},
        {"int16 max", Var::Int16, 1e9, 32767},
        {"uint24 max", Var::UInt24, 16777216.0, 0xFFFFFF},
        {"int24 min", Var::Int24, -8388609.0, neg(-8388608)},
        {"int24 max", Var::Int24, 8388607.4, 8388607},
        {"uint32 max", Var::UInt32, 4294967296.0, 0xFFFFFFFF},
        {"int32 max", Var::Int32, 2147483648.0, 0x7FFFFFFF},
        {"int32 min", Var::Int32, -3e9, neg(-2147483648ll)},
        {"uint64 max", Var::UInt64, 1e20, ~0ull},
        {"int64 min", Var::Int64, -1e20, 0x8000000000000000ull},
        {"int64 max", Var::Int64, 1e20, 0x7FFFFFFFFFFFFFFFull},
        {"float not rounded", Var::Float, 10.6, bitsOf(10.6f)},
        {"float max", Var::Float, 1e39, bitsOf(FLT_MAX)},
        {"float min", Var::Float, -1e39, bitsOf(-FLT_MAX)},
        {"double unclamped", Var::Double, 1e300, bitsOf(1e300)},
        {"half max", Var::Half, 70000.0, 0x7BFF},
        {"half fraction kept", Var::Half, 1.5, 0x3E00},
        {"half min", Var::Half, -70000.0, 0xFBFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Var raw = toRaw(scaling(c.rawType), Var::fromDouble(c.real));
        EXPECT_EQ(raw.type, c.rawType);
        EXPECT_EQ(raw.payload, c.payload);
    }
}

TEST(ScaledConverter, RawToRealAtEveryRawTypeLimit)
{
    struct Case {
        const char* name;
        std::uint32_t rawType;
        std::uint64_t payload;
        double kept;    // multiplier 0.5, fraction kept
        double rounded; // same, rounded to whole numbers
    };
    const Case cases[] = {
        {"uint8 max", Var::UInt8, 0xFF, 127.5, 128.0},
        {"int8 min", Var::Int8, neg(-128), -64.0, -64.0},
        {"int8 odd negative", Var::Int8, neg(-127), -63.5, -64.0},
        {"uint16 max", Var::UInt16, 0xFFFF, 32767.5, 32768.0},
        {"int16 min", Var::Int16, neg(-32768), -16384.0, -16384.0},
        {"uint24 max", Var::UInt24, 0xFFFFFF, 8388607.5, 8388608.0},
        {"int24 min", Var::Int24, neg(-8388608), -4194304.0, -4194304.0},
        {"uint32 max", Var::UInt32, 0xFFFFFFFF, 2147483647.5, 2147483648.0},
        {"int32 min", Var::Int32, neg(-2147483648ll), -1073741824.0, -1073741824.0},
        {"uint64 max", Var::UInt64, ~0ull, 9223372036854775808.0, 9223372036854775808.0},
        {"int64 min", Var::Int64, 0x8000000000000000ull, -4611686018427387904.0, -4611686018427387904.0},
        {"float max", Var::Float, bitsOf(FLT_MAX), double(FLT_MAX) * 0.5, double(FLT_MAX) * 0.5},
        {"half max", Var::Half, 0x7BFF, 32752.0, 32752.0},
        {"half smallest subnormal", Var::Half, 0x0001, std::ldexp(1.0, -25), 0.0},
        {"double", Var::Double, bitsOf(-5.0), -2.5, -3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = scaling(c.rawType, Var::fromDouble(0.5));
        const Var raw(c.payload, c.rawType);
        const Var kept = toReal(s, raw);
        EXPECT_EQ(kept.type, Var::Double);
        EXPECT_DOUBLE_EQ(orvocom::toDouble(kept), c.kept);
        s.fractionalReal = false;
        EXPECT_DOUBLE_EQ(orvocom::toDouble(toReal(s, raw)), c.rounded);
    }
}

TEST(ScaledConverter, RoundTripsEveryIntegerRawTypeAtItsLimits)
{
    const std::uint32_t types[] = {Var::UInt8, Var::UInt16, Var::UInt24, Var::UInt32, Var::UInt64,
                                   Var::Int8,  Var::Int16,  Var::Int24,  Var::Int32};
    for (const auto type : types) {
        SCOPED_TRACE(type);
        const auto s = scaling(type, Var::fromDouble(0.25), Var::fromDouble(-3.0));
        const unsigned bits = 8 * sizeOf(type);
        const bool isSigned = orvocom::isSignedType(type);
        // Limits small enough to be exact in a double after scaling.
        const std::int64_t hi = bits >= 64 ? (std::int64_t(1) << 52) : (isSigned ? (std::int64_t(1) << (bits - 1)) - 1
                                                                                 : (std::int64_t(1) << bits) - 1);
        const std::int64_t lo = isSigned ? -hi - 1 : 0;
        for (const std::int64_t v : {lo, lo + 1, std::int64_t(0), hi - 1, hi}) {
            SCOPED_TRACE(v);
            const Var raw(std::uint64_t(v), type);
            EXPECT_EQ(toRaw(s, toReal(s, raw)).payload, raw.payload);
        }
    }
}

TEST(ScaledConverter, UnsignedAndSignedLinearScaling)
{
    auto s = scaling(Var::UInt8, Var::fromDouble(0.5), Var::fromDouble(10.0));
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::Linear);
    EXPECT_EQ(toRaw(s, Var::fromDouble(2.0)).payload, 0u);
    EXPECT_EQ(toRaw(s, Var::fromDouble(10.6)).payload, 1u);
    EXPECT_EQ(toRaw(s, Var::fromDouble(200.0)).payload, 255u);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(toReal(s, Var(3, Var::UInt8))), 11.5);

    auto signedScaling = scaling(Var::Int8, Var::fromDouble(0.5), Var::fromDouble(10.0));
    const Var r = toRaw(signedScaling, Var::fromDouble(2.0));
    EXPECT_EQ(std::int64_t(r.payload), -16);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(toReal(signedScaling, r)), 2.0);

    auto floatScaling = scaling(Var::Float, Var::fromDouble(0.5), Var::fromDouble(10.0));
    EXPECT_EQ(toRaw(floatScaling, Var::fromDouble(10.6)).payload, bitsOf(float((10.6 - 10.0) / 0.5)));
}

TEST(ScaledConverter, IdentityAndIntegerDivisor)
{
    auto s = scaling(Var::UInt16);
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::Identity);
    const Var same = toReal(s, Var(10, Var::UInt16));
    EXPECT_EQ(same.payload, 10u);
    EXPECT_EQ(same.type, Var::UInt16);

    s.divisor = Var(4, Var::UInt32);
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::IdentityDivisor);
    const Var quotient = toReal(s, Var(10, Var::UInt16));
    EXPECT_EQ(quotient.payload, 2u);
    EXPECT_EQ(quotient.type, Var::UInt16);
    const Var raw = toRaw(s, Var::fromDouble(2.5));
    EXPECT_EQ(raw.payload, 10u);
    EXPECT_EQ(raw.type, Var::UInt16);
}

TEST(ScaledConverter, ReciprocalZeroHasNoValue)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        auto s = typed ? scaling(Var::UInt16, Var(1000, Var::UInt32), Var(0, Var::UInt32))
                       : scaling(Var::UInt16, Var::fromDouble(1000.0), Var::fromDouble(0.0));
        s.reciprocal = true;
        EXPECT_EQ(toReal(s, Var(0, Var::UInt16)).type, Var::Undefined);
        EXPECT_EQ(toRaw(s, Var::fromDouble(0.0)).type, Var::Undefined);
        EXPECT_EQ(orvocom::toDouble(toReal(s, Var(4, Var::UInt16))), 250.0);
        EXPECT_EQ(toRaw(s, Var(250, Var::UInt32)).payload, 4u);
    }
}

TEST(ScaledConverter, TypedLinearAndDivisionByZeroDoNotFault)
{
    auto s = scaling(Var::UInt8, Var(3, Var::Int32), Var(neg(-5), Var::Int32));
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::LinearTyped);
    const Var real = toReal(s, Var(10, Var::UInt8));
    EXPECT_EQ(std::int64_t(real.payload), 25);
    EXPECT_EQ(toRaw(s, real).payload, 10u);

    s.divisor = Var(2, Var::UInt32);
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::LinearDivisor);
    EXPECT_EQ(std::int64_t(toReal(s, Var(10, Var::UInt8)).payload), 10); // 3 * 10 / 2 - 5
    EXPECT_EQ(toRaw(s, Var(10, Var::Int32)).payload, 10u);

    s.setMultiplier(Var(0, Var::Int32));
    EXPECT_EQ(toRaw(s, Var(10, Var::Int32)).payload, 0u);
}

TEST(ScaledConverter, MaskedConverterDropsSignExtension)
{
    auto s = scaling(Var::UInt8);
    const Var raw(0xFFFFFFFFFFFFFF85ull, Var::UInt8);
    EXPECT_EQ(toReal(s, raw, true).payload, 0x85u);
    EXPECT_EQ(toReal(s, raw, false).payload, raw.payload);
}

TEST(ScaledConverter, RoundingWithoutFractionIsHalfAwayFromZero)
{
    auto s = scaling(Var::Double);
    s.fractionalReal = false;
    EXPECT_EQ(orvocom::toDouble(toReal(s, Var::fromDouble(2.5))), 3.0);
    EXPECT_EQ(orvocom::toDouble(toReal(s, Var::fromDouble(-2.5))), -3.0);
    const Var f = toReal(s, Var::fromFloat(-0.5f));
    EXPECT_EQ(f.type, Var::Float);
    EXPECT_EQ(orvocom::toDouble(f), -1.0);
}

TEST(ScaledConverter, NewOffsetTakesEffectAndNanIsNeverIdentity)
{
    auto s = scaling(Var::UInt8, Var::fromDouble(1.0), Var::fromDouble(1.0));
    EXPECT_EQ(orvocom::toDouble(toReal(s, Var(1, Var::UInt8))), 2.0);
    s.setOffset(Var::fromDouble(5.0));
    EXPECT_EQ(orvocom::toDouble(toReal(s, Var(1, Var::UInt8))), 6.0);

    s.setMultiplier(Var::fromDouble(std::nan("")));
    s.setOffset(Var::fromDouble(0.0));
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::Linear);
    EXPECT_EQ(toRaw(s, Var::fromDouble(1.0)).type, Var::Undefined);
}

TEST(ScaledConverter, BitFieldRawTypeIsMaskedAndSignExtended)
{
    auto s = scaling(Var::Int8);
    orvo::FieldLayout nibble;
    nibble.byteCount = 1;
    nibble.bitCount = 4;
    nibble.signedness = 2;
    s.codec = orvo::FieldCodec(nibble);
    EXPECT_EQ(std::int64_t(toRaw(s, Var::fromDouble(-3.0)).payload), -3);
    EXPECT_EQ(toRaw(s, Var::fromDouble(9.0)).payload, neg(-7)); // 0x09 in 4 bits reads as -7
}

// Scales by a factor (x * f) and back (x / f); can be marked gone.
class Stage : public orvocom::ConversionStage
{
public:
    explicit Stage(double factor, std::uint32_t size = 0) : factor(factor), size(size) {}
    Var toReal(const Var& v, const orvocom::AxesVar& p, const orvocom::ICalibration*) const override
    {
        lastPosition = p;
        return Var::fromDouble(orvocom::toDouble(v) * factor);
    }
    Var toRaw(const Var& v, const orvocom::AxesVar&, const orvocom::ICalibration*) const override
    {
        return isRawChannel ? Var(std::uint64_t(orvocom::toDouble(v) / factor), Var::UInt16)
                            : Var::fromDouble(orvocom::toDouble(v) / factor);
    }
    bool alive() const override { return live; }
    std::uint32_t elementByteSize() const override { return size; }

    double factor;
    std::uint32_t size;
    bool live = true;
    bool isRawChannel = false;
    mutable orvocom::AxesVar lastPosition;
};

TEST(ScaledConverter, UserScalarStageRunsBeforeRoundingAndIsUndoneFirst)
{
    auto s = scaling(Var::UInt8, Var::fromDouble(0.5), Var::fromDouble(10.0));
    s.fractionalReal = false;
    Stage user(3.0);
    s.userScalar = &user;
    orvocom::AxesVar at(1);
    at.setIndex(0, 4);
    const auto r2r = orvocom::selectRawToReal(s, false);
    ASSERT_NE(r2r, nullptr);
    // (3 * 0.5 + 10) * 3 = 34.5, rounded after the user scalar
    EXPECT_EQ(orvocom::toDouble(r2r(s, Var(3, Var::UInt8), at, nullptr)), 35.0);
    EXPECT_EQ(user.lastPosition, at);
    // 34.5 / 3 = 11.5; (11.5 - 10) / 0.5 = 3
    EXPECT_EQ(toRaw(s, Var::fromDouble(34.5)).payload, 3u);

    user.live = false;
    EXPECT_EQ(orvocom::selectRawToReal(s, false), nullptr);
    EXPECT_EQ(orvocom::selectRealToRaw(s), nullptr);
}

TEST(ScaledConverter, InvertedLookupAlignsToTheChannelsElementSize)
{
    auto s = scaling(Var::UInt8);
    Stage channel(1.0, 2);
    channel.isRawChannel = true;
    s.invertLookup = true;
    s.axisChannel = &channel;
    s.table = new orvocom::FunctionTable; // the axis channel comes first
    EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::AxisChannel);
    EXPECT_EQ(orvocom::toDouble(toReal(s, Var(0x12, Var::UInt8))), double(0x1200));
    EXPECT_EQ(toRaw(s, Var::fromDouble(double(0x3400))).payload, 0x34u);

    s.axisChannel = nullptr;
    EXPECT_EQ(toReal(s, Var(0x12, Var::UInt8)).payload, 0x12u);
}

TEST(ScaledConverter, TableCaseConvertsThroughTheTableInsteadOfTheLinearScaling)
{
    const auto points = [](bool interpolating) {
        orvocom::FunctionTableRef t(new orvocom::FunctionTable);
        t->entries = {{Var(0, Var::Int32), Var::fromDouble(0.0)}, {Var(100, Var::Int32), Var::fromDouble(50.0)}};
        t->interpolate = interpolating;
        return t;
    };
    orvocom::FunctionTableRef empty(new orvocom::FunctionTable);
    empty->highReal = Var::fromDouble(7.0);
    const struct
    {
        const char* name;
        orvocom::FunctionTableRef table;
        std::uint32_t rawType;
        std::int64_t raw;
        double real;
    } toRealCases[] = {
        {"interpolating", points(true), Var::UInt8, 50, 25.0},
        {"snapping", points(false), Var::UInt8, 51, 50.0},
        {"below extrapolates", points(true), Var::Int8, -20, -10.0},
        {"above takes the last point", points(true), Var::UInt8, 200, 50.0},
        {"empty table gives its default", empty, Var::UInt8, 3, 7.0},
    };
    for (const auto& c : toRealCases) {
        SCOPED_TRACE(c.name);
        // The multiplier and offset are not used once there is a table.
        auto s = scaling(c.rawType, Var::fromDouble(100.0), Var::fromDouble(7.0));
        s.table = c.table;
        EXPECT_EQ(orvocom::scalingCase(s), orvocom::ScalingCase::Table);
        EXPECT_DOUBLE_EQ(orvocom::toDouble(toReal(s, Var(std::uint64_t(c.raw), c.rawType))), c.real);
    }

    const struct
    {
        const char* name;
        orvocom::FunctionTableRef table;
        std::uint32_t rawType;
        double real;
        std::int64_t raw;
    } toRawCases[] = {
        {"interpolating", points(true), Var::UInt8, 25.0, 50},
        {"snapping", points(false), Var::UInt8, 26.0, 100},
        {"above is limited to the table", points(true), Var::UInt8, 60.0, 100},
        {"below is limited to the table", points(true), Var::Int8, -5.0, 0},
        {"empty table gives 0", empty, Var::UInt16, 9.0, 0},
    };
    for (const auto& c : toRawCases) {
        SCOPED_TRACE(c.name);
        auto s = scaling(c.rawType, Var::fromDouble(100.0), Var::fromDouble(7.0));
        s.table = c.table;
        const Var raw = toRaw(s, Var::fromDouble(c.real));
        EXPECT_EQ(raw.type, c.rawType);
        EXPECT_EQ(std::int64_t(raw.payload), c.raw);
    }
}

TEST(ScaledConverter, CacheIsDroppedWhenTheDefinitionChangesOrOnRequest)
{
    auto s = scaling(Var::UInt8, Var::fromDouble(1.0), Var::fromDouble(0.0));
    orvocom::ConverterCache cache;
    cache.synchronise(1);
    cache.pick(s, false);
    ASSERT_NE(cache.rawToReal(), nullptr);
    EXPECT_EQ(cache.rawToReal(), orvocom::selectRawToReal(s, false));
    s.setOffset(Var::fromDouble(5.0));
    cache.pick(s, false); // still the identity converter until dropped
    EXPECT_EQ(orvocom::toDouble(cache.rawToReal()(s, Var(1, Var::UInt8), orvocom::AxesVar::empty(), nullptr)), 1.0);
    cache.synchronise(1);
    EXPECT_NE(cache.rawToReal(), nullptr);
    cache.synchronise(2);
    EXPECT_EQ(cache.rawToReal(), nullptr);
    EXPECT_EQ(cache.realToRaw(), nullptr);
    cache.pick(s, false);
    EXPECT_EQ(orvocom::toDouble(cache.rawToReal()(s, Var(1, Var::UInt8), orvocom::AxesVar::empty(), nullptr)), 6.0);
    cache.clear();
    EXPECT_EQ(cache.rawToReal(), nullptr);
}

} // namespace
