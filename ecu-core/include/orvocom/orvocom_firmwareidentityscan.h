#pragma once
// The pieces the firmware-file identity check scans with: the probe of a firmware package and
// the extent of a JSON object embedded in an image. Neither throws.

#include <cstdint>
#include <utility>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_firmwarefileinfo.h"

namespace orvocom {

class EcuIdentity;

/// Whether the definition store has an installed definition for the identity of the package at
/// the path. A given identity becomes a copy of the package's; a file that is no readable
/// package gives false and leaves it as it was.
bool probeFirmwarePackage(const orvo::String& path, EcuIdentity* identity);
/// The same with `fits` in place of the store (an empty one fits nothing).
bool probeFirmwarePackage(const orvo::String& path, EcuIdentity* identity, const DefinitionFits& fits);

/// [begin, just behind the byte that closes the object or array opened at begin); [begin, begin)
/// for a syntax error, nesting deeper than 64 levels or bytes that run out first. A first byte
/// that opens nothing gives a range of that one byte.
std::pair<const std::uint8_t*, const std::uint8_t*> scanJsonObjectExtent(const std::uint8_t* begin,
                                                                         const std::uint8_t* end);
/// The scanner's event callback while it only tracks syntax and nesting.
void ignoreJsonEvent(orvo::JsonEvent event, orvo::JsonEventParser& parser);

} // namespace orvocom
