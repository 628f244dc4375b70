#pragma once
// The start line of a GPS lap beacon as the ECU is programmed with it.

namespace orvocom {

/// Angles in radians.
struct GpsBeaconStartLine
{
    double startLongitude = 0;
    double startLatitude = 0;
    double endLongitude = 0;
    double endLatitude = 0;
    double heading = 0;
};

} // namespace orvocom
