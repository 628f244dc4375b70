#include "orvocom/orvocom_kivarchive.h"

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_functiontable.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace orvocom {

namespace {

constexpr std::uint32_t MaxTextBytes = 0x8000000;

std::uint32_t readU32(KivArchive& ar)
{
    std::uint8_t b[4];
    ar.readBytes(b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

void writeU32(KivArchive& ar, std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    ar.writeBytes(b, 4);
}

} // namespace

void KivArchive::startMemoryWrite(std::int32_t version)
{
    m_mode = Writing;
    m_version = version;
    m_buffer.clear();
    m_position = 0;
    m_warnings.clear();
}

void KivArchive::startMemoryRead(std::span<const std::uint8_t> bytes, std::int32_t version)
{
    m_mode = Reading;
    m_version = version;
    m_buffer.assign(bytes.begin(), bytes.end());
    m_position = 0;
    m_warnings.clear();
}

void KivArchive::setVersion(std::int32_t version)
{
    m_version = version;
}

bool KivArchive::canRead(std::uint64_t count, std::size_t elementSize) const
{
    return elementSize == 0 || count <= remaining() / elementSize;
}

void KivArchive::readBytes(void* bytes, std::size_t n)
{
    if (n > remaining())
        throw orvo::ArchiveReadFailException();
    if (n != 0)
        std::memcpy(bytes, m_buffer.data() + m_position, n);
    m_position += n;
}

void KivArchive::writeBytes(const void* bytes, std::size_t n)
{
    if (n == 0)
        return;
    if (m_position + n > m_buffer.size())
        m_buffer.resize(m_position + n);
    std::memcpy(m_buffer.data() + m_position, bytes, n);
    m_position += n;
}

void KivArchive::moveBytes(void* bytes, std::size_t n)
{
    if (isLoading())
        readBytes(bytes, n);
    else
        writeBytes(bytes, n);
}

void KivArchive::moveCount(std::uint32_t& count)
{
    if (isLoading())
        count = readU32(*this);
    else
        writeU32(*this, count);
}

void KivArchive::readText(orvo::String& text)
{
    const std::uint32_t n = readU32(*this);
    if (utf8Text()) {
        if (n > MaxTextBytes)
            throw orvo::ArchiveException(orvo::String("Archive appears to be corrupted"));
        if (!canRead(n, 1))
            throw orvo::ArchiveReadFailException();
        std::string bytes(n, '\0');
        readBytes(bytes.data(), n);
        text = orvo::FromUtf8(bytes);
        return;
    }
    std::uint8_t wide = 0;
    readBytes(&wide, 1);
    if (!canRead(n, wide ? 2 : 1))
        throw orvo::ArchiveReadFailException();
    if (wide) {
        std::u16string units(n, u'\0');
        for (char16_t& u : units) {
            std::uint8_t b[2];
            readBytes(b, 2);
            u = char16_t(b[0] | b[1] << 8);
        }
        text = orvo::FromUtf16(units.data(), units.size());
    } else {
        std::string bytes(n, '\0');
        readBytes(bytes.data(), n);
        text = orvo::String(orvo::FromAnsi(bytes.data(), bytes.size()));
    }
}

void KivArchive::writeText(const orvo::String& text)
{
    if (utf8Text()) {
        const std::string bytes = orvo::ToUtf8(text);
        writeU32(*this, std::uint32_t(bytes.size()));
        writeBytes(bytes.data(), bytes.size());
        return;
    }
    const std::string bytes = orvo::ToAnsi(text);
    writeU32(*this, std::uint32_t(bytes.size()));
    const std::uint8_t wide = 0;
    writeBytes(&wide, 1);
    writeBytes(bytes.data(), bytes.size());
}

void KivArchive::moveText(orvo::String& text)
{
    if (isLoading())
        readText(text);
    else
        writeText(text);
}

void KivArchive::serializeFloat(double& value)
{
    std::uint8_t b[4];
    if (isLoading()) {
        readBytes(b, 4);
        const std::uint32_t bits =
            std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        value = double(std::bit_cast<float>(bits));
    } else {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(float(value));
        writeU32(*this, bits);
    }
}

orvo::String kivVersionName(std::int32_t version)
{
    if (version == 0)
        return "ORVO INI File V2.00";
    if (version == 0x10000)
        return "ORVO INI File V4.00";
    if (version < 1 || version > KivArchive::NewestVersion || version == 15)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "ORVO INI File V3.%02d", int(version - 1));
    return orvo::String(text);
}

KivArchiveVersionNotSupportedException::KivArchiveVersionNotSupportedException(const orvo::String& versionText)
    : orvo::ArchiveException(orvo::String(orvo::translate("KIV file version not supported (%1)")).arg(versionText))
{
}

KivArchiveCorvaneNotSupportedException::KivArchiveCorvaneNotSupportedException()
    : orvo::ArchiveException(orvo::translate("Corvane based *.ORVO definition files are no longer supported.  "
                                             "If you do not have a KIV file, contact your supplier."))
{
}

void KivArchive::serializeFunctionTable(orvo::RCPtr<FunctionTable>& table)
{
    if (isLoading()) {
        orvo::RCPtr<FunctionTable> read(new FunctionTable);
        read->serialize(*this);
        table = std::move(read);
        return;
    }
    if (table) {
        table->serialize(*this);
    } else {
        FunctionTable empty;
        empty.serialize(*this);
    }
}

} // namespace orvocom
