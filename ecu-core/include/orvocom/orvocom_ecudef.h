#pragma once
// The ECU definition archive: the identity of the definition it carries (JSON) and typed
// entries whose payload may be xz-compressed, encrypted with a password (AES-256-CBC under a
// key hashed from salt and password) and authenticated (HMAC-SHA256 keyed with the password).
// Three layouts told apart by their magic; version 1 ("EcuArc01") holds one implicit entry.
// An archive object lives for one operation over a stream the caller owns.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace orvo {
class TStream;
class TStreamSlice;
} // namespace orvo

namespace orvocom {

/// Entry types the system reads.
enum EcuDefEntryType : std::uint16_t {
    EcuDefEntryDefinition = 2,
    EcuDefEntryFirmware = 3,
    EcuDefEntryExtension = 11,
};

struct EcuDefEntry
{
    std::uint32_t headerOffset = 0;
    std::uint32_t index = 0;
    /// Stored bytes after the header: payload and HMAC tag.
    std::uint32_t dataLength = 0;
    std::uint16_t type = 0;
    std::uint16_t compression = 1; ///< 0 none, 1 xz
    std::uint16_t hmac = 0;        ///< 0 none, 1 HMAC-SHA256
    std::uint16_t encryption = 0;  ///< 0 none, 1 AES-256-CBC
    std::uint16_t passwordHash = 0;
    std::uint16_t contentHash = 1; ///< version 3 only
    std::string name;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> iv;
    std::vector<std::uint8_t> contentDigest;
    /// JSON object text; empty for none.
    std::string attributes;
    std::vector<std::uint8_t> hmacTag;
    std::uint32_t dataOffset = 0;
};

/// Hash ids: 0 none (empty digest), 1 SHA-256, 2 SHA-1. HMAC ids: 0 none, 1 HMAC-SHA256.
namespace ecudefhash {
/// -1 for an unknown id.
std::int32_t digestSize(std::uint16_t id);
/// The digest of the next `length` bytes of the stream; orvo::Exception for an unknown id.
std::vector<std::uint8_t> digest(std::uint16_t id, orvo::TStream& stream, std::uint64_t length);
std::vector<std::uint8_t> digest(std::uint16_t id, const void* bytes, std::size_t length);
/// 0 for id 0 and unknown ids.
std::uint32_t hmacTagSize(std::uint16_t id);
bool hmacKnown(std::uint16_t id);
/// Keyed with the password's bytes, read in chunks of 8,192 bytes.
std::vector<std::uint8_t> hmac(std::uint16_t id, const std::string& password, orvo::TStream& stream,
                               std::uint64_t length);
} // namespace ecudefhash

class EcuDef
{
public:
    static constexpr std::uint32_t MaxPasswordLength = 255;

    /// Reading: the magic and the attributes; every entry too when `readEntries`.
    EcuDef(orvo::TStream& stream, bool readEntries);
    /// Writing on an empty stream; nothing is written before the first entry. This system
    /// writes version 1; versions 2 and 3 are written for tests and tools.
    EcuDef(orvo::TStream& stream, const EcuIdentity& attributes, std::int32_t version = 1);
    ~EcuDef();
    EcuDef(const EcuDef&) = delete;
    EcuDef& operator=(const EcuDef&) = delete;

    const EcuIdentity& attributes() const { return m_attributes; }
    std::int32_t version() const { return m_version; }
    bool isWriting() const { return m_writing; }
    const std::vector<EcuDefEntry>& entries() const { return m_entries; }
    std::size_t entryCount() const { return m_entries.size(); }

    /// Refuses (ArchiveException) an entry whose name could place a file outside the folder it
    /// is unpacked into.
    void readEntries();
    /// Empty, or a relative path of plain components: no root, drive, "..", "." or NUL.
    static bool isSafeEntryName(const std::string& name);
    /// Writes one entry whose payload is the source from its position to its end. Fills the
    /// entry's salt, vector, digest, tag, offsets and index.
    void addEntry(EcuDefEntry& entry, orvo::TStream& source, const std::string& password);
    /// orvo::Exception "Invalid index" at or past the count.
    const EcuDefEntry& entryAt(std::size_t index) const;
    /// The stored data (payload and tag) as a window of the archive stream.
    std::unique_ptr<orvo::TStreamSlice> entryData(const EcuDefEntry& entry) const;
    /// The tag over the stored payload equals the stored one (constant-time comparison).
    bool verifyEntry(const EcuDefEntry& entry, const std::string& password) const;
    bool verifyEntry(std::size_t index, const std::string& password) const;
    /// Verifies, then writes the plain payload; false, writing nothing, when verification fails.
    /// A corrupt entry throws orvo::ArchiveException and writes nothing either: the payload is
    /// decoded and checked in memory before any of it reaches the output.
    bool extractEntry(std::size_t index, orvo::TStream& output, const std::string& password) const;
    /// The plain payload of an entry; empty with `verified` false when verification fails.
    std::vector<std::uint8_t> extractEntryBytes(std::size_t index, const std::string& password,
                                                bool* verified = nullptr) const;

private:
    void writeHeader();
    void writeEntryHeader(const EcuDefEntry& entry);

    orvo::TStream* m_stream;
    EcuIdentity m_attributes;
    std::string m_attributeText;
    std::int32_t m_version = 0;
    bool m_writing = false;
    std::vector<EcuDefEntry> m_entries;
};

/// The identity of an ASAM MCD-2 MC description file, empty when its parser does not accept it.
/// The description parser lives above this library; the application registers it here.
using DescriptionIdentityReader = std::function<EcuIdentity(const orvo::String& path)>;
void setDescriptionIdentityReader(DescriptionIdentityReader reader);
/// Empty without a registered reader.
EcuIdentity readDescriptionIdentity(const orvo::String& path);

class Kiv;
/// The definition's identity, else one made from its ECU name and version.
EcuIdentity definitionIdentityOf(const Kiv& kiv);

/// By extension: "ecudef", "rerirezov", "roraririv" or the current archive extension
/// (definitionArchiveExtension).
bool isEcuDefFile(const orvo::String& path);
/// The header only.
EcuIdentity readEcuDefAttributes(const orvo::String& path);
/// A version 1 archive of the whole source (xz, no password). The file is written beside the
/// destination and renamed over it, so a failure leaves no partial archive.
void packEcuDefinition(const orvo::String& destination, const EcuIdentity& identity, orvo::TStream& source);
/// Packs a definition file (".kiv", ".a2l" through the description reader, without its "Path";
/// other files with an empty identity); nothing when the destination exists.
void packDefinitionFile(const orvo::String& source, const orvo::String& destination);

} // namespace orvocom
