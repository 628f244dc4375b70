#include "orvo/orvo_units_unitsystem.h"

#include "orvo/orvo_exception.h"

#include <gtest/gtest.h>

namespace {

using orvo::String;
using orvo::units::makeUnitSystem;
using orvo::units::Unit;
using orvo::units::UnitConversion;
using orvo::units::UnitID;
using orvo::units::UnitQuantity;
using orvo::units::UnitsModel;
using orvo::units::UnitSystem;

template <class F>
String errorOf(F&& f)
{
    try {
        f();
    } catch (const orvo::Exception& e) {
        return e.message();
    }
    return String("no exception");
}

Unit unitOf(const char* quantity, const char* unit, double m, double c = 0)
{
    Unit u{String(unit), String(unit), m, c};
    u.id.quantity = quantity;
    return u;
}

/// A unit as a unit file gives it: only the relative pair, or only the absolute one.
Unit relativeUnit(const char* unit, const char* base, double relM, double relC = 0)
{
    Unit u{String(unit), String(unit), 0, 0};
    u.relative = {relM, relC};
    u.base = base;
    u.user = true;
    return u;
}

struct UnitSystemTest : ::testing::Test
{
    std::shared_ptr<UnitSystem> system = makeUnitSystem();
    int changes = 0;

    void SetUp() override
    {
        system->changed.connect([this] { ++changes; });
    }
    int countOf(const char* quantity, const char* unit) const
    {
        int n = 0;
        if (const UnitQuantity* q = system->merged().findQuantity(quantity))
            for (const Unit& u : q->units)
                n += u.id.unit == unit;
        return n;
    }
    double convert(const char* quantity, const char* from, const char* to, double x) const
    {
        UnitConversion c;
        EXPECT_TRUE(system->convert(UnitID(from, quantity), UnitID(to, quantity), c));
        return c.apply(x);
    }
};

TEST_F(UnitSystemTest, StartsAsTheBuiltinTable)
{
    EXPECT_EQ(35, system->merged().quantityCount());
    EXPECT_EQ(35, system->builtin().quantityCount());
    EXPECT_EQ(0, system->user().quantityCount());
    EXPECT_NEAR(212.0, convert("temperature", "C", "F", 100), 1e-12);
    auto copy = makeUnitSystem(*system);
    copy->addUserUnit(unitOf("speed", "furlong/fortnight", 6012.88));
    EXPECT_EQ(1, changes); // the copy's signal carries this system's connection
    EXPECT_EQ(0, system->user().quantityCount());
    EXPECT_EQ(1, copy->user().quantityCount());
}

TEST_F(UnitSystemTest, UserUnitsAddChangeRemove)
{
    EXPECT_EQ(String("Can't add user unit to a new quantity without adding the new quantity (luminosity) first."),
              errorOf([&] { system->addUserUnit(unitOf("luminosity", "cd", 1)); }));

    system->addUserUnit(unitOf("pressure", "kPa", 0.002));
    EXPECT_EQ(1, changes);
    EXPECT_EQ(2, countOf("pressure", "kPa"));
    const UnitQuantity* p = system->merged().findQuantity("pressure");
    EXPECT_FALSE(p->findById(UnitID("kPa", ""))->user); // the built-in one comes first
    EXPECT_TRUE(p->units.back().user);
    EXPECT_EQ(String("Pressure"), system->user().findQuantity("pressure")->name);
    EXPECT_EQ(String("addUserUnit: Unit with ID \"pressure:kPa\" already exists."),
              errorOf([&] { system->addUserUnit(unitOf("pressure", "kPa", 0.002)); }));

    system->addUserUnit(unitOf("pressure", "cmHg", 0.00075006));
    EXPECT_NEAR(7.5006, convert("pressure", "kPa", "cmHg", 10), 1e-9);
    Unit changed = unitOf("pressure", "cmHg", 0.000750061683);
    system->changeUserUnit(changed);
    EXPECT_NEAR(7.50061683, convert("pressure", "kPa", "cmHg", 10), 1e-9);
    EXPECT_EQ(String("Can't change user unit: unit (pressure:bar) not found."),
              errorOf([&] { system->changeUserUnit(unitOf("pressure", "bar", 1)); }));
    EXPECT_EQ(String("Can't change user unit: quantity (speed) not found."),
              errorOf([&] { system->changeUserUnit(unitOf("speed", "mph", 1)); }));

    system->removeUserUnit(UnitID("kPa", "pressure"));
    EXPECT_EQ(1, countOf("pressure", "kPa"));
    EXPECT_FALSE(system->merged().findQuantity("pressure")->findById(UnitID("kPa", ""))->user);
    EXPECT_NEAR(1.0, convert("pressure", "kPa", "Pa", 0.001), 1e-15);
    EXPECT_EQ(String("Can't remove user unit: unit (pressure:kPa) not found."),
              errorOf([&] { system->removeUserUnit(UnitID("kPa", "pressure")); }));
    EXPECT_EQ(String("Can't remove user unit: quantity (speed) not found."),
              errorOf([&] { system->removeUserUnit(UnitID("mph", "speed")); }));
    EXPECT_EQ(4, changes); // failures change nothing and emit nothing
    EXPECT_EQ(1, system->user().findQuantity("pressure")->unitCount());
}

TEST_F(UnitSystemTest, ChangeNeverTouchesTheBuiltinUnit)
{
    UnitsModel user;
    user.addQuantity("pressure", "Pressure");
    system->setUserUnits(user);
    EXPECT_EQ(String("Can't change user unit: unit (pressure:kPa) not found."),
              errorOf([&] { system->changeUserUnit(unitOf("pressure", "kPa", 5)); }));
    EXPECT_NEAR(1.0, convert("pressure", "Pa", "kPa", 1000), 1e-15);
}

TEST_F(UnitSystemTest, MergingAddsOrOverridesQuantities)
{
    UnitsModel user;
    user.addQuantity("pressure", "Pressure").addUnit(unitOf("pressure", "hPa", 0.01));
    user.addQuantity("luminosity", "Luminosity").addUnit(unitOf("luminosity", "cd", 1));
    system->setUserUnits(user);
    EXPECT_EQ(1, changes);
    const UnitsModel& merged = system->merged();
    EXPECT_EQ(36, merged.quantityCount());
    EXPECT_EQ(18, merged.findQuantity("pressure")->unitCount());
    EXPECT_EQ(String("hPa"), merged.findQuantity("pressure")->units.back().id.unit);
    EXPECT_NEAR(10.0, convert("pressure", "kPa", "hPa", 1), 1e-12);
    EXPECT_EQ(String("luminosity"), merged.quantity(35).id);

    UnitsModel overriding;
    UnitQuantity& q = overriding.addQuantity("pressure", "My pressure");
    q.addUnit(unitOf("pressure", "Pa", 1));
    q.addUnit(unitOf("pressure", "hPa", 0.01));
    q.override = true;
    system->setUserUnits(overriding);
    EXPECT_EQ(35, system->merged().quantityCount());
    EXPECT_EQ(String("pressure"), system->merged().quantity(34).id);
    EXPECT_EQ(2, system->merged().quantity(34).unitCount());
    UnitConversion c;
    EXPECT_FALSE(system->convert(UnitID("kPa", "pressure"), UnitID("Pa", "pressure"), c));

    // An overriding quantity without a root takes the built-in one with it.
    UnitsModel rootless;
    UnitQuantity& r = rootless.addQuantity("speed", "Speed");
    r.addUnit(unitOf("speed", "warp", 3));
    r.override = true;
    system->setUserUnits(rootless);
    EXPECT_EQ(nullptr, system->merged().findQuantity("speed"));
    EXPECT_NE(nullptr, system->user().findQuantity("speed"));
}

TEST_F(UnitSystemTest, RelativeUnitsAreCompletedAndConvertThroughTheGraph)
{
    UnitsModel user;
    UnitQuantity& q = user.addQuantity("pressure", "Pressure");
    // "kpsi" relative to psi; "mpsi" relative to kpsi; "half" given only absolutely.
    q.addUnit(relativeUnit("kpsi", "psi", 0.001));
    q.addUnit(relativeUnit("mpsi", "kpsi", 1e6));
    Unit half = unitOf("pressure", "half", 0.5);
    half.relative.factor = 0;
    half.user = true;
    q.addUnit(half);
    system->setUserUnits(user);

    const UnitQuantity* merged = system->merged().findQuantity("pressure");
    const Unit* kpsi = merged->findById(UnitID("kpsi", ""));
    ASSERT_NE(nullptr, kpsi);
    EXPECT_NEAR(1e-3 / 6894.757293168, kpsi->fromBase.factor, 1e-18);
    EXPECT_NEAR(0.5, merged->findById(UnitID("half", ""))->relative.factor, 1e-15);
    // The user model receives the completed conversions too.
    EXPECT_NEAR(1e-3 / 6894.757293168, system->user().quantity(0).units[0].fromBase.factor, 1e-18);

    EXPECT_NEAR(1.0, convert("pressure", "kpsi", "psi", 0.001), 1e-12);
    EXPECT_NEAR(6894.757293168, convert("pressure", "mpsi", "Pa", 1000), 1e-6);
    EXPECT_NEAR(1.0, convert("pressure", "Pa", "mpsi", 6.894757293168), 1e-9);
    EXPECT_NEAR(2.0, convert("pressure", "half", "mpsi", 1) * 6.894757293168, 1e-9);
}

TEST_F(UnitSystemTest, GraphErrors)
{
    UnitsModel missing;
    missing.addQuantity("pressure", "Pressure").addUnit(relativeUnit("x", "nope", 2));
    EXPECT_EQ(String("UnitGraph: Relative unit 'pressure:nope' not found for quantity 'pressure' (\"Pressure\")"),
              errorOf([&] { system->setUserUnits(missing); }));
    EXPECT_EQ(0, changes);
    EXPECT_EQ(0, system->user().quantityCount());

    UnitsModel loop;
    UnitQuantity& q = loop.addQuantity("pressure", "");
    Unit a = relativeUnit("a", "b", 2);
    a.fromBase.factor = 1; // no completion needed: the pair is closed on itself
    Unit b = relativeUnit("b", "a", 0.5);
    b.fromBase.factor = 1;
    q.addUnit(a);
    q.addUnit(b);
    system->setUserUnits(loop);
    EXPECT_NEAR(2.0, convert("pressure", "a", "b", 4), 1e-12);
    EXPECT_NEAR(2.0, convert("pressure", "b", "a", 1), 1e-12);
    UnitConversion c;
    EXPECT_EQ(String("UnitGraph::pathConversion: Infinite loop detected converting pressure:a to pressure:Pa"),
              errorOf([&] { system->convert(UnitID("a", "pressure"), UnitID("Pa", "pressure"), c); }));
    EXPECT_FALSE(system->canConvert(UnitID("Pa", "pressure"), UnitID("b", "pressure")));
}

TEST_F(UnitSystemTest, PredefinedQuantities)
{
    UnitQuantity q("luminosity", "Luminosity");
    q.addUnit(unitOf("luminosity", "cd", 1));
    system->addPredefinedQuantity(q);
    EXPECT_EQ(nullptr, system->merged().findQuantity("luminosity"));
    EXPECT_EQ(String("Can't add predefined quantity (luminosity) - a default quantity of that type already exists."),
              errorOf([&] { system->addPredefinedQuantity(q); }));
    system->setUserUnits(UnitsModel());
    EXPECT_NE(nullptr, system->merged().findQuantity("luminosity"));
    system->addUserUnit(unitOf("luminosity", "mcd", 1000));
    EXPECT_NEAR(1.0, convert("luminosity", "mcd", "cd", 1000), 1e-12);

    UnitsModel smaller;
    smaller.addQuantity("luminosity", "L").addUnit(unitOf("luminosity", "cd", 1));
    system->setBuiltinUnits(smaller);
    EXPECT_EQ(1, system->merged().quantityCount());
    EXPECT_EQ(2, system->merged().quantity(0).unitCount());
}

} // namespace
