#include "orvo/orvo_geodesy.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "orvo/orvo_stringtoint.h"

namespace {

constexpr double Deg = std::numbers::pi / 180.0;

orvo::GeoPoint at(double latDeg, double lonDeg, double alt = 0.0)
{
    return orvo::GeoPoint{lonDeg * Deg, latDeg * Deg, alt};
}

TEST(Geodesy, DistancesAgainstKnownValues)
{
    const double R = orvo::EarthRadius;
    struct Case
    {
        const char* name;
        orvo::GeoPoint a, b;
        double metres;
    } cases[] = {
        {"one degree on the equator", at(0, 0), at(0, 1), R * Deg},
        {"equator to pole", at(0, 0), at(90, 0), R * std::numbers::pi / 2},
        {"antipodes", at(0, 0), at(0, 180), R * std::numbers::pi},
        {"across the date line", at(0, 179), at(0, -179), R * 2 * Deg},
        // cos c = cos 45 * cos 45 = 1/2: a sixth of a great circle.
        {"to 45N 45E", at(0, 0), at(45, 45), R * std::numbers::pi / 3},
        // The usual haversine sample (BNA to LAX, 2887.2599506 km on a 6372.8 km sphere).
        {"published airport pair", at(36.12, -86.67), at(33.94, -118.40), 2887259.9506071106 / 6372800.0 * R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.metres, orvo::geoDistance(c.a, c.b), 1e-6);
        EXPECT_NEAR(c.metres, orvo::geoDistance(c.b, c.a), 1e-6);
    }
}

TEST(Geodesy, AltitudeCombinesWithDistance)
{
    EXPECT_DOUBLE_EQ(100.0, orvo::geoDistance(at(51.5, -0.12, 10), at(51.5, -0.12, 110)));
    const double flat = orvo::EarthRadius * Deg;
    EXPECT_NEAR(std::hypot(flat, 300.0), orvo::geoDistance(at(0, 0, 0), at(0, 1, 300)), 1e-6);
}

TEST(Geodesy, BearingAndLongitudeDeltaAcrossDateLine)
{
    EXPECT_NEAR(2 * Deg, orvo::geoLongitudeDelta(at(0, 179), at(0, -179)), 1e-12);
    EXPECT_NEAR(-2 * Deg, orvo::geoLongitudeDelta(at(0, -179), at(0, 179)), 1e-12);
    EXPECT_NEAR(90 * Deg, orvo::geoBearing(at(0, 179), at(0, -179)), 1e-12);
    EXPECT_NEAR(-90 * Deg, orvo::geoBearing(at(0, -179), at(0, 179)), 1e-12);
    EXPECT_NEAR(0.0, orvo::geoBearing(at(10, 5), at(20, 5)), 1e-12);
    EXPECT_NEAR(std::numbers::pi, orvo::geoBearing(at(20, 5), at(10, 5)), 1e-12);
    EXPECT_NEAR(std::atan2(0.5, std::sqrt(0.5)), orvo::geoBearing(at(0, 0), at(45, 45)), 1e-12);
}

TEST(Geodesy, Projection)
{
    const auto p = orvo::geoProject(at(0, 1, 42));
    EXPECT_NEAR(orvo::EarthRadius * Deg, p.longitude, 1e-9);
    EXPECT_NEAR(0.0, p.latitude, 1e-9);
    EXPECT_EQ(42.0, p.altitude);
    EXPECT_NEAR(std::atanh(std::sin(60 * Deg)) * orvo::EarthRadius, orvo::geoProject(at(60, 0)).latitude, 1e-6);

    const auto n = orvo::geoProject(orvo::GeoPoint{0.1, std::nan(""), 5.0});
    EXPECT_TRUE(std::isnan(n.longitude));
    EXPECT_TRUE(std::isnan(n.latitude));
    EXPECT_TRUE(std::isnan(n.altitude));
}

TEST(Geodesy, ParsesDegreesMinutesSeconds)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool latitude;
        bool ok;
        double degrees;
    } cases[] = {
        {"north latitude", L"51 30 26.5 N", true, true, 51.507361111111111},
        {"north text as longitude", L"51 30 26.5 N", false, false, 0},
        {"minus without letter", L"-0 7 39", false, true, -0.1275},
        {"west with marks", L"0\u00B0 7' 39\" W", false, true, -0.1275},
        {"south lower case", L"s 33 52 4", true, true, -(33 + 52 / 60.0 + 4 / 3600.0)},
        {"letter beats minus", L"-10 0 0 N", true, true, 10},
        {"decimal fallback", L"12.5", true, true, 12.5},
        {"negative decimal fallback", L"-12.5", false, true, -12.5},
        {"two numbers only", L"12 30", true, false, 0},
        {"nothing", L"", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double radians = -999.0;
        const bool ok = c.latitude ? orvo::parseLatitude(c.text, radians) : orvo::parseLongitude(c.text, radians);
        EXPECT_EQ(c.ok, ok);
        if (c.ok)
            EXPECT_NEAR(c.degrees * 0.017453292519943295, radians, 1e-12);
        else
            EXPECT_EQ(-999.0, radians);
    }
}

TEST(Geodesy, NumberRunThatIsNoNumberThrows)
{
    double radians = 0;
    EXPECT_THROW(orvo::parseLatitude(L"51 . 26 N", radians), orvo::BadStringConversion);
}

} // namespace
