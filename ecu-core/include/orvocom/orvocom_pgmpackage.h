#pragma once
// A firmware package: a zip archive with a description "firmware.json", the images it names,
// an optional flash loader and verification steps, and an optional "identity.json". The
// archive stays open so that images are extracted on demand.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace orvo {
class JsonValue;
class ZipReader;
} // namespace orvo

namespace orvocom {

struct PgmFileEntry
{
    std::int32_t archiveIndex = -1;
    std::uint32_t size = 0;
    orvo::String name;
    orvo::String file;
    bool ignore = false;
    bool clearOnly = false;
    std::optional<std::uint64_t> address;
    std::optional<std::uint64_t> fileAddressOffset;
    std::optional<std::uint16_t> sectorNumber;
    std::optional<std::uint64_t> entryPoint;
    std::optional<std::uint64_t> clearAddress;
    std::optional<std::uint32_t> clearSize;
    std::optional<std::uint8_t> compressionMethod;
    std::optional<std::uint8_t> encryptionMethod;
    std::optional<std::uint8_t> programMethod;
    /// No key sets it: absolute access.
    std::optional<std::uint8_t> accessMethod;
    std::optional<std::uint8_t> clearSequence;
    std::optional<std::uint8_t> programSequence;
};

struct PgmVerifyEntry
{
    orvo::String name;
    /// Absent means 4.
    std::optional<std::uint16_t> type;
    std::optional<std::uint32_t> verifyValue;
};

class PgmPackage
{
public:
    /// orvo::Exception with the reason when the package cannot be read; orvo::narrow_cast_error
    /// for a number that does not fit its field.
    explicit PgmPackage(const orvo::String& path);
    ~PgmPackage();
    PgmPackage(const PgmPackage&) = delete;
    PgmPackage& operator=(const PgmPackage&) = delete;

    /// Exactly `size` (> 0) bytes of the entry's image; orvo::Exception otherwise.
    void extract(const PgmFileEntry& entry, std::uint8_t* buffer, std::uint32_t size);

    const EcuIdentity& identity() const { return m_identity; }
    const std::vector<PgmFileEntry>& firmware() const { return m_firmware; }
    const std::vector<PgmFileEntry>& loader() const { return m_loader; }
    const std::vector<PgmVerifyEntry>& verify() const { return m_verify; }

    /// An integer text with its base told by its form ("b101", "0b101", "$1F", "0x1F", "1Fh",
    /// "-12"); nothing when it fits no form.
    static std::optional<std::int64_t> parseIntegerText(std::string_view text);

private:
    PgmFileEntry readFileEntry(const orvo::JsonValue& object);
    bool extractText(const char* name, std::string& text);

    EcuIdentity m_identity;
    std::vector<PgmFileEntry> m_firmware;
    std::vector<PgmFileEntry> m_loader;
    std::vector<PgmVerifyEntry> m_verify;
    std::unique_ptr<orvo::ZipReader> m_zip;
};

} // namespace orvocom
