#include "orvo/orvo_units_unitsmodel.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitgraph.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace orvo::units {

namespace {

struct UnitRow
{
    const wchar_t* unit;
    /// Null: the unit text is also the symbol.
    const wchar_t* symbol;
    const wchar_t* name;
    double m;
    double c = 0.0;
    std::initializer_list<const wchar_t*> aliases = {};
};

struct QuantityRow
{
    const wchar_t* id;
    const wchar_t* name;
    std::initializer_list<UnitRow> units;
};

constexpr double pi = std::numbers::pi;
constexpr double inch = 0.0254;              // m
constexpr double foot = 0.3048;              // m
constexpr double mile = 1609.344;            // m
constexpr double gravity = 9.80665;          // m/s²
constexpr double poundForce = 4.4482216152605; // N
constexpr double psi = 6894.757293168;       // Pa
constexpr double pound = 453.59237;          // g
constexpr double ounce = 28.349523125;       // g
constexpr double calorie = 4.184;            // J (thermochemical)
constexpr double ukGallon = 0.00454609;      // m³
constexpr double usGallon = 0.003785411784;  // m³
constexpr double torr = 760.0 / 101325.0;    // torr per Pa
constexpr double horsepower = 745.69987158227022; // W (mechanical)

// Pressure factors kept at the precision the unit files and definitions have always used.
constexpr double atTechnical = 1.0197e-05;
constexpr double atmStandard = 9.8692e-06;
constexpr double inHg = 0.000295333727;
constexpr double inH2O = 0.00402;
constexpr double mmH2O = 0.101974;

const QuantityRow builtinTable[] = {
    {L"unitless", L"-", {{L"", L"", L"Unitless", 1}}},
    {L"acceleration", L"Acceleration / Gravity",
     {{L"m/s/s", L"m/s\u00B2", L"Metres / Second Squared", 1},
      {L"G", nullptr, L"G Force", 1 / gravity},
      {L"mG", nullptr, L"Milli G Force", 1e3 / gravity},
      {L"uG", L"\u00B5G", L"Micro G Force", 1e6 / gravity},
      {L"mm/s/s", L"mm/s\u00B2", L"Millimetres / Second Squared", 1e3},
      {L"ft/s/s", L"ft/s\u00B2", L"Feet / Second Squared", 1 / foot},
      {L"in/s/s", L"in/s\u00B2", L"Inches / Second Squared", 1 / inch}}},
    {L"afr", L"Air Fuel Ratio",
     {{L"LA", L"\u03BB", L"Lambda", 1},
      {L"AFR", L"AFR (\u03BB)", L"AFR (Lambda)", 1},
      {L"AFR Ethanol", nullptr, L"AFR Ethanol", 9.0},
      {L"AFR Methanol", nullptr, L"AFR Methanol", 6.4},
      {L"AFR Gasoline", nullptr, L"AFR Gasoline", 14.7},
      {L"AFR Diesel", nullptr, L"AFR Diesel", 14.5},
      {L"AFR Propane", nullptr, L"AFR Propane", 15.5},
      {L"AFR H2", nullptr, L"AFR Hydrogen", 34.0},
      {L"AFR GNG", nullptr, L"AFR CNG", 17.2}}},
    {L"far", L"Fuel Air Ratio",
     {{L"phi", L"\u03D5", L"Phi", 1},
      {L"FAR Ethanol", nullptr, L"FAR Ethanol", 1 / 9.0},
      {L"FAR Methanol", nullptr, L"FAR Methanol", 1 / 6.4},
      {L"FAR Gasoline", nullptr, L"FAR Gasoline", 1 / 14.7},
      {L"FAR Diesel", nullptr, L"FAR Diesel", 1 / 14.5},
      {L"FAR Propane", nullptr, L"FAR Propane", 1 / 15.5},
      {L"FAR H2", nullptr, L"FAR Hydrogen", 1 / 34.0},
      {L"FAR GNG", nullptr, L"FAR CNG", 1 / 17.2}}},
    {L"angle", L"Angle",
     {{L"rad", nullptr, L"Radian", 1},
      {L"deg", L"\u00B0", L"Degree", 180 / pi},
      {L"rev", nullptr, L"Revolution", 1 / (2 * pi)}}},
    {L"angular_accel", L"Angular Acceleration",
     {{L"rad/s/s", L"rad/s\u00B2", L"Radians / Second Squared", 1},
      {L"deg/s/s", L"deg/s\u00B2", L"Degrees / Second Squared", 180 / pi},
      {L"rev/s/s", L"rev/s\u00B2", L"Revolutions / Second Squared", 1 / (2 * pi)},
      {L"rpm/s", nullptr, L"RPM / Second", 60 / (2 * pi)}}},
    {L"angular_speed", L"Angular Speed",
     {{L"rad/s", L"\u03C9", L"Radians / Second", 1},
      {L"deg/s", L"\u00B0/s", L"Degrees / Second", 180 / pi},
      {L"rps", nullptr, L"Revolutions / Second", 1 / (2 * pi)},
      {L"rpm", nullptr, L"Revolutions / Minute", 60 / (2 * pi), 0, {L"RPM"}},
      {L"rph", nullptr, L"Revolutions / Hour", 3600 / (2 * pi)},
      {L"Hz", nullptr, L"Hertz", 1 / (2 * pi)}}},
    {L"area", L"Area",
     {{L"m2", L"m\u00B2", L"Square Metres", 1},
      {L"km2", L"km\u00B2", L"Square Kilometres", 1e-6},
      {L"mm2", L"mm\u00B2", L"Square Millimetres", 1e6},
      {L"ft2", L"ft\u00B2", L"Square Feet", 1 / (foot * foot)}}},
    {L"current", L"Current",
     {{L"A", nullptr, L"Amp", 1},
      {L"kA", nullptr, L"Kiloamp", 1e-3},
      {L"MA", nullptr, L"Megaamp", 1e-6},
      {L"mA", nullptr, L"Milliamp", 1e3},
      {L"uA", L"\u00B5A", L"Microamp", 1e6}}},
    {L"data_size", L"Data Size",
     {{L"B", nullptr, L"Byte", 1},
      {L"kB", nullptr, L"Kilobyte", 1e-3},
      {L"MB", nullptr, L"Megabyte", 1e-6},
      {L"GB", nullptr, L"Gigabyte", 1e-9},
      {L"TB", nullptr, L"Terabyte", 1e-12},
      {L"KiB", nullptr, L"Kibibyte", 0x1p-10},
      {L"MiB", nullptr, L"Mebibyte", 0x1p-20},
      {L"GiB", nullptr, L"Gibibyte", 0x1p-30},
      {L"TiB", nullptr, L"Tebibyte", 0x1p-40}}},
    {L"distance", L"Distance",
     {{L"m", nullptr, L"Metre", 1},
      {L"km", nullptr, L"Kilometre", 1e-3},
      {L"cm", nullptr, L"Centimetre", 1e2},
      {L"mm", nullptr, L"Millimetre", 1e3},
      {L"mi", nullptr, L"Mile", 1 / mile},
      {L"yd", nullptr, L"Yard", 1 / (3 * foot)},
      {L"ft", nullptr, L"Foot", 1 / foot},
      {L"in", nullptr, L"Inch", 1 / inch},
      {L"ly", nullptr, L"Light Year", 1 / 9460730472580800.0}}},
    {L"energy", L"Energy",
     {{L"J", nullptr, L"Joule", 1},
      {L"kJ", nullptr, L"Kilojoule", 1e-3},
      {L"MJ", nullptr, L"Megajoule", 1e-6},
      {L"cal", nullptr, L"Calorie", 1 / calorie},
      {L"kcal", nullptr, L"Kilocalorie", 1e-3 / calorie},
      {L"W.s", nullptr, L"Watt Second", 1},
      {L"W.h", nullptr, L"Watt Hour", 1 / 3600.0},
      {L"kW.h", nullptr, L"Kilowatt Hour", 1 / 3.6e6}}},
    {L"force", L"Force", {{L"N", nullptr, L"Newton", 1}, {L"lbf", nullptr, L"Pounds Force", 1 / poundForce}}},
    {L"frequency", L"Frequency",
     {{L"Hz", nullptr, L"Hertz", 1},
      {L"kHz", nullptr, L"Kilohertz", 1e-3},
      {L"MHz", nullptr, L"Megahertz", 1e-6},
      {L"GHz", nullptr, L"Gigahertz", 1e-9},
      {L"THz", nullptr, L"Terahertz", 1e-12}}},
    {L"fraction", L"Fraction / Percent", {{L"frac", nullptr, L"Fraction", 1}, {L"%", nullptr, L"Percent", 100}}},
    {L"fuel_economy", L"Fuel Economy",
     {{L"km/L", nullptr, L"Kilometres / Litre", 1},
      {L"mpg UK", nullptr, L"Miles / UK Gallon", ukGallon * 1e3 * 1e3 / mile},
      {L"mpg US", nullptr, L"Miles / US Gallon", usGallon * 1e3 * 1e3 / mile}}},
    {L"fuel_consumption", L"Fuel Consumption",
     {{L"L/km", nullptr, L"Litres / Kilometre", 1},
      {L"L/100km", nullptr, L"Litres / 100 Kilometres", 100},
      {L"UKgal/mile", nullptr, L"UK Gallons / Mile", mile / (ukGallon * 1e3 * 1e3), 0, {L"UK g/mile"}},
      {L"USgal/mile", nullptr, L"US Gallons / Mile", mile / (usGallon * 1e3 * 1e3), 0, {L"US g/mile"}}}},
    {L"heart_rate", L"Heart Rate",
     {{L"Beats/s", nullptr, L"Beats / Second", 1},
      {L"bpm", nullptr, L"Beats / Minute", 60},
      {L"Beats/h", nullptr, L"Beats / Hour", 3600},
      {L"Hz", nullptr, L"Hertz", 1}}},
    {L"rel_humidity", L"Humidity (Relative)", {{L"%", nullptr, L"Percent", 1}}},
    {L"mass", L"Mass",
     {{L"g", nullptr, L"Gram", 1},
      {L"kg", nullptr, L"Kilogram", 1e-3},
      {L"t", nullptr, L"Metric Tonne", 1e-6},
      {L"mg", nullptr, L"Milligram", 1e3},
      {L"ug", L"\u00B5g", L"Microgram", 1e6},
      {L"oz", nullptr, L"Ounce", 1 / ounce},
      {L"lb", nullptr, L"Pound", 1 / pound}}},
    {L"mass_flow", L"Mass Flow",
     {{L"g/s", nullptr, L"Grams / Second", 1},
      {L"g/min", nullptr, L"Grams / Minute", 60},
      {L"g/h", nullptr, L"Grams / Hour", 3600},
      {L"kg/s", nullptr, L"Kilograms / Second", 1e-3},
      {L"kg/min", nullptr, L"Kilograms / Minute", 60e-3},
      {L"kg/h", nullptr, L"Kilograms / Hour", 3600e-3},
      {L"lb/s", nullptr, L"Pounds / Second", 1 / pound},
      {L"lb/min", nullptr, L"Pounds / Minute", 60 / pound},
      {L"lb/h", nullptr, L"Pounds / Hour", 3600 / pound},
      {L"oz/s", nullptr, L"Ounce / Second", 1 / ounce},
      {L"oz/min", nullptr, L"Ounce / Minute", 60 / ounce},
      {L"oz/h", nullptr, L"Ounce / Hour", 3600 / ounce}}},
    {L"power", L"Power",
     {{L"W", nullptr, L"Watt", 1},
      {L"mW", nullptr, L"Milliwatt", 1e3},
      {L"kW", nullptr, L"Kilowatt", 1e-3},
      {L"MW", nullptr, L"Megawatt", 1e-6},
      {L"GW", nullptr, L"Gigawatt", 1e-9},
      {L"hp", nullptr, L"Horsepower", 1 / horsepower},
      {L"J/s", nullptr, L"Joules / Second", 1},
      {L"cal/s", nullptr, L"Calories / Second", 1 / calorie},
      {L"cal/min", nullptr, L"Calories / Minute", 60 / calorie},
      {L"cal/hour", nullptr, L"Calories / Hour", 3600 / calorie},
      {L"kcal/s", nullptr, L"Kilocalories / Second", 1e-3 / calorie},
      {L"kcal/min", nullptr, L"Kilocalories / Minute", 60e-3 / calorie},
      {L"kcal/hour", nullptr, L"Kilocalories / Hour", 3600e-3 / calorie}}},
    {L"pressure", L"Pressure",
     {{L"Pa", nullptr, L"Pascal", 1},
      {L"kPa", nullptr, L"Kilopascal", 1e-3, 0, {L"kpa"}},
      {L"MPa", nullptr, L"Megapascal", 1e-6},
      {L"bar", nullptr, L"Bar", 1e-5},
      {L"mbar", nullptr, L"Millibar", 1e-2},
      {L"at", nullptr, L"Atmosphere (Technical)", atTechnical},
      {L"atm", nullptr, L"Atmosphere (Standard)", atmStandard},
      {L"torr", nullptr, L"Torr", torr},
      {L"mtorr", nullptr, L"Millitorr", torr * 1e3},
      {L"psi", nullptr, L"Pounds / Square Inch", 1 / psi},
      {L"mmHg", nullptr, L"Millimetres of Mercury", torr},
      {L"inHg", nullptr, L"Inches of Mercury", inHg},
      {L"inH2O", nullptr, L"Inches of Water", inH2O},
      {L"mmH2O", nullptr, L"Millimetres of Water", mmH2O},
      {L"cmH2O", nullptr, L"Centimetres of Water", mmH2O / 10},
      {L"mH2O", nullptr, L"Metres of Water", mmH2O / 1000},
      {L"kg/cm2", L"kg/cm\u00B2", L"Kilograms per Square Centimetre", atTechnical}}},
    {L"pressure_gauge", L"Pressure (Gauge)",
     {{L"Pa(g)", nullptr, L"Pascal (gauge)", 1},
      {L"kPa(g)", nullptr, L"Kilopascal (gauge)", 1e-3},
      {L"bar(g)", nullptr, L"Bar (gauge)", 1e-5},
      {L"mbar(g)", nullptr, L"Millibar (gauge)", 1e-2},
      {L"at(g)", nullptr, L"Atmosphere (Technical) (gauge)", atTechnical},
      {L"atm(g)", nullptr, L"Atmosphere (gauge)", atmStandard},
      {L"torr(g)", nullptr, L"Torr (gauge)", 0.0075006},
      {L"mtorr(g)", nullptr, L"Millitorr (gauge)", torr * 1e3},
      {L"psi(g)", nullptr, L"Pounds / Square Inch (gauge)", 1 / psi},
      {L"mmHg(g)", nullptr, L"Millimetres of Mercury (gauge)", torr},
      {L"inHg(g)", nullptr, L"Inches of Mercury (gauge)", inHg},
      {L"inH2O(g)", nullptr, L"Inches of Water (gauge)", inH2O},
      {L"mmH2O(g)", nullptr, L"Millimetres of Water (gauge)", mmH2O},
      {L"cmH2O(g)", nullptr, L"Centimetres of Water (gauge)", mmH2O / 10},
      {L"mH2O(g)", nullptr, L"Metres of Water (gauge)", mmH2O / 1000},
      {L"kg/cm2(g)", L"kg/cm\u00B2(g)", L"Kilograms per Square Centimetre (gauge)", atTechnical}}},
    {L"resistance", L"Resistance",
     {{L"ohm", L"\u2126", L"Ohm", 1},
      {L"kohm", L"k\u2126", L"Kiloohm", 1e-3},
      {L"Mohm", L"M\u2126", L"Megaohm", 1e-6}}},
    {L"respiratory_rate", L"Respiratory Rate",
     {{L"Breaths/s", nullptr, L"Breaths / Second", 1},
      {L"Breaths/min", nullptr, L"Breaths / Minute", 60},
      {L"Breaths/h", nullptr, L"Breaths / Hour", 3600},
      {L"Hz", nullptr, L"Hertz", 1}}},
    {L"speed", L"Speed",
     {{L"m/s", nullptr, L"Metres / Second", 1},
      {L"km/h", nullptr, L"Kilometres / Hour", 3.6, 0, {L"KPH", L"kph"}},
      {L"km/s", nullptr, L"Kilometres / Second", 1e-3, 0, {L"kps"}},
      {L"mph", nullptr, L"Miles / Hour", 3600 / mile, 0, {L"MPH"}},
      {L"mi/s", nullptr, L"Miles / Second", 1 / mile},
      {L"kt", nullptr, L"Knots", 3600 / 1852.0, 0, {L"knots"}},
      {L"ft/s", nullptr, L"Feet / Second", 1 / foot}}},
    {L"temperature", L"Temperature",
     {{L"C", L"\u00B0C", L"Celsius", 1},
      {L"F", L"\u00B0F", L"Fahrenheit", 1.8, 32},
      {L"K", nullptr, L"Kelvin", 1, 273.15}}},
    {L"temperature_diff", L"Temperature Difference",
     {{L"dC", L"\u0394\u00B0C", L"Celsius", 1},
      {L"dF", L"\u0394\u00B0F", L"Fahrenheit", 1.8},
      {L"dK", L"\u0394K", L"Kelvin", 1}}},
    {L"throughput", L"Throughput", {{L"Packets/s", nullptr, L"Packets / Second", 1}}},
    {L"time", L"Time",
     {{L"s", nullptr, L"Second", 1},
      {L"ms", nullptr, L"Millisecond", 1e3},
      {L"us", L"\u00B5s", L"Microsecond", 1e6},
      {L"min", nullptr, L"Minute", 1 / 60.0},
      {L"h", nullptr, L"Hour", 1 / 3600.0},
      {L"day", nullptr, L"Day", 1 / 86400.0}}},
    {L"torque", L"Torque",
     {{L"N.m", nullptr, L"Newton Metre", 1},
      {L"N.cm", nullptr, L"Newton Centimetre", 100},
      {L"ft.lb", nullptr, L"Foot Pound", 1 / (foot * poundForce)},
      {L"dyn.cm", nullptr, L"Dyne Centimetre", 1e7}}},
    {L"voltage", L"Voltage",
     {{L"V", nullptr, L"Volt", 1},
      {L"mV", nullptr, L"Millivolt", 1e3},
      {L"uV", L"\u00B5V", L"Microvolt", 1e6},
      {L"kV", nullptr, L"Kilovolt", 1e-3, 0, {L"KV"}},
      {L"MV", nullptr, L"Megavolt", 1e-6}}},
    {L"volume", L"Volume",
     {{L"m3", L"m\u00B3", L"Cubic Metre", 1},
      {L"cc", nullptr, L"Cubic Centimetre", 1e6},
      {L"L", nullptr, L"Litre", 1e3},
      {L"ml", nullptr, L"Millilitre", 1e6},
      {L"ul", L"\u00B5l", L"Microlitre", 1e9},
      {L"cft", L"ft\u00B3", L"Cubic Foot", 1 / (foot * foot * foot)},
      {L"cin", L"in\u00B3", L"Cubic Inch", 1 / (inch * inch * inch)},
      {L"UKgal", nullptr, L"UK Gallon", 1 / ukGallon},
      {L"USgal", nullptr, L"US Gallon", 1 / usGallon}}},
    {L"volume_flow", L"Volume Flow",
     {{L"m3/s", L"m\u00B3/s", L"Cubic Metre / Second", 1},
      {L"cm3/s", L"cm\u00B3/s", L"Cubic Centimetre / Second", 1e6},
      {L"L/s", nullptr, L"Litre / Second", 1e3},
      {L"ml/s", nullptr, L"Millilitre / Second", 1e6},
      {L"m3/min", L"m\u00B3/min", L"Cubic Metre / Minute", 60},
      {L"cm3/min", L"cm\u00B3/min", L"Cubic Centimetre / Minute", 60e6},
      {L"L/min", nullptr, L"Litre / Minute", 60e3},
      {L"ml/min", nullptr, L"Millilitre / Minute", 60e6},
      {L"m3/h", L"m\u00B3/h", L"Cubic Metre / Hour", 3600},
      {L"L/h", nullptr, L"Litre / Hour", 3600e3},
      {L"ml/h", nullptr, L"Millilitre / Hour", 3600e6},
      {L"UKgal/h", nullptr, L"UK Gallon / Hour", 3600 / ukGallon},
      {L"USgal/h", nullptr, L"US Gallon / Hour", 3600 / usGallon},
      {L"UKgal/min", nullptr, L"UK Gallon / Minute", 60 / ukGallon},
      {L"USgal/min", nullptr, L"US Gallon / Minute", 60 / usGallon},
      {L"UKgal/s", nullptr, L"UK Gallon / Second", 1 / ukGallon},
      {L"USgal/s", nullptr, L"US Gallon / Second", 1 / usGallon}}},
};

void fillBuiltin(UnitsModel& model)
{
    model.clear();
    for (const QuantityRow& q : builtinTable) {
        UnitQuantity& quantity = model.addQuantity(q.id, translate(q.name));
        for (const UnitRow& r : q.units) {
            Unit unit(translate(r.name), r.symbol ? r.symbol : r.unit, r.unit, r.m, r.c);
            for (const wchar_t* a : r.aliases)
                unit.aliases.emplace_back(a);
            quantity.addUnit(unit);
        }
    }
}

void storeUnit(Archive& ar, Unit& u)
{
    String id = u.id.toString();
    serializeAttribute(ar, L"id", id);
    serializeAttribute(ar, L"name", u.name);
    serializeAttribute(ar, L"unit", u.symbol);
    serializeAttribute(ar, L"m", u.fromBase.factor);
    serializeAttribute(ar, L"c", u.fromBase.offset);
    if (!u.base.empty()) {
        serializeAttribute(ar, L"rel_m", u.relative.factor);
        serializeAttribute(ar, L"rel_c", u.relative.offset);
    }
    if (!u.description.empty())
        serializeChild(ar, L"description", u.description);
    if (!u.attributes.empty())
        serializeChild(ar, L"attributes", u.attributes);
    if (!u.aliases.empty())
        serializeChild(ar, L"aliases", u.aliases);
    if (!u.base.empty())
        serializeAttribute(ar, L"rel", u.base);
}

/// A unit as a file gives it; a conversion pair the file lacks keeps factor 0 for completion.
Unit loadUnit(Archive& ar)
{
    Unit u;
    u.fromBase.factor = 0;
    u.relative.factor = 0;
    String id;
    serializeAttribute(ar, L"id", id);
    serializeAttribute(ar, L"long_name", u.name);
    serializeAttribute(ar, L"display_unit", u.symbol);
    serializeAttribute(ar, L"name", u.name);
    serializeAttribute(ar, L"unit", u.symbol);
    serializeAttribute(ar, L"m", u.fromBase.factor);
    serializeAttribute(ar, L"c", u.fromBase.offset);
    serializeAttribute(ar, L"rel_m", u.relative.factor);
    serializeAttribute(ar, L"rel_c", u.relative.offset);
    serializeChild(ar, L"description", u.description);
    serializeChild(ar, L"attributes", u.attributes);
    serializeChild(ar, L"aliases", u.aliases);
    serializeAttribute(ar, L"rel", u.base);
    serializeAttribute(ar, L"user_src", u.base);
    u.id = UnitID(id);
    if (u.base.Find(L':') != wxNOT_FOUND) {
        const UnitID source(u.base);
        if (!source.quantity.IsSameAs(u.id.quantity))
            throw Exception(translate("relative unit quanitity does not match unit ID"));
        u.base = source.unit;
    }
    u.user = true;
    return u;
}

void loadQuantity(Archive& ar, UnitsModel& model)
{
    String id, name, description;
    bool override = false;
    std::map<String, String> attributes;
    serializeAttribute(ar, L"id", id);
    serializeAttribute(ar, L"name", name);
    serializeAttribute(ar, L"override", override);
    if (id.empty()) {
        ar.reportError(translate("Loading units: Ignored 'quantity' with empty 'id' attribute"));
        return;
    }
    serializeChild(ar, L"description", description);
    serializeChild(ar, L"attributes", attributes);
    std::vector<Unit> units;
    {
        ArchiveElementIterator it(ar, L"unit");
        while (it.next())
            units.push_back(loadUnit(ar));
    }
    UnitQuantity& q = model.addQuantity(id, name);
    q.attributes = std::move(attributes);
    q.description = std::move(description);
    for (const Unit& u : units)
        q.addUnit(u);
    q.override = override;
}

void storeQuantity(Archive& ar, UnitQuantity& q)
{
    serializeAttribute(ar, L"id", q.id);
    serializeAttribute(ar, L"name", q.name);
    if (!q.description.empty())
        serializeChild(ar, L"description", q.description);
    if (!q.attributes.empty())
        serializeChild(ar, L"attributes", q.attributes);
    for (Unit& u : q.units) {
        ArchiveElementScope scope(ar, L"unit");
        if (scope.isOpen())
            storeUnit(ar, u);
    }
}

} // namespace

void UnitsModel::serialize(Archive& archive)
{
    if (archive.isLoading()) {
        // Read into a scratch model first so that a failing unit appends nothing.
        UnitsModel read;
        {
            ArchiveElementIterator it(archive, L"quantity");
            while (it.next())
                loadQuantity(archive, read);
        }
        for (const UnitQuantity& q : read.m_items)
            appendQuantity(q);
        return;
    }
    for (UnitQuantity& q : m_items) {
        ArchiveElementScope scope(archive, L"quantity");
        if (scope.isOpen())
            storeQuantity(archive, q);
    }
}

void UnitsModel::toXmlString(String& text)
{
    ArchiveXml ar(Archive::Save);
    {
        ArchiveElementScope scope(ar, L"units");
        serialize(ar);
    }
    ar.writeToString(text, true);
}

void UnitsModel::fromXmlString(const String& text)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(text);
    ArchiveElementScope scope(ar, L"units");
    if (scope.isOpen())
        serialize(ar);
}

UnitsModel::UnitsModel(const UnitsModel& other) : UnitsModelBase(other.traits())
{
    m_items = other.m_items;
}

UnitsModel::UnitsModel(UnitsModel&& other) noexcept : UnitsModelBase(other.traits())
{
    m_items = std::move(other.m_items);
}

UnitsModel& UnitsModel::operator=(const UnitsModel& other)
{
    if (this != &other) {
        aboutToReset.emit();
        m_items = other.m_items;
        notifyReset();
    }
    return *this;
}

UnitsModel& UnitsModel::operator=(UnitsModel&& other) noexcept
{
    if (this != &other) {
        aboutToReset.emit();
        m_items = std::move(other.m_items);
        notifyReset();
    }
    return *this;
}

UnitsModel::~UnitsModel() = default;

UnitQuantity& UnitsModel::addQuantity(const String& id, const String& name)
{
    append(UnitQuantity(id, name));
    notifyChanged();
    return m_items.back();
}

UnitQuantity& UnitsModel::appendQuantity(const UnitQuantity& quantity)
{
    append(quantity);
    notifyChanged();
    return m_items.back();
}

void UnitsModel::removeQuantityAt(int row)
{
    if (!isItemRow(row))
        return;
    eraseRow(row);
    notifyChanged();
}

UnitQuantity* UnitsModel::findQuantity(const String& id)
{
    for (UnitQuantity& q : m_items)
        if (q.id.IsSameAs(id))
            return &q;
    return nullptr;
}

const UnitQuantity* UnitsModel::findQuantity(const String& id) const
{
    return const_cast<UnitsModel*>(this)->findQuantity(id);
}

int UnitsModel::indexOfQuantity(const String& id) const
{
    for (int i = 0; i < quantityCount(); ++i)
        if (quantity(i).id.IsSameAs(id))
            return i;
    return -1;
}

const Unit* UnitsModel::findUnit(const UnitID& id) const
{
    if (!id.quantity.empty()) {
        const UnitQuantity* q = findQuantity(id.quantity);
        return q ? q->findById(id) : nullptr;
    }
    for (const UnitQuantity& q : m_items)
        if (const Unit* u = q.findById(id))
            return u;
    for (const UnitQuantity& q : m_items)
        if (const Unit* u = q.findByName(id))
            return u;
    return nullptr;
}

const Unit* UnitsModel::findUnit(const UnitID& id, const UnitQuantity** quantityOut) const
{
    const Unit* found = nullptr;
    const UnitQuantity* in = nullptr;
    if (!id.quantity.empty()) {
        in = findQuantity(id.quantity);
        if (in) {
            found = in->findById(id);
            if (!found)
                found = in->findBySymbolOrAlias(id);
        }
    } else {
        using Finder = const Unit* (UnitQuantity::*)(const UnitID&) const;
        for (Finder f : {Finder(&UnitQuantity::findBySymbolOrAlias), Finder(&UnitQuantity::findById),
                         Finder(&UnitQuantity::findByName)}) {
            for (const UnitQuantity& q : m_items) {
                found = (q.*f)(id);
                if (found) {
                    in = &q;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    if (quantityOut)
        *quantityOut = found ? in : nullptr;
    return found;
}

const Unit* UnitsModel::resolve(UnitID& id) const
{
    const Unit* u = findUnit(id, nullptr);
    if (u) {
        id.unit = u->id.unit;
        id.quantity = u->id.quantity;
    }
    return u;
}

UnitID UnitsModel::canonicalId(const UnitID& id) const
{
    const Unit* u = findUnit(id, nullptr);
    return u ? u->id : id;
}

String UnitsModel::displayText(const UnitID& id) const
{
    const Unit* u = findUnit(id);
    return u ? u->symbol : id.unit;
}

void UnitsModel::quantitiesOf(const UnitID& id, std::vector<String>& quantities) const
{
    quantities.clear();
    if (!id.quantity.empty()) {
        quantities.push_back(id.quantity);
        return;
    }
    for (const UnitQuantity& q : m_items)
        if (q.find(id))
            quantities.push_back(q.id);
}

bool UnitsModel::convert(const UnitID& from, const UnitID& to, UnitConversion& conversion) const
{
    if (!from.quantity.IsSameAs(to.quantity))
        return false;
    const UnitQuantity* q = findQuantity(from.quantity);
    if (!q)
        return false;
    const Unit* a = q->find(from);
    const Unit* b = q->find(to);
    if (!a || !b)
        return false;
    if (!a->base.empty() || !b->base.empty()) {
        UnitGraph graph(*q);
        UnitConversion path;
        graph.pathConversion(*a, *b, path);
        conversion = path;
        return true;
    }
    conversion = UnitConversion::composeInverse(b->fromBase, a->fromBase);
    return true;
}

bool UnitsModel::canConvert(const UnitID& from, const UnitID& to) const
{
    try {
        UnitConversion scratch;
        return convert(from, to, scratch);
    } catch (...) {
        return false;
    }
}

String UnitsModel::text(const ModelIndex& index, int role) const
{
    if (!isItemRow(index.row()) || (role != RoleDisplay && role != RoleEdit))
        return String();
    return quantity(index.row()).displayName();
}

String UnitsModel::rowHeaderText(int, const ModelIndex&) const
{
    return String();
}

void UnitsModel::sort(int, int mode)
{
    if (mode != 1 && mode != 2)
        return;
    std::vector<String> keys;
    keys.reserve(m_items.size());
    for (const UnitQuantity& q : m_items)
        keys.push_back(q.displayName().Lower());
    m_items.permute(RandomAccessModelCore::sortOrder(keys, mode == 2));
}

wxWindow* UnitsModel::createEditor(wxWindow*, Model&, const ModelIndex&, const gui::wx::ModelEditorStyle&,
                                   ModelEditorHost*)
{
    return nullptr;
}

void UnitsModel::endEdit(wxWindow* editor, Model&, const ModelIndex&, const gui::wx::ModelEditorStyle&,
                         ModelEditorHost*)
{
    gui::wx::ModelEditorFactory::destroyEditor(editor);
}

void UnitsModel::moveItem(int from, int to)
{
    m_items.moveAt(std::size_t(from), std::size_t(to));
}

void UnitsModel::swapItems(int a, int b)
{
    m_items.swapAt(std::size_t(a), std::size_t(b));
}

const UnitsModel& builtinUnits()
{
    static const UnitsModel* const table = [] {
        auto* model = new UnitsModel;
        fillBuiltin(*model);
        return model;
    }();
    return *table;
}

} // namespace orvo::units
