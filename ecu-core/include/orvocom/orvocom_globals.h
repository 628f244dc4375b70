#pragma once
// Process-wide values of the ECU core: where its defaults live, the names the application may
// replace at start-up, the default address of the Ethernet ECU link, the fixed texts of value
// display and the keys of a conversion-table entry.

#include <cstdint>
#include <string>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitid.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

/// Per-user registry key of the ECU core; its defaults are under the subkey "Defaults".
extern const orvo::String settingsRegistryKey;

/// "ORVO" until the application replaces it.
orvo::String vendorName();
void setVendorName(const orvo::String& name);

/// The running program, as new calibrations record their producer: "Teskv4" and no version
/// until the application sets them.
orvo::String productName();
void setProductName(const orvo::String& name);
orvo::String productVersion();
void setProductVersion(const orvo::String& version);

/// Without the dot; "ecudef" until the application replaces it.
orvo::String definitionArchiveExtension();
void setDefinitionArchiveExtension(const orvo::String& extension);

struct EthernetEndpoint
{
    std::string host;
    std::uint16_t port = 0;
};
extern const EthernetEndpoint defaultEthernetEndpoint;

/// Guards the announcement listener's shared results; recursive.
orvo::CriticalSection& ethernetAnnouncementLock();

/// The default answers of the scale and offset of a meta object: 1.0 and 0.0 as doubles.
extern const Var varOne;
extern const Var varZero;

extern const orvo::units::UnitID emptyUnit;

namespace displayText {
extern const orvo::String error;
extern const orvo::String on;
extern const orvo::String off;
extern const orvo::String hexPrefix;
extern const orvo::String binaryPrefix;
/// A user scalar without display scaling of its own.
extern const orvo::String noScaling;
extern const orvo::String minusInfinity;
extern const orvo::String plusInfinity;
} // namespace displayText

namespace functionTableKey {
inline constexpr const char* raw = "raw";
inline constexpr const char* rawType = "raw_t";
inline constexpr const char* real = "real";
inline constexpr const char* realType = "real_t";
} // namespace functionTableKey

} // namespace orvocom
