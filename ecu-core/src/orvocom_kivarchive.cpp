#include "orvocom/orvocom_kivarchive.h"

#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_digest.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_functiontable.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr char CorvaneMagic[] = "CORVANE";
constexpr std::size_t HeaderTextLength = 19;

// The built-in verification key is shared by every reader and writer, so it is mixed at run
// time rather than lying in the binary as one block. A setting may replace it.
std::array<std::uint8_t, 16> builtInVerificationKey()
{
    static constexpr std::uint32_t seeds[4] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au};
    std::array<std::uint8_t, 16> key{};
    std::uint8_t carry = 0x5C;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint8_t b = std::uint8_t(seeds[i / 4] >> (8 * (i % 4)));
        carry = std::uint8_t((carry * 31u) ^ b ^ std::uint8_t(i * 0x3B));
        key[i] = carry;
    }
    return key;
}

std::mutex& keyMutex()
{
    static std::mutex m;
    return m;
}

std::array<std::uint8_t, 16>& currentKey()
{
    static std::array<std::uint8_t, 16> key = builtInVerificationKey();
    return key;
}

std::string utf8Path(const orvo::String& path)
{
    return orvo::ToUtf8(path);
}

// Replaces the file in one step so that a failed write never leaves half a definition behind.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw orvo::ArchiveWriteFailException();
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += std::size_t(n);
    }
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw orvo::ArchiveWriteFailException();
    }
}

} // namespace

KivArchive::KivArchive(const orvo::String& path, std::uint32_t mode, std::int32_t version)
{
    open(path, mode, version);
}

KivArchive::~KivArchive()
{
    try {
        // An exception leaving the writer means the buffer holds half a definition: keep the
        // old file.
        if (std::uncaught_exceptions() > m_uncaught)
            m_fileOpen = false;
        close();
    } catch (const std::exception& e) {
        if (orvo::logging::Logger* logger = orvo::logging::Logger::instance())
            logger->log(orvo::logging::Level::Error, orvo::String(L"~KivArchive: exception: ") + orvo::FromUtf8(e.what()));
    }
}

void KivArchive::reset()
{
    m_mode = 0;
    m_path.clear();
    m_fileOpen = false;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_position = 0;
}

void KivArchive::close()
{
    if (m_fileOpen && isSaving()) {
        m_fileOpen = false;
        // A file of a verified version is read back only with its code: the program's own saves
        // must load again.
        seal();
        writeFileAtomically(utf8Path(m_path), m_buffer);
    }
    reset();
}

void KivArchive::open(const orvo::String& path, std::uint32_t mode, std::int32_t version)
{
    close();
    m_uncaught = std::uncaught_exceptions();
    m_version = version;
    m_mode = mode;
    m_path = path;
    m_warnings.clear();
    const std::string file = utf8Path(path);
    if (isLoading()) {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (!f)
            throw orvo::ArchiveReadFailException();
        bool ok = std::fseek(f, 0, SEEK_END) == 0;
        const long size = ok ? std::ftell(f) : -1;
        ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
        if (ok) {
            m_buffer.resize(std::size_t(size));
            ok = std::fread(m_buffer.data(), 1, m_buffer.size(), f) == m_buffer.size();
        }
        std::fclose(f);
        if (!ok) {
            reset();
            throw orvo::ArchiveReadFailException();
        }
        return;
    }
    // Fail at once, as opening would, when the folder cannot take the file.
    std::string probe = file + ".XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reset();
        throw orvo::ArchiveWriteFailException();
    }
    ::close(fd);
    ::unlink(probe.c_str());
    m_fileOpen = true;
}

void KivArchive::startMemoryWrite(std::int32_t version)
{
    close();
    m_mode = Writing;
    m_version = version;
    m_buffer.clear();
    m_position = 0;
    m_warnings.clear();
}

void KivArchive::startMemoryRead(std::span<const std::uint8_t> bytes, std::int32_t version)
{
    // The block may be this archive's own content.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    close();
    m_mode = Reading;
    m_version = version;
    m_buffer = std::move(copy);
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

void KivArchive::serializeFixedText(orvo::String& text, std::size_t n)
{
    std::string bytes(n, '\0');
    if (isLoading()) {
        readBytes(bytes.data(), n);
        bytes.resize(std::strlen(bytes.c_str()));
        text = orvo::String(orvo::FromAnsi(bytes.data(), bytes.size()));
        return;
    }
    const std::string ansi = orvo::ToAnsi(text);
    std::memcpy(bytes.data(), ansi.data(), std::min(n, ansi.size()));
    writeBytes(bytes.data(), n);
}

void KivArchive::serializeTextOrFixed(orvo::String& text, std::size_t n)
{
    if (utf8Text())
        moveText(text);
    else
        serializeFixedText(text, n);
}

void KivArchive::writeHeader()
{
    std::uint8_t header[HeaderSize];
    std::memset(header, ' ', sizeof header);
    const std::string name = orvo::ToUtf8(kivVersionName(m_version));
    std::memcpy(header, name.data(), std::min(name.size(), sizeof header));
    writeBytes(header, sizeof header);
}

std::string KivArchive::headerText() const
{
    const std::size_t n = std::min(HeaderSize, m_buffer.size());
    return std::string(reinterpret_cast<const char*>(m_buffer.data()), n);
}

void KivArchive::readHeader()
{
    m_position = 0;
    std::uint8_t header[HeaderSize];
    readBytes(header, sizeof header);
    setVersion(findKivVersion(header));
    if (m_version >= FirstVerifiedVersion && !isIdentityOnly() && !verify())
        throw KivArchiveSignatureException();
    m_position = HeaderSize;
}

bool KivArchive::verify() const
{
    if (m_buffer.size() < HeaderSize + VerificationSize)
        throw orvo::ArchiveReadFailException();
    const std::array<std::uint8_t, 32> code = kivVerificationCode(m_buffer);
    // Not a secret comparison: the code is the same for everybody who has the file.
    return std::memcmp(code.data(), m_buffer.data() + HeaderSize, code.size()) == 0;
}

void KivArchive::seal()
{
    if (m_buffer.size() >= HeaderSize + VerificationSize &&
        findKivVersion(std::span(m_buffer.data(), HeaderSize)) >= FirstVerifiedVersion) {
        const std::array<std::uint8_t, 32> code = kivVerificationCode(m_buffer);
        std::memcpy(m_buffer.data() + HeaderSize, code.data(), code.size());
    }
}

std::vector<std::uint8_t> KivArchive::toPackageData(std::span<const std::uint8_t> key)
{
    seal();
    if (key.empty() || m_buffer.size() > 0xFFFFFF00u)
        throw orvo::ArchiveWriteFailException();
    // Whole blocks, then a block of filler whose last byte counts the padding, so that the
    // reader gets back exactly the bytes written.
    const std::size_t pad = (8 - m_buffer.size() % 8) % 8;
    std::vector<std::uint8_t> out(m_buffer);
    out.resize(m_buffer.size() + pad + 32, 0);
    out.back() = std::uint8_t(pad);
    const std::uint8_t iv[8] = {};
    const orvo::Blowfish cipher(key.data(), key.size(), iv);
    cipher.encrypt(out.data(), std::uint32_t(out.size()));
    return out;
}

void KivArchive::fromPackageData(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes)
{
    if (key.empty() || bytes.size() > 0xFFFFFF00u)
        throw orvo::ArchiveReadFailException();
    const std::uint8_t iv[8] = {};
    std::vector<std::uint8_t> plain;
    try {
        const orvo::Blowfish cipher(key.data(), key.size(), iv);
        cipher.decryptFramed(bytes.data(), std::uint32_t(bytes.size()), plain);
    } catch (const std::length_error&) {
        throw orvo::ArchiveReadFailException();
    }
    close();
    m_warnings.clear();
    m_buffer = std::move(plain);
    m_position = 0;
    m_mode = Reading;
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

std::int32_t nextKivVersion(std::int32_t version)
{
    if (version >= 0x10000)
        return version + 1;
    if (version == 14 || version == 15)
        return 16;
    if (version >= KivArchive::NewestVersion)
        return -1;
    return version + 1;
}

std::int32_t findKivVersion(std::span<const std::uint8_t> header)
{
    if (header.size() >= 7 && std::memcmp(header.data(), CorvaneMagic, 7) == 0)
        return -2;
    if (header.size() < HeaderTextLength)
        return -1;
    for (std::int32_t v = 0; v != -1; v = nextKivVersion(v)) {
        const std::string name = orvo::ToUtf8(kivVersionName(v));
        if (name.size() == HeaderTextLength && std::memcmp(header.data(), name.data(), HeaderTextLength) == 0)
            return v;
    }
    return -1;
}

std::array<std::uint8_t, 32> kivVerificationCode(std::span<const std::uint8_t> content)
{
    const std::array<std::uint8_t, 16> key = kivVerificationKey();
    orvo::HmacSha256 ctx;
    orvo::HmacSha256::setKey(ctx, key.data(), key.size());
    const std::size_t head = std::min(content.size(), KivArchive::HeaderSize);
    orvo::Sha256Update(ctx.state, content.data(), head);
    const std::size_t skip = KivArchive::HeaderSize + KivArchive::VerificationSize;
    if (content.size() > skip)
        orvo::Sha256Update(ctx.state, content.data() + skip, content.size() - skip);
    std::array<std::uint8_t, 32> code{};
    orvo::HmacSha256::finish(ctx, code.data());
    return code;
}

std::array<std::uint8_t, 16> kivVerificationKey()
{
    std::lock_guard lock(keyMutex());
    return currentKey();
}

void setKivVerificationKey(const std::array<std::uint8_t, 16>& key)
{
    std::lock_guard lock(keyMutex());
    currentKey() = key;
}

bool loadKivVerificationKey(const orvo::ISettings& settings)
{
    const orvo::Variant value = settings.valueForKey(orvo::String("definitions/verification_key"), orvo::Variant::null());
    if (value.type() == orvo::Variant::Type::Null || value.isEmpty()) {
        setKivVerificationKey(builtInVerificationKey());
        return true;
    }
    const std::string text = orvo::ToUtf8(value.toString());
    std::array<std::uint8_t, 16> key{};
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() != 2 * key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        key[i] = std::uint8_t(hi << 4 | lo);
    }
    setKivVerificationKey(key);
    return true;
}

KivArchiveSignatureException::KivArchiveSignatureException()
    : orvo::ArchiveException(orvo::translate("KIV verification failed"))
{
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
