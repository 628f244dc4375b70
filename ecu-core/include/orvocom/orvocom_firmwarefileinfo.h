#pragma once
// What a firmware file is and which ECU identity it gives the ECU: main-processor images
// (".fin", a JSON or a 13-character legacy identity inside), co-processor images (".bin", a
// text marker and maybe a JSON identity) and firmware packages (".finx"). Definition and data
// files are told by their first bytes and never taken for firmware.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_firmwarecandidate.h"

namespace orvocom {

class OrvoVersionParseException : public orvo::Exception
{
public:
    OrvoVersionParseException() : orvo::Exception(orvo::String("Invalid version string")) {}
};

/// The strict version form "MMxmm": two digits, any character, two digits.
struct FirmwareVersion
{
    int major = 0;
    char letter = 0;
    int minor = 0;

    /// OrvoVersionParseException for a text of another form.
    static FirmwareVersion parse(const std::string& text);
    /// False, with the fields zero, for a text of another form.
    static bool tryParse(const std::string& text, FirmwareVersion& version);

    friend bool operator<(const FirmwareVersion& a, const FirmwareVersion& b)
    {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
    friend bool operator==(const FirmwareVersion& a, const FirmwareVersion& b)
    {
        return a.major == b.major && a.minor == b.minor;
    }
};

/// Whether an installed ECU definition fits an identity.
using DefinitionFits = std::function<bool(const EcuIdentity&)>;

struct FirmwareImageHeader
{
    std::string description;
    std::string version;
    FirmwareVersion parsedVersion;
    EcuIdentity identity;
    bool definitionInstalled = false;
    bool isCoProcessor = false;

    /// The co-processor marker reader; an unreadable file gives an empty header.
    static FirmwareImageHeader read(const orvo::String& path, const DefinitionFits& fits = {});
};

struct FirmwareFileInfo
{
    enum Kind : std::uint8_t
    {
        Unknown = 0,
        Fin = 1,
        Bin = 2,
        Finx = 3,
    };

    orvo::String path;
    std::uint8_t kind = Unknown;
    bool recognised = false;
    bool hasIdentity = true;
    bool definitionInstalled = false;
    bool isCoProcessor = false;
    std::string name;
    std::string version;
    FirmwareVersion parsedVersion;
    EcuIdentity identity;
};

/// A definition file ("ORVO INI File") or a data file ("CORVANE"); orvo::Exception "Cannot open
/// "%1"" for a file that cannot be read.
bool isDefinitionOrDataFile(const orvo::String& path);
/// True when an installed definition fits the identity found; by extension, case aside.
bool readFirmwareIdentity(const orvo::String& path, EcuIdentity& identity, const DefinitionFits& fits = {});
void firmwareFileInfo(const orvo::String& path, FirmwareFileInfo& info, const DefinitionFits& fits = {});

/// The first JSON object with a "Name" member in the bytes; true once one was taken, whatever
/// its parse gave.
bool readJsonIdentity(const std::uint8_t* begin, const std::uint8_t* end, EcuIdentity& identity);
/// Runs of 13 printable characters whose last four hold at least two digits, with their offsets.
std::vector<FirmwareCandidate> scanLegacyIdentityCandidates(const std::vector<std::uint8_t>& bytes);
/// The legacy identity text of an image: candidates with an installed definition first, then
/// the one closest to the file stem, ordered by how usual their offset is.
bool readLegacyIdentity(const orvo::String& path, const std::vector<std::uint8_t>& bytes, std::string& name,
                        std::string& version, const DefinitionFits& fits = {});
/// "Name", "Version" and "DefinitionType" = "kiv".
EcuIdentity makeLegacyIdentity(const std::string& name, const std::string& version);

} // namespace orvocom
