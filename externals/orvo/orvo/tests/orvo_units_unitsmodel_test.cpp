#include "orvo/orvo_units_unitsmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace {

using orvo::String;
using orvo::units::builtinUnits;
using orvo::units::Unit;
using orvo::units::UnitConversion;
using orvo::units::UnitID;
using orvo::units::UnitQuantity;
using orvo::units::UnitsModel;

constexpr double pi = std::numbers::pi;
constexpr double tight = 1e-12;

void expectNear(double expected, double actual, double relTol)
{
    const double scale = std::max({std::fabs(expected), std::fabs(actual), 1e-300});
    EXPECT_LE(std::fabs(expected - actual), relTol * scale) << "expected " << expected << " got " << actual;
}

// One value of each unit against the same quantity in the quantity's root unit, from the
// unit definitions (SI, international yard and pound, thermochemical calorie, mechanical hp).
struct UnitValue
{
    const char* quantity;
    const char* unit;
    double inUnit;
    double inRoot;
    /// Relative; wider only where the table keeps a customary rounded factor.
    double tol = tight;
};

const UnitValue unitValues[] = {
    {"acceleration", "G", 1, 9.80665, 1e-9},
    {"acceleration", "mG", 1, 9.80665e-3, 1e-9},
    {"acceleration", "uG", 1, 9.80665e-6, 1e-9},
    {"acceleration", "mm/s/s", 1, 1e-3},
    {"acceleration", "ft/s/s", 1, 0.3048},
    {"acceleration", "in/s/s", 1, 0.0254},
    {"afr", "AFR", 1, 1},
    {"afr", "AFR Ethanol", 9.0, 1},
    {"afr", "AFR Methanol", 6.4, 1},
    {"afr", "AFR Gasoline", 14.7, 1},
    {"afr", "AFR Diesel", 14.5, 1},
    {"afr", "AFR Propane", 15.5, 1},
    {"afr", "AFR H2", 34.0, 1},
    {"afr", "AFR GNG", 17.2, 1},
    {"far", "FAR Ethanol", 1 / 9.0, 1},
    {"far", "FAR Methanol", 0.15625, 1},
    {"far", "FAR Gasoline", 1 / 14.7, 1},
    {"far", "FAR Diesel", 1 / 14.5, 1},
    {"far", "FAR Propane", 1 / 15.5, 1},
    {"far", "FAR H2", 1 / 34.0, 1},
    {"far", "FAR GNG", 1 / 17.2, 1},
    {"angle", "deg", 180, pi},
    {"angle", "rev", 1, 2 * pi},
    {"angular_accel", "deg/s/s", 180, pi},
    {"angular_accel", "rev/s/s", 1, 2 * pi},
    {"angular_accel", "rpm/s", 60, 2 * pi},
    {"angular_speed", "deg/s", 360, 2 * pi},
    {"angular_speed", "rps", 1, 2 * pi},
    {"angular_speed", "rpm", 60, 2 * pi},
    {"angular_speed", "rph", 3600, 2 * pi},
    {"angular_speed", "Hz", 1, 2 * pi},
    {"area", "km2", 1, 1e6},
    {"area", "mm2", 1, 1e-6},
    {"area", "ft2", 1, 0.09290304},
    {"current", "kA", 1, 1e3},
    {"current", "MA", 1, 1e6},
    {"current", "mA", 1, 1e-3},
    {"current", "uA", 1, 1e-6},
    {"data_size", "kB", 1, 1e3},
    {"data_size", "MB", 1, 1e6},
    {"data_size", "GB", 1, 1e9},
    {"data_size", "TB", 1, 1e12},
    {"data_size", "KiB", 1, 1024},
    {"data_size", "MiB", 1, 1048576},
    {"data_size", "GiB", 1, 1073741824},
    {"data_size", "TiB", 1, 1099511627776.0},
    {"distance", "km", 1, 1e3},
    {"distance", "cm", 1, 1e-2},
    {"distance", "mm", 1, 1e-3},
    {"distance", "mi", 1, 1609.344},
    {"distance", "yd", 1, 0.9144},
    {"distance", "ft", 1, 0.3048},
    {"distance", "in", 1, 0.0254},
    {"distance", "ly", 1, 9460730472580800.0},
    {"energy", "kJ", 1, 1e3},
    {"energy", "MJ", 1, 1e6},
    {"energy", "cal", 1, 4.184},
    {"energy", "kcal", 1, 4184},
    {"energy", "W.s", 1, 1},
    {"energy", "W.h", 1, 3600},
    {"energy", "kW.h", 1, 3.6e6},
    {"force", "lbf", 1, 4.4482216152605},
    {"frequency", "kHz", 1, 1e3},
    {"frequency", "MHz", 1, 1e6},
    {"frequency", "GHz", 1, 1e9},
    {"frequency", "THz", 1, 1e12},
    {"fraction", "%", 50, 0.5},
    {"fuel_economy", "mpg UK", 1, 1.609344 / 4.54609},
    {"fuel_economy", "mpg US", 1, 1.609344 / 3.785411784},
    {"fuel_consumption", "L/100km", 100, 1},
    {"fuel_consumption", "UKgal/mile", 1, 4.54609 / 1.609344},
    {"fuel_consumption", "USgal/mile", 1, 3.785411784 / 1.609344},
    {"heart_rate", "bpm", 60, 1},
    {"heart_rate", "Beats/h", 3600, 1},
    {"heart_rate", "Hz", 1, 1},
    {"mass", "kg", 1, 1e3},
    {"mass", "t", 1, 1e6},
    {"mass", "mg", 1, 1e-3},
    {"mass", "ug", 1, 1e-6},
    {"mass", "oz", 1, 28.349523125},
    {"mass", "lb", 1, 453.59237},
    {"mass_flow", "g/min", 60, 1},
    {"mass_flow", "g/h", 3600, 1},
    {"mass_flow", "kg/s", 1, 1e3},
    {"mass_flow", "kg/min", 60, 1e3},
    {"mass_flow", "kg/h", 3.6, 1},
    {"mass_flow", "lb/s", 1, 453.59237},
    {"mass_flow", "lb/min", 60, 453.59237},
    {"mass_flow", "lb/h", 3600, 453.59237},
    {"mass_flow", "oz/s", 1, 28.349523125},
    {"mass_flow", "oz/min", 60, 28.349523125},
    {"mass_flow", "oz/h", 3600, 28.349523125},
    {"power", "mW", 1, 1e-3},
    {"power", "kW", 1, 1e3},
    {"power", "MW", 1, 1e6},
    {"power", "GW", 1, 1e9},
    {"power", "hp", 1, 745.69987158227022, 1e-9},
    {"power", "J/s", 1, 1},
    {"power", "cal/s", 1, 4.184},
    {"power", "cal/min", 60, 4.184},
    {"power", "cal/hour", 3600, 4.184},
    {"power", "kcal/s", 1, 4184},
    {"power", "kcal/min", 60, 4184},
    {"power", "kcal/hour", 3600, 4184},
    {"pressure", "kPa", 1, 1e3},
    {"pressure", "MPa", 1, 1e6},
    {"pressure", "bar", 1, 1e5},
    {"pressure", "mbar", 1, 1e2},
    {"pressure", "at", 1, 98066.5, 2e-5},
    {"pressure", "atm", 1, 101325, 5e-6},
    {"pressure", "torr", 760, 101325},
    {"pressure", "mtorr", 760000, 101325},
    {"pressure", "psi", 1, 6894.757293168},
    {"pressure", "mmHg", 1, 133.322387415, 2e-6},
    {"pressure", "inHg", 1, 3386.389, 2e-4},
    {"pressure", "inH2O", 1, 249.08891, 2e-3},
    {"pressure", "mmH2O", 1, 9.80665, 3e-5},
    {"pressure", "cmH2O", 1, 98.0665, 3e-5},
    {"pressure", "mH2O", 1, 9806.65, 3e-5},
    {"pressure", "kg/cm2", 1, 98066.5, 2e-5},
    {"pressure_gauge", "kPa(g)", 1, 1e3},
    {"pressure_gauge", "bar(g)", 1, 1e5},
    {"pressure_gauge", "mbar(g)", 1, 1e2},
    {"pressure_gauge", "at(g)", 1, 98066.5, 2e-5},
    {"pressure_gauge", "atm(g)", 1, 101325, 5e-6},
    {"pressure_gauge", "torr(g)", 760, 101325, 3e-6},
    {"pressure_gauge", "mtorr(g)", 760000, 101325},
    {"pressure_gauge", "psi(g)", 1, 6894.757293168},
    {"pressure_gauge", "mmHg(g)", 1, 133.322387415, 2e-6},
    {"pressure_gauge", "inHg(g)", 1, 3386.389, 2e-4},
    {"pressure_gauge", "inH2O(g)", 1, 249.08891, 2e-3},
    {"pressure_gauge", "mmH2O(g)", 1, 9.80665, 3e-5},
    {"pressure_gauge", "cmH2O(g)", 1, 98.0665, 3e-5},
    {"pressure_gauge", "mH2O(g)", 1, 9806.65, 3e-5},
    {"pressure_gauge", "kg/cm2(g)", 1, 98066.5, 2e-5},
    {"resistance", "kohm", 1, 1e3},
    {"resistance", "Mohm", 1, 1e6},
    {"respiratory_rate", "Breaths/min", 60, 1},
    {"respiratory_rate", "Breaths/h", 3600, 1},
    {"respiratory_rate", "Hz", 1, 1},
    {"speed", "km/h", 3.6, 1},
    {"speed", "km/s", 1, 1e3},
    {"speed", "mph", 1, 0.44704},
    {"speed", "mi/s", 1, 1609.344},
    {"speed", "kt", 1, 1852.0 / 3600},
    {"speed", "ft/s", 1, 0.3048},
    {"temperature", "F", 32, 0},
    {"temperature", "K", 273.15, 0},
    {"temperature_diff", "dF", 1.8, 1},
    {"temperature_diff", "dK", 1, 1},
    {"time", "ms", 1, 1e-3},
    {"time", "us", 1, 1e-6},
    {"time", "min", 1, 60},
    {"time", "h", 1, 3600},
    {"time", "day", 1, 86400},
    {"torque", "N.cm", 1, 1e-2},
    {"torque", "ft.lb", 1, 0.3048 * 4.4482216152605},
    {"torque", "dyn.cm", 1, 1e-7},
    {"voltage", "mV", 1, 1e-3},
    {"voltage", "uV", 1, 1e-6},
    {"voltage", "kV", 1, 1e3},
    {"voltage", "MV", 1, 1e6},
    {"volume", "cc", 1, 1e-6},
    {"volume", "L", 1, 1e-3},
    {"volume", "ml", 1, 1e-6},
    {"volume", "ul", 1, 1e-9},
    {"volume", "cft", 1, 0.028316846592},
    {"volume", "cin", 1, 1.6387064e-5},
    {"volume", "UKgal", 1, 0.00454609},
    {"volume", "USgal", 1, 0.003785411784},
    {"volume_flow", "cm3/s", 1, 1e-6},
    {"volume_flow", "L/s", 1, 1e-3},
    {"volume_flow", "ml/s", 1, 1e-6},
    {"volume_flow", "m3/min", 60, 1},
    {"volume_flow", "cm3/min", 60, 1e-6},
    {"volume_flow", "L/min", 60, 1e-3},
    {"volume_flow", "ml/min", 60, 1e-6},
    {"volume_flow", "m3/h", 3600, 1},
    {"volume_flow", "L/h", 3600, 1e-3},
    {"volume_flow", "ml/h", 3600, 1e-6},
    {"volume_flow", "UKgal/h", 3600, 0.00454609},
    {"volume_flow", "USgal/h", 3600, 0.003785411784},
    {"volume_flow", "UKgal/min", 60, 0.00454609},
    {"volume_flow", "USgal/min", 60, 0.003785411784},
    {"volume_flow", "UKgal/s", 1, 0.00454609},
    {"volume_flow", "USgal/s", 1, 0.003785411784},
};

UnitConversion conversion(const UnitsModel& m, const UnitID& from, const UnitID& to)
{
    UnitConversion c{-1, -1};
    EXPECT_TRUE(m.convert(from, to, c)) << from.toString() << " -> " << to.toString();
    return c;
}

TEST(UnitsDatabaseTest, TableHasItsQuantitiesAndUnits)
{
    const UnitsModel& m = builtinUnits();
    EXPECT_EQ(35, m.quantityCount());
    int units = 0;
    for (int i = 0; i < m.quantityCount(); ++i) {
        const UnitQuantity& q = m.quantity(i);
        SCOPED_TRACE(q.id.ToStdString());
        units += q.unitCount();
        ASSERT_NE(nullptr, q.root());
        EXPECT_EQ(&q.units.front(), q.root());
        for (const Unit& u : q.units) {
            EXPECT_EQ(u.fromBase, u.relative);
            EXPECT_FALSE(u.user);
            EXPECT_TRUE(u.base.empty());
        }
    }
    EXPECT_EQ(221, units);
    EXPECT_EQ(&m, &builtinUnits());
}

TEST(UnitsDatabaseTest, EveryUnitConvertsToAndFromItsRootAsDefined)
{
    const UnitsModel& m = builtinUnits();
    std::map<std::pair<String, String>, const UnitValue*> byUnit;
    for (const UnitValue& v : unitValues)
        byUnit[{String(v.quantity), String(v.unit)}] = &v;
    int checked = 0;
    for (int i = 0; i < m.quantityCount(); ++i) {
        const UnitQuantity& q = m.quantity(i);
        const UnitID root = q.root()->id;
        for (const Unit& u : q.units) {
            SCOPED_TRACE(u.id.toString().ToStdString());
            if (&u == q.root() || q.id == "unitless" || q.id == "throughput" || q.id == "rel_humidity")
                continue;
            auto it = byUnit.find({q.id, u.id.unit});
            if (u.isRootCandidate() && it == byUnit.end())
                continue;
            ASSERT_NE(byUnit.end(), it) << "no independent value for this unit";
            const UnitValue& v = *it->second;
            expectNear(v.inRoot, conversion(m, u.id, root).apply(v.inUnit), v.tol);
            expectNear(v.inUnit, conversion(m, root, u.id).apply(v.inRoot), v.tol);
            ++checked;
        }
    }
    EXPECT_EQ(int(std::size(unitValues)), checked);
}

TEST(UnitsDatabaseTest, ConversionsBetweenNonRootUnitsAndOffsets)
{
    struct Case
    {
        const char* quantity;
        const char* from;
        const char* to;
        double x;
        double y;
        double tol = tight;
    };
    const Case cases[] = {
        {"distance", "in", "mm", 1, 25.4},
        {"distance", "mi", "km", 1, 1.609344},
        {"distance", "ft", "in", 1, 12},
        {"force", "lbf", "N", 1, 4.4482216152605},
        {"force", "N", "lbf", 4.4482216152605, 1},
        {"pressure", "psi", "Pa", 1, 6894.757293168},
        {"pressure", "psi", "kPa", 1, 6.894757293168},
        {"pressure", "bar", "psi", 1, 1e5 / 6894.757293168},
        {"pressure", "kPa", "bar", 101.325, 1.01325},
        {"pressure_gauge", "psi(g)", "kPa(g)", 1, 6.894757293168},
        {"speed", "mph", "m/s", 1, 0.44704},
        {"speed", "km/h", "mph", 160.9344, 100},
        {"speed", "kph", "mph", 160.9344, 100},
        {"speed", "kt", "km/h", 1, 1.852},
        {"temperature", "C", "K", 0, 273.15},
        {"temperature", "K", "C", 273.15, 0},
        {"temperature", "F", "C", 32, 0},
        {"temperature", "C", "F", 0, 32},
        {"temperature", "C", "F", 100, 212},
        {"temperature", "F", "C", 212, 100},
        {"temperature", "F", "K", 32, 273.15},
        {"temperature", "K", "F", 0, -459.67},
        {"temperature", "K", "F", 373.15, 212},
        {"temperature", "C", "F", -40, -40},
        {"temperature", "F", "C", -40, -40},
        {"temperature_diff", "dC", "dF", 10, 18},
        {"temperature_diff", "dF", "dK", 18, 10},
        {"energy", "kW.h", "MJ", 1, 3.6},
        {"power", "hp", "kW", 1, 0.74569987158227022, 1e-9},
        {"time", "day", "min", 1, 1440},
        {"volume", "USgal", "L", 1, 3.785411784},
        {"volume", "UKgal", "USgal", 1, 4.54609 / 3.785411784},
        {"mass", "lb", "kg", 1, 0.45359237},
        {"angular_speed", "rpm", "Hz", 60, 1},
        {"data_size", "MiB", "kB", 1, 1048.576},
        {"afr", "AFR Gasoline", "AFR Ethanol", 14.7, 9.0},
        {"far", "FAR Methanol", "phi", 0.15625, 1},
        {"torque", "ft.lb", "N.m", 1, 0.3048 * 4.4482216152605},
        {"fraction", "%", "frac", 12.5, 0.125},
    };
    const UnitsModel& m = builtinUnits();
    for (const Case& c : cases) {
        const UnitID from(c.from, c.quantity), to(c.to, c.quantity);
        SCOPED_TRACE(from.toString().ToStdString() + " -> " + c.to);
        expectNear(c.y, conversion(m, from, to).apply(c.x), c.tol);
    }
}

TEST(UnitsDatabaseTest, EveryPairOfUnitsRoundTrips)
{
    const UnitsModel& m = builtinUnits();
    for (int i = 0; i < m.quantityCount(); ++i) {
        const UnitQuantity& q = m.quantity(i);
        for (const Unit& a : q.units) {
            for (const Unit& b : q.units) {
                if (a.id.unit.empty())
                    continue;
                SCOPED_TRACE((a.id.toString() + " <-> " + b.id.unit).ToStdString());
                const UnitConversion there = conversion(m, a.id, b.id);
                const UnitConversion back = conversion(m, b.id, a.id);
                for (double x : {-40.0, 0.0, 1.0, 123.456})
                    expectNear(x, back.apply(there.apply(x)), 1e-12);
            }
        }
    }
}

TEST(UnitsDatabaseTest, ConvertRefusesDifferentQuantitiesAndUnknownUnits)
{
    struct Case
    {
        const char* name;
        UnitID from;
        UnitID to;
    };
    const Case cases[] = {
        {"absolute and gauge pressure", UnitID("kPa", "pressure"), UnitID("kPa(g)", "pressure_gauge")},
        {"unknown unit", UnitID("furlong", "distance"), UnitID("m", "distance")},
        {"unknown target", UnitID("m", "distance"), UnitID("furlong", "distance")},
        {"unknown quantity", UnitID("x", "nothing"), UnitID("x", "nothing")},
        {"no quantity", UnitID("m", ""), UnitID("km", "")},
        {"empty identifiers", UnitID(), UnitID()},
        {"case matters", UnitID("KPA", "pressure"), UnitID("Pa", "pressure")},
    };
    const UnitsModel& m = builtinUnits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitConversion out{7, 8};
        EXPECT_FALSE(m.convert(c.from, c.to, out));
        EXPECT_EQ((UnitConversion{7, 8}), out);
        EXPECT_FALSE(m.canConvert(c.from, c.to));
    }
    EXPECT_TRUE(m.canConvert(UnitID("kpa", "pressure"), UnitID("psi", "pressure")));
}

TEST(UnitsDatabaseTest, ResolveCompletesBareUnitTexts)
{
    struct Case
    {
        const char* text;
        const char* quantity;
        const char* unit;
    };
    const Case cases[] = {
        {"Hz", "angular_speed", "Hz"},
        {"%", "fraction", "%"},
        {"RPM", "angular_speed", "rpm"},
        {"Metres / Second Squared", "acceleration", "m/s/s"},
        {"speed:KPH", "speed", "km/h"},
        {"psi", "pressure", "psi"},
        {"pressure_gauge:psi(g)", "pressure_gauge", "psi(g)"},
    };
    const UnitsModel& m = builtinUnits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UnitID id{String(c.text)};
        ASSERT_NE(nullptr, m.resolve(id));
        EXPECT_EQ(UnitID(c.unit, c.quantity), id);
        EXPECT_EQ(id, m.canonicalId(UnitID(String(c.text))));
    }

    UnitID variant(String("km/h"));
    variant.variant = "gps";
    ASSERT_NE(nullptr, m.resolve(variant));
    EXPECT_EQ(String("speed:km/h:gps"), variant.toString());

    UnitID unknown(String("speed:furlong/fortnight"));
    EXPECT_EQ(nullptr, m.resolve(unknown));
    EXPECT_EQ(String("speed:furlong/fortnight"), unknown.toString());
    EXPECT_EQ(unknown, m.canonicalId(unknown));

    UnitID empty;
    const Unit* unitless = m.resolve(empty);
    ASSERT_NE(nullptr, unitless);
    EXPECT_EQ(String("Unitless"), unitless->name);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(UnitsDatabaseTest, FindUnitOverloadsDifferInAliases)
{
    const UnitsModel& m = builtinUnits();
    EXPECT_EQ(nullptr, m.findUnit(UnitID("KPH", "speed")));
    const UnitQuantity* q = nullptr;
    const Unit* u = m.findUnit(UnitID("KPH", "speed"), &q);
    ASSERT_NE(nullptr, u);
    EXPECT_EQ(String("km/h"), u->id.unit);
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(String("speed"), q->id);
    // Without a quantity the plain overload looks at unit texts, then long names.
    const Unit* byName = m.findUnit(UnitID("Kilopascal", ""));
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(String("kPa"), byName->id.unit);
    EXPECT_EQ(nullptr, m.findUnit(UnitID("kpa", "")));
    EXPECT_EQ(nullptr, m.findUnit(UnitID("nothing", ""), &q));
    EXPECT_EQ(nullptr, q);
}

TEST(UnitsDatabaseTest, DisplayTextAndQuantitiesOf)
{
    const UnitsModel& m = builtinUnits();
    EXPECT_EQ(String(L"m/s\u00B2"), m.displayText(UnitID("m/s/s", "acceleration")));
    EXPECT_EQ(String(L"\u00B0C"), m.displayText(UnitID("C", "temperature")));
    EXPECT_EQ(String("bogus"), m.displayText(UnitID("bogus", "")));

    std::vector<String> qs{"stale"};
    m.quantitiesOf(UnitID("Hz", ""), qs);
    EXPECT_EQ((std::vector<String>{"angular_speed", "frequency", "heart_rate", "respiratory_rate"}), qs);
    m.quantitiesOf(UnitID("anything", "speed"), qs);
    EXPECT_EQ(std::vector<String>{"speed"}, qs);
    m.quantitiesOf(UnitID("bogus", ""), qs);
    EXPECT_TRUE(qs.empty());
}

TEST(UnitsModelTest, RowsTextsFlagsAndSort)
{
    UnitsModel m;
    m.addQuantity("zeta", "");
    m.addQuantity("b", "Alpha");
    m.addQuantity("c", "beta");
    int inserted = 0;
    m.rowsInserted.connect([&](const orvo::ModelIndex&, int, int) { ++inserted; });
    m.addQuantity("d", "Gamma");
    EXPECT_EQ(1, inserted);

    EXPECT_EQ(String("zeta"), m.text(m.createIndex(0, 0)));
    EXPECT_EQ(String("Alpha"), m.text(m.createIndex(1, 0), orvo::RoleEdit));
    EXPECT_EQ(String(), m.text(m.createIndex(1, 0), orvo::RoleDescription));
    EXPECT_EQ(String(), m.text(m.createIndex(9, 0)));
    EXPECT_EQ(7u, m.flags(m.createIndex(0, 0)));
    EXPECT_EQ(0u, m.flags(m.createIndex(9, 0)));

    const UnitQuantity* first = &m.quantity(0);
    m.sort(0, 1);
    std::vector<String> order;
    for (int i = 0; i < m.quantityCount(); ++i)
        order.push_back(m.quantity(i).id);
    EXPECT_EQ((std::vector<String>{"b", "c", "d", "zeta"}), order);
    // The objects move with their owning pointers.
    EXPECT_EQ(first, &m.quantity(3));
    m.sort(5, 2);
    EXPECT_EQ(String("zeta"), m.quantity(0).id);

    UnitsModel copy(m);
    EXPECT_EQ(4, copy.quantityCount());
    EXPECT_NE(&m.quantity(0), &copy.quantity(0));
    copy.quantity(0).addUnit(Unit("X", "x", 1, 0));
    EXPECT_EQ(0, m.quantity(0).unitCount());
}

TEST(UnitQuantityTest, UnitRowsAndEditing)
{
    UnitsModel copy(builtinUnits());
    UnitQuantity& p = *copy.findQuantity("pressure");
    const orvo::ModelIndex kpa = p.createIndex(1, 0);
    EXPECT_EQ(String("Kilopascal [kPa]"), p.text(kpa));
    EXPECT_EQ(String("pressure:kPa"), p.text(kpa, orvo::RoleEdit));
    EXPECT_EQ(String("kPa"), p.text(kpa, orvo::units::RoleUnitName));
    EXPECT_EQ(String(), p.text(kpa, orvo::RoleDescription));
    EXPECT_EQ(String(), p.text(p.createIndex(99, 0)));
    EXPECT_EQ(5u, p.flags(kpa));
    EXPECT_EQ(17, p.rowCount());
    EXPECT_EQ(0, p.rowCount(kpa));

    int removed = 0;
    p.rowsRemoved.connect([&](const orvo::ModelIndex&, int a, int b) { removed += b - a + 1; });
    EXPECT_TRUE(p.removeUnit(UnitID("kPa", "")));
    EXPECT_FALSE(p.removeUnit(UnitID("kPa", "")));
    p.removeUnitAt(100);
    EXPECT_EQ(1, removed);
    Unit mine("Mine", "mine", 2, 0);
    p.insertUnitFront(mine);
    EXPECT_EQ(String("pressure"), p.units.front().id.quantity);
    p.clearUnits();
    EXPECT_EQ(1 + 17, removed);
    EXPECT_EQ(nullptr, p.root());
    EXPECT_NE(nullptr, builtinUnits().findQuantity("pressure")->find(UnitID("kPa", "")));
}

} // namespace
