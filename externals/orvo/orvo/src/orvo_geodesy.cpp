#include "orvo/orvo_geodesy.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <numbers>
#include <sstream>

#include "orvo/orvo_stringtoint.h"

namespace orvo {

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;

// The decimal fallback needs the whole text to be one number, which the prefix-reading
// conversions do not check.
bool readWholeDouble(const std::string& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    if (in.fail())
        return false;
    return in.peek() == std::char_traits<char>::eof();
}

// Letters: the hemisphere letters this coordinate accepts, upper case.
bool parseCoordinate(const String& text, double& radians, wchar_t positive, wchar_t negative)
{
    const std::string narrow = ToUtf8(text);
    double sign = 1.0;
    char letter = 0;
    for (const char ch : narrow) {
        if (std::string_view("NSEWnsew").find(ch) != std::string_view::npos) {
            letter = char(ch & ~0x20);
            break;
        }
    }
    if (letter != 0) {
        sign = (letter == 'N' || letter == 'E') ? 1.0 : -1.0;
    } else {
        const auto first = narrow.find_first_not_of(" \t");
        if (first != std::string::npos && narrow[first] == '-')
            sign = -1.0;
    }

    double parts[3];
    int count = 0;
    std::size_t pos = 0;
    while (count < 3) {
        const auto start = narrow.find_first_of("0123456789.", pos);
        if (start == std::string::npos)
            break;
        auto end = narrow.find_first_not_of("0123456789.", start);
        if (end == std::string::npos)
            end = narrow.size();
        parts[count++] = StringToDouble(FromUtf8(narrow.substr(start, end - start)));
        pos = end;
    }

    double degrees;
    if (count == 3) {
        if (letter != 0 && letter != positive && letter != negative)
            return false;
        degrees = (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0) * sign;
    } else if (!readWholeDouble(narrow, degrees)) {
        return false;
    }
    radians = degrees * DegreesToRadians;
    return true;
}

} // namespace

double geoLongitudeDelta(const GeoPoint& from, const GeoPoint& to)
{
    const double d = to.longitude - from.longitude;
    if (d > std::numbers::pi)
        return d - 2 * std::numbers::pi;
    if (d < -std::numbers::pi)
        return d + 2 * std::numbers::pi;
    return d;
}

GeoPoint geoProject(const GeoPoint& point)
{
    if (std::isnan(point.longitude) || std::isnan(point.latitude) || std::isnan(point.altitude)) {
        const double nan = std::nan("");
        return GeoPoint{nan, nan, nan};
    }
    return GeoPoint{point.longitude * EarthRadius, std::atanh(std::sin(point.latitude)) * EarthRadius,
                    point.altitude};
}

double geoBearing(const GeoPoint& from, const GeoPoint& to)
{
    const double dl = geoLongitudeDelta(from, to);
    const double p1 = from.latitude;
    const double p2 = to.latitude;
    return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
}

double geoDistance(const GeoPoint& from, const GeoPoint& to)
{
    const double dl = geoLongitudeDelta(from, to);
    const double sp = std::sin((to.latitude - from.latitude) / 2);
    const double sl = std::sin(dl / 2);
    // Rounding can push a just outside [0, 1] for antipodes, and sqrt(1 - a) would be NaN.
    const double a = std::clamp(sp * sp + std::cos(from.latitude) * std::cos(to.latitude) * sl * sl, 0.0, 1.0);
    const double d = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)) * EarthRadius;
    if (from.altitude != to.altitude) {
        const double h = from.altitude - to.altitude;
        return std::sqrt(h * h + d * d);
    }
    return d;
}

bool parseLatitude(const String& text, double& radians)
{
    return parseCoordinate(text, radians, 'N', 'S');
}

bool parseLongitude(const String& text, double& radians)
{
    return parseCoordinate(text, radians, 'E', 'W');
}

} // namespace orvo
