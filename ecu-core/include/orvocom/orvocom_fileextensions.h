#pragma once
// File extensions that carry the identity of an ECU definition ("ABC1.12.cal" for a calibration
// of ABC1 in version 12, saved as "cal"), and the wildcard filter patterns that find such files,
// optionally also for names padded with spaces to eight characters and versions to five.

#include "orvo/orvo_string.h"

namespace orvocom {

class EcuIdentity;
class Kiv;

/// Process-wide, set once at start-up: trim the identity's name and version in extensions
/// (default false); let filter patterns match padded identities (default true).
bool trimIdentityInExtensions();
void setTrimIdentityInExtensions(bool trim);
bool generaliseFilterPatterns();
void setGeneraliseFilterPatterns(bool generalise);

/// prefix "." infix "." extension, each part and dot only when present; the extension's one
/// leading dot dropped.
orvo::String makeExtension(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension);
/// makeExtension of the trimmed prefix and infix.
orvo::String makeTrimmedExtension(const orvo::String& prefix, const orvo::String& infix,
                                  const orvo::String& extension);
/// makeTrimmedExtension or makeExtension, as trimIdentityInExtensions says.
orvo::String makeIdentityExtension(const orvo::String& prefix, const orvo::String& infix,
                                   const orvo::String& extension);
/// The identity's name and version text.
orvo::String makeCalibrationExtension(const EcuIdentity& identity, const orvo::String& extension);
orvo::String makeCalibrationExtension(const Kiv& kiv, const orvo::String& extension);
/// The definition's ECU name and version text, trimmed.
orvo::String makeDefinitionExtension(const Kiv& kiv, const orvo::String& extension);

/// "*.ext" patterns for one extension or a ';' list of them (the parts follow
/// generaliseFilterPatterns); with generalise also those for the padded identities.
orvo::String makeFilterPattern(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension,
                               bool generalise);
orvo::String makeFilterPattern(const orvo::String& prefix, const orvo::String& infix, const orvo::String& extension);
orvo::String makeGeneralFilterPattern(const orvo::String& prefix, const orvo::String& infix,
                                      const orvo::String& extension);
orvo::String makeIdentityFilterPattern(const EcuIdentity& identity, const orvo::String& extension);

} // namespace orvocom
