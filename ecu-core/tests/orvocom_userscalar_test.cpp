// User scalars re-scale by fixed, option-driven and table scalings and chains, and undo it;
// fuel scalars show injector counts as pulse width and duty cycle.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_fuelscalar.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_userscalar.h"
#include "orvocom_test_calibrated.h"

namespace {

using orvocom::Axes;
using orvocom::EcuDataRef;
using orvocom::UserScalar;
using orvocom::Var;
using orvocom::test::Calibrated;

Var dbl(double v) { return Var::fromDouble(v); }

UserScalar* addScalar(Calibrated& c, const wchar_t* name)
{
    auto* s = static_cast<UserScalar*>(c.kiv->addItem(std::make_unique<UserScalar>(nullptr, name)));
    s->setActive(true);
    s->setFractional(true);
    return s;
}

orvocom::Option* addScalarOption(Calibrated& c, const wchar_t* name, std::uint32_t address, std::uint8_t value)
{
    orvocom::Option* o = c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
    c.poke(address, {value});
    return o;
}

TEST(UserScalar, RescalesAndRoundTripsEachKindOfScaling)
{
    Calibrated c;
    addScalarOption(c, L"gain", 0x1000, 4);   // option 0
    addScalarOption(c, L"shift", 0x1001, 10); // option 1
    addScalarOption(c, L"zero", 0x1002, 0);   // option 2

    UserScalar* linear = addScalar(c, L"linear");
    linear->setFixedScaling(dbl(0.1), dbl(-40));

    UserScalar* zeroGain = addScalar(c, L"zero gain"); // a scalar of 0 acts as 1
    zeroGain->setFixedScaling(dbl(0.0), dbl(5));

    UserScalar* byOptions = addScalar(c, L"options"); // (4 x 0.5 + 1) x + (10 x 2 - 3)
    byOptions->setScalarOptionIndex(0);
    byOptions->setScalarParam(dbl(0.5));
    byOptions->setScalarAddend(dbl(1));
    byOptions->setOffsetOptionIndex(1);
    byOptions->setOffsetParam(dbl(2));
    byOptions->setOffsetAddend(dbl(-3));

    UserScalar* dividing = addScalar(c, L"dividing"); // 8 / 4 + 0.5 = 2.5
    dividing->setScalarOptionIndex(0);
    dividing->setScalarParam(dbl(8));
    dividing->setScalarAddend(dbl(0.5));
    dividing->setScalarMultiplies(false);

    UserScalar* divideByZero = addScalar(c, L"divide by zero"); // param + addend = 8.5
    divideByZero->setScalarOptionIndex(2);
    divideByZero->setScalarParam(dbl(8));
    divideByZero->setScalarAddend(dbl(0.5));
    divideByZero->setScalarMultiplies(false);

    UserScalar* byTable = addScalar(c, L"table");
    orvocom::FunctionTable table;
    table.entries = {{dbl(0), dbl(0)}, {dbl(100), dbl(50)}, {dbl(200), dbl(150)}};
    byTable->setFunctionTable(&table);

    // The chain: the table first, then the linear step of the next scalar.
    UserScalar* chained = addScalar(c, L"chained");
    orvocom::FunctionTable half;
    half.entries = {{dbl(0), dbl(0)}, {dbl(1000), dbl(500)}};
    chained->setFunctionTable(&half);
    chained->setChainedScalarIndex(linear->getIndex());

    struct Case
    {
        const char* name;
        const UserScalar* scalar;
        double input;
        double expected;
    } cases[] = {
        {"linear", linear, 1000, 60},
        {"zero gain", zeroGain, 7, 12},
        {"options multiply", byOptions, 2, 3 * 2 + 17},
        {"options divide", dividing, 2, 5},
        {"divide by a zero option", divideByZero, 2, 17},
        {"table", byTable, 150, 100},
        {"table beyond its points", byTable, 300, 150},
        {"chained after a table", chained, 1000, 500 * 0.1 - 40},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Var y = k.scalar->forward(dbl(k.input), Axes::empty(), nullptr);
        EXPECT_NEAR(y.toDouble(), k.expected, 1e-9);
        if (k.input != 300) // the table holds values beyond its points at the end
            EXPECT_NEAR(k.scalar->inverse(y, Axes::empty(), nullptr).toDouble(), k.input, 1e-9);
    }

    // The scaling follows the option: a new value is seen without any other call.
    c.poke(0x1000, {6});
    EXPECT_NEAR(byOptions->forward(dbl(2), Axes::empty(), nullptr).toDouble(), 4 * 2 + 17, 1e-9);

    // Option values that map two points onto two others (the options are not written).
    const UserScalar::OptionSolution s = byOptions->solveOptionValues(0, 10, 7, 47);
    ASSERT_TRUE(s.ok);
    EXPECT_DOUBLE_EQ(s.scalarValue, (4.0 - 1) / 0.5);
    EXPECT_DOUBLE_EQ(s.offsetValue, (7.0 + 3) / 2);
    EXPECT_FALSE(linear->solveOptionValues(0, 1, 0, 1).ok);

    // Inactive, a scalar passes values through, and text that is a number stays fractional.
    linear->setActive(false);
    linear->setFractional(false);
    EXPECT_EQ(linear->forward(Var(1000, Var::UInt16), Axes::empty(), nullptr).payload, 1000u);
    bool ok = false;
    EXPECT_DOUBLE_EQ(linear->textToRaw(L"12.7", Axes::empty(), &ok).toDouble(), 12.7);
    EXPECT_TRUE(ok);
}

TEST(UserScalar, CircularAndOverLongChainsAreRefusedAndTheOldReferenceStays)
{
    Calibrated c;
    UserScalar* a = addScalar(c, L"A");
    UserScalar* b = addScalar(c, L"B");
    UserScalar* d = addScalar(c, L"C");
    b->setChainedScalarIndex(a->getIndex());
    a->setChainedScalarIndex(d->getIndex());
    struct Case
    {
        const char* name;
        UserScalar* scalar;
        std::int32_t index;
    } cases[] = {{"A to B when B refers to A", a, 1}, {"A to itself", a, 0}, {"C to B through A", d, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::int32_t before = k.scalar->chainedScalarIndex();
        EXPECT_THROW(k.scalar->setChainedScalarIndex(k.index), orvocom::RecursiveUserScalarException);
        EXPECT_EQ(k.scalar->chainedScalarIndex(), before);
    }

    std::vector<UserScalar*> s;
    for (int i = 0; i < 257; ++i)
        s.push_back(addScalar(c, L"S"));
    const std::int32_t first = s[0]->getIndex();
    for (int i = 0; i < 254; ++i) // s0 -> ... -> s254: 255 scalars
        s[std::size_t(i)]->setChainedScalarIndex(first + i + 1);
    s[255]->setChainedScalarIndex(first); // the chain from s0 holds 255 scalars: accepted
    EXPECT_EQ(s[255]->chainedScalarIndex(), first);
    EXPECT_THROW(s[256]->setChainedScalarIndex(first + 255), orvocom::RecursiveUserScalarException); // 256
    EXPECT_EQ(s[256]->chainedScalarIndex(), -1);
}

// A fuel map of 2 columns (1000 and 6000 rpm) by 11 load rows; resolution 4 us per count.
struct FuelMap
{
    explicit FuelMap(const wchar_t* units = L"")
    {
        auto owned = std::make_unique<orvocom::Map>(nullptr, L"Fuel", EcuDataRef{0x1000, 2, 0});
        owned->xAxis().setFixedValues({dbl(1000), dbl(6000)});
        std::vector<Var> rows;
        for (int i = 0; i < 11; ++i)
            rows.push_back(dbl(i * 10));
        owned->yAxis().setFixedValues(rows);
        owned->setUnits(orvo::units::UnitID(units, L"time"));
        map = c.add(std::move(owned));
        mspb = addScalarOption(c, L"mspb", 0x1100, 4);
    }
    Calibrated c;
    orvocom::Map* map = nullptr;
    orvocom::Option* mspb = nullptr;
};

TEST(FuelScalar, PulseWidthAndDutyCycleWithResolutionAndLoadCompensation)
{
    FuelMap f;
    orvocom::PulseWidthScalar width(f.c.kiv.get(), f.map);
    orvocom::DutyCycleScalar duty(1.0, f.c.kiv.get(), f.map);
    orvocom::DutyCycleScalar doubled(2.0, f.c.kiv.get(), f.map);
    EXPECT_EQ(width.mspbOption(), f.mspb);
    EXPECT_EQ(width.getName(), orvo::String(L"Pulse Width"));

    const Axes at6000{1, 0};
    EXPECT_DOUBLE_EQ(width.forward(dbl(2500), at6000, nullptr).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(duty.forward(dbl(2500), at6000, nullptr).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(duty.forward(dbl(2500), Axes{0, 0}, nullptr).toDouble(), 100.0 / 6);
    EXPECT_DOUBLE_EQ(doubled.forward(dbl(2500), at6000, nullptr).toDouble(), 200.0);

    // LD0MPC 128: half at the first row rising to 1 at the last.
    addScalarOption(f.c, L"LD0MPC", 0x1101, 128);
    orvocom::PulseWidthScalar compensated(f.c.kiv.get(), f.map);
    orvocom::DutyCycleScalar compensatedDuty(0.5, f.c.kiv.get(), f.map);
    struct Case
    {
        std::int32_t row;
        double factor;
    } rows[] = {{0, 0.5}, {5, 0.75}, {10, 1.0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const Axes at{1, r.row};
        EXPECT_NEAR(compensated.forward(dbl(2500), at, nullptr).toDouble(), 10.0 * r.factor, 1e-12);
        for (const UserScalar* s : {static_cast<const UserScalar*>(&compensated),
                                    static_cast<const UserScalar*>(&compensatedDuty)}) {
            const Var y = s->forward(dbl(1234), at, nullptr);
            EXPECT_NEAR(s->inverse(y, at, nullptr).toDouble(), 1234.0, 1e-9);
        }
    }

    // A resolution of zero makes every inverse 0.
    f.c.poke(0x1100, {0});
    EXPECT_EQ(width.inverse(dbl(10), at6000, nullptr).toDouble(), 0.0);
    EXPECT_EQ(duty.inverse(dbl(10), at6000, nullptr).toDouble(), 0.0);
}

TEST(FuelScalar, AMapInMillisecondsSkipsTheResolutionAndFollowsItsMapToANewDefinition)
{
    FuelMap f(L"MS");
    orvocom::PulseWidthScalar width(f.c.kiv.get(), f.map);
    EXPECT_TRUE(width.sourceInMs());
    EXPECT_DOUBLE_EQ(width.forward(dbl(2.5), Axes{1, 0}, nullptr).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(width.inverse(dbl(2.5), Axes{1, 0}, nullptr).toDouble(), 2.5);

    FuelMap other;
    width.setKiv(other.c.kiv.get());
    EXPECT_EQ(width.sourceMap(), other.map);
    EXPECT_EQ(width.mspbOption(), other.mspb);
    std::unique_ptr<UserScalar> copy(width.clone());
    EXPECT_EQ(static_cast<orvocom::PulseWidthScalar*>(copy.get())->sourceMap(), other.map);
}

} // namespace
