#pragma once
// GPS positions on a spherical earth: flat projection, distance, bearing, and the reading of
// latitudes and longitudes in degrees, minutes and seconds.

#include "orvo/orvo_string.h"

namespace orvo {

struct GeoPoint
{
    /// Radians, east positive.
    double longitude = 0.0;
    /// Radians, north positive.
    double latitude = 0.0;
    /// Metres.
    double altitude = 0.0;
};

inline constexpr double EarthRadius = 6371072.0;

/// Spherical Mercator: x, y and z in metres in the three fields; all NaN when any input is.
GeoPoint geoProject(const GeoPoint& point);
/// Initial bearing in (-pi, pi], 0 north, positive east.
double geoBearing(const GeoPoint& from, const GeoPoint& to);
/// Great-circle distance in metres, combined with the altitude difference.
double geoDistance(const GeoPoint& from, const GeoPoint& to);
/// to.longitude - from.longitude reduced to [-pi, pi].
double geoLongitudeDelta(const GeoPoint& from, const GeoPoint& to);

/// "51 30 26.5 N" or decimal degrees into radians. A number run that is no number (".")
/// throws BadStringConversion.
bool parseLatitude(const String& text, double& radians);
bool parseLongitude(const String& text, double& radians);

} // namespace orvo
