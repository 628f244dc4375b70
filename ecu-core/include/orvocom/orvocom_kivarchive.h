#pragma once
// The byte stream of the binary definition file. One routine per record moves its fields in
// the stream's direction; every read is bounds-checked against the data actually held.

#include <cstddef>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo {
class ISettings;
}

namespace orvocom {

class FunctionTable;

class KivArchive
{
public:
    enum Mode : std::uint32_t { Reading = 0x01, Writing = 0x02, IdentityOnly = 0x04 };
    static constexpr std::int32_t NewestVersion = 35;
    /// First version whose texts are UTF-8 with a byte count.
    static constexpr std::int32_t FirstUtf8Version = 24;

    /// First version whose files carry the 32-byte verification code after the header.
    static constexpr std::int32_t FirstVerifiedVersion = 32;
    static constexpr std::size_t HeaderSize = 64;
    static constexpr std::size_t VerificationSize = 32;

    KivArchive() = default;
    KivArchive(const orvo::String& path, std::uint32_t mode, std::int32_t version = NewestVersion);
    /// Closes; a pending file is written unless an exception is unwinding through the owner.
    ~KivArchive();
    KivArchive(const KivArchive&) = delete;
    KivArchive& operator=(const KivArchive&) = delete;

    /// Reading loads the whole file into memory before anything is parsed. Writing keeps
    /// everything in memory until `close`, which replaces the file in one step.
    void open(const orvo::String& path, std::uint32_t mode, std::int32_t version = NewestVersion);
    /// Writes a pending file (throws orvo::ArchiveWriteFailException when that fails), then
    /// forgets the content.
    void close();
    const orvo::String& path() const { return m_path; }

    void startMemoryWrite(std::int32_t version = NewestVersion);
    /// Copies the bytes; the archive reads only from its own copy.
    void startMemoryRead(std::span<const std::uint8_t> bytes, std::int32_t version = NewestVersion);

    bool isLoading() const { return (m_mode & Reading) != 0; }
    bool isSaving() const { return (m_mode & Writing) != 0; }
    bool isIdentityOnly() const { return (m_mode & IdentityOnly) != 0; }
    std::int32_t version() const { return m_version; }
    void setVersion(std::int32_t version);
    bool utf8Text() const { return m_version >= FirstUtf8Version; }

    /// Throws orvo::ArchiveReadFailException when fewer than n bytes remain.
    void readBytes(void* bytes, std::size_t n);
    void writeBytes(const void* bytes, std::size_t n);
    /// Reads or writes n bytes by the direction.
    void moveBytes(void* bytes, std::size_t n);
    void readText(orvo::String& text);
    void writeText(const orvo::String& text);
    void moveText(orvo::String& text);
    /// A 4-byte element count.
    void moveCount(std::uint32_t& count);
    /// True when `count` elements of `elementSize` bytes can still be read.
    bool canRead(std::uint64_t count, std::size_t elementSize) const;
    std::size_t remaining() const { return m_buffer.size() - m_position; }

    /// N bytes of 8-bit text: cut to N and padded with zero bytes, read up to the first zero.
    void serializeFixedText(orvo::String& text, std::size_t n);
    /// The fixed form before the UTF-8 versions, a counted text from them on.
    void serializeTextOrFixed(orvo::String& text, std::size_t n);

    /// Finds the version from the first 64 bytes and checks the verification code of the
    /// versions that carry one (not when reading the identity only); leaves the position at 64.
    void readHeader();
    void writeHeader();
    /// The first 64 bytes held, as they are (for messages).
    std::string headerText() const;
    /// True when the stored verification code matches the one computed over the content.
    bool verify() const;

    /// After a complete memory write: stores the verification code, pads to whole 8-byte
    /// blocks and enciphers under `key`.
    std::vector<std::uint8_t> toPackageData(std::span<const std::uint8_t> key);
    /// Deciphers package data for reading. The length of the original content travels in the
    /// cipher frame, so the padding never reaches the reader or the verification.
    void fromPackageData(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes);

    std::int32_t byteOrder() const { return m_byteOrder; }
    void setByteOrder(std::int32_t order) { m_byteOrder = order; }

    /// A double field moved as an IEEE single.
    void serializeFloat(double& value);
    /// Reading makes a new table and hands it to `table` only once it is read whole. Writing a null
    /// reference stores an empty table so that the record stays readable.
    void serializeFunctionTable(orvo::RCPtr<FunctionTable>& table);

    const std::vector<std::uint8_t>& content() const { return m_buffer; }
    std::size_t position() const { return m_position; }

    void warn(const orvo::String& text) { m_warnings.push_back(text); }
    const std::vector<orvo::String>& warnings() const { return m_warnings; }

private:
    void reset();
    /// Puts the verification code into written content of a version that carries one.
    void seal();

    std::int32_t m_version = NewestVersion;
    std::uint32_t m_mode = 0;
    orvo::String m_path;
    bool m_fileOpen = false;
    int m_uncaught = 0;
    std::int32_t m_byteOrder = 1;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::vector<orvo::String> m_warnings;
};

/// The version's header text ("ORVO INI File V3.34"), empty for a code without one.
orvo::String kivVersionName(std::int32_t version);
/// The readable code after `version`: -1 after the newest, 16 after 14 and 15.
std::int32_t nextKivVersion(std::int32_t version);
/// The code whose header text begins the header, -2 for the older data-file kind, else -1.
std::int32_t findKivVersion(std::span<const std::uint8_t> header);
/// The keyed code stored after the header of the verified versions: over the header and
/// everything after the code field.
std::array<std::uint8_t, 32> kivVerificationCode(std::span<const std::uint8_t> content);
/// The 16-byte key of that code: the program's own unless a setting replaced it.
std::array<std::uint8_t, 16> kivVerificationKey();
void setKivVerificationKey(const std::array<std::uint8_t, 16>& key);
/// Takes the key from "definitions/verification_key" (32 hexadecimal digits); a missing or
/// malformed value keeps the built-in key. Returns false for a malformed value.
bool loadKivVerificationKey(const orvo::ISettings& settings);

class KivArchiveVersionNotSupportedException : public orvo::ArchiveException
{
public:
    explicit KivArchiveVersionNotSupportedException(const orvo::String& versionText);
};

class KivArchiveCorvaneNotSupportedException : public orvo::ArchiveException
{
public:
    KivArchiveCorvaneNotSupportedException();
};

class KivArchiveSignatureException : public orvo::ArchiveException
{
public:
    KivArchiveSignatureException();
};

} // namespace orvocom
