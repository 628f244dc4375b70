#pragma once
// The byte stream of the binary definition file. One routine per record moves its fields in
// the stream's direction; every read is bounds-checked against the data actually held.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvocom {

class FunctionTable;

class KivArchive
{
public:
    enum Mode : std::uint32_t { Reading = 0x01, Writing = 0x02, IdentityOnly = 0x04 };
    static constexpr std::int32_t NewestVersion = 35;
    /// First version whose texts are UTF-8 with a byte count.
    static constexpr std::int32_t FirstUtf8Version = 24;

    KivArchive() = default;

    void startMemoryWrite(std::int32_t version = NewestVersion);
    /// Copies the bytes; the archive reads only from its own copy.
    void startMemoryRead(std::span<const std::uint8_t> bytes, std::int32_t version = NewestVersion);

    bool isLoading() const { return (m_mode & Reading) != 0; }
    bool isSaving() const { return (m_mode & Writing) != 0; }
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
    std::int32_t m_version = NewestVersion;
    std::uint32_t m_mode = 0;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::vector<orvo::String> m_warnings;
};

/// The version's header text ("ORVO INI File V3.34"), empty for a code without one.
orvo::String kivVersionName(std::int32_t version);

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

} // namespace orvocom
