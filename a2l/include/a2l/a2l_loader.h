#pragma once
// Loading a description into an ECU definition: the entry points, their options, and the
// readers that take XCP transport settings from a description for the port settings.

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo::units {
class UnitSystem;
}

namespace A2L {
class File;
class IF_DATA;
class MODULE;
class Reporter;
} // namespace A2L

namespace orvocom {

class Kiv;
struct XcpOnCanSettings;
struct XcpOnIpSettings;

struct A2LLoadOptions
{
    /// Not owned; null: errors of the parse and of references throw, the loader's own
    /// warnings are dropped.
    A2L::Reporter* reporter = nullptr;
    /// Names the unit scalars.
    std::shared_ptr<orvo::units::UnitSystem> unitSystem;
    /// MEMORY_SEGMENTs become regions.
    bool importSegments = true;
    /// Regions are derived for characteristic memory outside the regions.
    bool coverObjects = false;
    /// The same, only for a MOD_PAR without MEMORY_SEGMENTs.
    bool coverObjectsWithoutSegments = false;
    /// Regions holding no characteristic are not for calibration.
    bool clearEmptyRegions = false;
    /// Segments of these names are not for calibration.
    std::set<std::string> nonCalibrationSegments;

    /// What the application passes besides its reporter.
    static A2LLoadOptions applicationDefaults(A2L::Reporter* reporter);
};

/// Parses and loads the file. Throws orvo::ArchiveException for a failed parse,
/// A2L::ReporterError for an error without a reporter, A2L::NullOptionalError for a
/// description without PROJECT or MODULE, A2L::bad_numeric_cast for an XCP value too large.
orvo::RefCountedGuardedPtr<Kiv> importA2LFile(const orvo::String& path, const A2LLoadOptions& options);
/// The same for a description in memory, named by the path.
orvo::RefCountedGuardedPtr<Kiv> importA2LBuffer(const orvo::String& path, const char* bytes, std::size_t size,
                                                const A2LLoadOptions& options);

/// The XCP_ON_CAN block of the MODULE's first IF_DATA "XCP"; false when there is none.
bool readXcpOnCan(const A2L::MODULE& module, XcpOnCanSettings& settings);
/// The same in the first MODULE of the PROJECT; false without either.
bool readXcpOnCan(const A2L::File& file, XcpOnCanSettings& settings);
/// blockName "XCP_ON_TCP_IP" or "XCP_ON_UDP_IP" among the items of the IF_DATA.
bool readXcpOnIp(const A2L::IF_DATA& ifData, const std::string& blockName, XcpOnIpSettings& settings);
bool readXcpOnTcpIp(const A2L::File& file, XcpOnIpSettings& settings);
bool readXcpOnUdpIp(const A2L::File& file, XcpOnIpSettings& settings);

} // namespace orvocom
