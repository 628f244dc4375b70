#include "orvocom/orvocom_ecudef.h"

#include "orvo/orvo_aescbc.h"
#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_lzmacompressor.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace orvocom {

namespace {

constexpr char kMagic1[] = "EcuArc01";
constexpr char kMagic2[] = "ECUdef02";
constexpr char kMagic3[] = "ECUdef03";
constexpr std::uint32_t kChunk = 8192;

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

[[noreturn]] void corrupt()
{
    throw orvo::ArchiveException(tr("The ECU definition file is corrupt."));
}

/// A growable byte stream without the 16 MiB limit of the class library's memory stream.
class VectorStream final : public orvo::TStream
{
public:
    bool seek(std::int64_t offset, int origin) override
    {
        const std::int64_t base = origin == 1 ? std::int64_t(m_pos) : origin == 2 ? std::int64_t(bytes.size()) : 0;
        const std::int64_t target = base + offset;
        if (target < 0 || std::uint64_t(target) > bytes.size())
            return false;
        m_pos = std::size_t(target);
        return true;
    }
    void read(void* buffer, std::uint32_t count) override
    {
        if (bytes.size() - m_pos < count)
            throw orvo::EReadError(tr("Failed to read from stream: End of stream"), orvo::streamerror::kHandleEof);
        if (count == 0)
            return;
        std::memcpy(buffer, bytes.data() + m_pos, count);
        m_pos += count;
    }
    void write(const void* buffer, std::uint32_t count) override
    {
        if (count == 0)
            return;
        if (m_pos + count > bytes.size())
            bytes.resize(m_pos + count);
        std::memcpy(bytes.data() + m_pos, buffer, count);
        m_pos += count;
    }
    std::uint64_t size() const override { return bytes.size(); }
    std::uint64_t position() const override { return m_pos; }

    std::vector<std::uint8_t> bytes;

private:
    std::size_t m_pos = 0;
};

void writeShortBytes(orvo::TStream& s, const void* data, std::size_t n)
{
    if (n > 0xFFFF)
        throw std::domain_error("size larger than a 16bit value.");
    s.writeUInt16(std::uint16_t(n));
    if (n)
        s.write(data, std::uint32_t(n));
}

std::vector<std::uint8_t> readShortBytes(orvo::TStream& s)
{
    const std::uint16_t n = s.readUInt16();
    std::vector<std::uint8_t> out(n);
    if (n)
        s.read(out.data(), n);
    return out;
}

void readAll(orvo::TStream& s, std::uint64_t n, std::vector<std::uint8_t>& out)
{
    if (std::int64_t(n) > s.remaining())
        corrupt();
    out.resize(std::size_t(n));
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint32_t step = std::uint32_t(std::min<std::size_t>(out.size() - done, 1u << 24));
        s.read(out.data() + done, step);
        done += step;
    }
}

void writeAll(orvo::TStream& s, const std::uint8_t* p, std::size_t n)
{
    while (n) {
        const std::uint32_t step = std::uint32_t(std::min<std::size_t>(n, 1u << 24));
        s.write(p, step);
        p += step;
        n -= step;
    }
}

const EVP_MD* mdFor(std::uint16_t id)
{
    switch (id) {
    case 1:
        return EVP_sha256();
    case 2:
        return EVP_sha1();
    default:
        return nullptr;
    }
}

/// The 32-byte key: the password hash of salt and password, zero-padded.
void deriveKey(const EcuDefEntry& entry, const std::string& password, std::uint8_t key[32])
{
    std::vector<std::uint8_t> material(entry.salt);
    material.insert(material.end(), password.begin(), password.end());
    const std::vector<std::uint8_t> d = ecudefhash::digest(entry.passwordHash, material.data(), material.size());
    std::memset(key, 0, 32);
    if (!d.empty())
        std::memcpy(key, d.data(), std::min<std::size_t>(d.size(), 32));
    OPENSSL_cleanse(material.data(), material.size());
}

void ivOf(const EcuDefEntry& entry, std::uint8_t iv[16])
{
    std::memset(iv, 0, 16);
    if (!entry.iv.empty())
        std::memcpy(iv, entry.iv.data(), std::min<std::size_t>(entry.iv.size(), 16));
}

void checkCipherArguments(const EcuDefEntry& entry, const std::string& password)
{
    if (password.empty())
        throw orvo::Exception(tr("Invalid password"));
    if (entry.encryption != 1)
        throw orvo::Exception(tr("Encryption algorithm not supported"));
    if (ecudefhash::digestSize(entry.passwordHash) < 0)
        throw orvo::Exception(tr("Invalid password hash algorithm"));
}

} // namespace

// --- hashes

namespace ecudefhash {

std::int32_t digestSize(std::uint16_t id)
{
    switch (id) {
    case 0:
        return 0;
    case 1:
        return 32;
    case 2:
        return 20;
    default:
        return -1;
    }
}

std::vector<std::uint8_t> digest(std::uint16_t id, const void* bytes, std::size_t length)
{
    if (id == 0)
        return {};
    const EVP_MD* md = mdFor(id);
    if (!md)
        throw orvo::Exception(tr("Invalid hash algorithm"));
    std::vector<std::uint8_t> out(std::size_t(EVP_MD_size(md)));
    unsigned int n = 0;
    if (EVP_Digest(bytes, length, out.data(), &n, md, nullptr) != 1)
        throw orvo::Exception(tr("Digest failed"));
    return out;
}

std::vector<std::uint8_t> digest(std::uint16_t id, orvo::TStream& stream, std::uint64_t length)
{
    if (id == 0)
        return {};
    const EVP_MD* md = mdFor(id);
    if (!md)
        throw orvo::Exception(tr("Invalid hash algorithm"));
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), md, nullptr);
    orvo::TStreamSlice view(stream, std::int64_t(length));
    std::vector<std::uint8_t> buffer(1u << 16);
    std::uint64_t left = length;
    while (left) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
        view.read(buffer.data(), n);
        EVP_DigestUpdate(ctx.get(), buffer.data(), n);
        left -= n;
    }
    std::vector<std::uint8_t> out(std::size_t(EVP_MD_size(md)));
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx.get(), out.data(), &n);
    return out;
}

std::uint32_t hmacTagSize(std::uint16_t id)
{
    return id == 1 ? 32 : 0;
}

bool hmacKnown(std::uint16_t id)
{
    return id == 0 || id == 1;
}

std::vector<std::uint8_t> hmac(std::uint16_t id, const std::string& password, orvo::TStream& stream,
                               std::uint64_t length)
{
    if (id != 1)
        return {};
    std::unique_ptr<EVP_MAC, void (*)(EVP_MAC*)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX*)> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr,
                                                             EVP_MAC_CTX_free);
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    static const unsigned char emptyKey = 0;
    const unsigned char* key = password.empty() ? &emptyKey : reinterpret_cast<const unsigned char*>(password.data());
    if (!ctx || EVP_MAC_init(ctx.get(), key, password.size(), params) != 1)
        throw orvo::Exception(tr("HMAC failed"));
    orvo::TStreamSlice view(stream, std::int64_t(length));
    std::uint8_t buffer[kChunk];
    std::uint64_t left = length;
    while (left) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(left, kChunk));
        view.read(buffer, n);
        EVP_MAC_update(ctx.get(), buffer, n);
        left -= n;
    }
    std::vector<std::uint8_t> out(32);
    std::size_t n = 0;
    EVP_MAC_final(ctx.get(), out.data(), &n, out.size());
    return out;
}

} // namespace ecudefhash

// --- the archive

EcuDef::EcuDef(orvo::TStream& stream, bool readEntriesFlag) : m_stream(&stream)
{
    char magic[8];
    m_stream->seek(0, 0);
    m_stream->read(magic, 8);
    if (std::memcmp(magic, kMagic1, 8) == 0)
        m_version = 1;
    else if (std::memcmp(magic, kMagic2, 8) == 0)
        m_version = 2;
    else if (std::memcmp(magic, kMagic3, 8) == 0)
        m_version = 3;
    else
        throw orvo::ArchiveException(tr("ECU defintition file: unrecognised version"));
    const std::uint32_t n = m_stream->readUInt32();
    if (m_stream->size() < n)
        throw orvo::ArchiveException(tr("Invalid ECU definition file"));
    m_stream->readBytes(m_attributeText, n);
    EcuIdentity parsed;
    if (parsed.parseJson(m_attributeText))
        m_attributes = parsed;
    if (readEntriesFlag)
        readEntries();
}

EcuDef::EcuDef(orvo::TStream& stream, const EcuIdentity& attributes, std::int32_t version)
    : m_stream(&stream), m_attributes(attributes), m_version(version), m_writing(true)
{
    if (stream.size() != 0)
        throw orvo::Exception(tr("EcuDef cannot be appended"));
    if (version < 1 || version > 3)
        throw orvo::InternalException(tr("Invalid ecudef version id"));
}

EcuDef::~EcuDef() = default;

void EcuDef::readEntries()
{
    m_entries.clear();
    if (m_version == 0)
        throw orvo::InternalException(tr("unexpected"));
    const std::uint64_t afterHeader = 12 + std::uint64_t(m_attributeText.size());
    const std::uint64_t total = m_stream->size();
    if (m_version == 1) {
        EcuDefEntry e;
        e.type = EcuDefEntryDefinition;
        e.compression = 1;
        e.contentHash = 0;
        e.headerOffset = std::uint32_t(afterHeader);
        e.dataOffset = orvo::narrow_cast<std::uint32_t>(std::int64_t(afterHeader));
        e.dataLength = orvo::narrow_cast<std::uint32_t>(std::int64_t(total) - std::int64_t(afterHeader));
        m_entries.push_back(std::move(e));
        return;
    }
    m_stream->seek(std::int64_t(afterHeader), 0);
    while (m_stream->remaining() > 0) {
        EcuDefEntry e;
        e.headerOffset = orvo::narrow_cast<std::uint32_t>(std::int64_t(m_stream->position()));
        e.index = std::uint32_t(m_entries.size());
        e.dataLength = m_stream->readUInt32();
        e.type = m_stream->readUInt16();
        e.compression = m_stream->readUInt16();
        e.encryption = m_stream->readUInt16();
        e.passwordHash = m_stream->readUInt16();
        e.hmac = m_stream->readUInt16();
        e.contentHash = m_version >= 3 ? m_stream->readUInt16() : 0;
        const std::vector<std::uint8_t> name = readShortBytes(*m_stream);
        e.name.assign(name.begin(), name.end());
        if (!isSafeEntryName(e.name))
            throw orvo::ArchiveException(tr("The ECU definition file holds an entry name that leaves its folder."));
        e.salt = readShortBytes(*m_stream);
        e.iv = readShortBytes(*m_stream);
        if (m_version >= 3)
            e.contentDigest = readShortBytes(*m_stream);
        const std::uint32_t attributeLength = m_stream->readUInt32();
        if (std::int64_t(attributeLength) > m_stream->remaining())
            corrupt();
        m_stream->readBytes(e.attributes, attributeLength);
        if (!e.attributes.empty()) {
            orvo::JsonValue check;
            if (check.parseObject(e.attributes))
                corrupt();
        }
        e.dataOffset = orvo::narrow_cast<std::uint32_t>(std::int64_t(m_stream->position()));
        // A length running past the end is a cut-off archive, not an entry to read later.
        if (std::uint64_t(e.dataOffset) + e.dataLength > total)
            corrupt();
        const std::uint32_t t = ecudefhash::hmacTagSize(e.hmac);
        if (t > e.dataLength)
            corrupt();
        if (t) {
            m_stream->seek(std::int64_t(e.dataOffset) + e.dataLength - t, 0);
            e.hmacTag.resize(t);
            m_stream->read(e.hmacTag.data(), t);
        }
        m_stream->seek(std::int64_t(e.dataOffset) + e.dataLength, 0);
        m_entries.push_back(std::move(e));
    }
}

bool EcuDef::isSafeEntryName(const std::string& name)
{
    if (name.empty())
        return true;
    if (name.find('\0') != std::string::npos || name.front() == '/' || name.front() == '\\' ||
        (name.size() >= 2 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

void EcuDef::writeHeader()
{
    const char* magic = m_version == 1 ? kMagic1 : m_version == 2 ? kMagic2 : kMagic3;
    m_attributeText = m_attributes.toJson();
    m_stream->write(magic, 8);
    m_stream->writeUInt32(std::uint32_t(m_attributeText.size()));
    if (!m_attributeText.empty())
        m_stream->write(m_attributeText.data(), std::uint32_t(m_attributeText.size()));
}

void EcuDef::writeEntryHeader(const EcuDefEntry& e)
{
    if (e.type == 0)
        throw orvo::InternalException(tr("EcuDef: Can't write invalid type to archive"));
    if (!isSafeEntryName(e.name))
        throw orvo::Exception(tr("The entry name leaves its folder."));
    if (e.name.size() > 0xFFFF || e.salt.size() > 0xFFFF || e.iv.size() > 0xFFFF || e.contentDigest.size() > 0xFFFF)
        throw std::domain_error("size larger than a 16bit value.");
    m_stream->writeUInt32(0); // the data length, filled in after the data
    m_stream->writeUInt16(e.type);
    m_stream->writeUInt16(e.compression);
    m_stream->writeUInt16(e.encryption);
    m_stream->writeUInt16(e.passwordHash);
    m_stream->writeUInt16(e.hmac);
    if (m_version >= 3)
        m_stream->writeUInt16(e.contentHash);
    writeShortBytes(*m_stream, e.name.data(), e.name.size());
    writeShortBytes(*m_stream, e.salt.data(), e.salt.size());
    writeShortBytes(*m_stream, e.iv.data(), e.iv.size());
    if (m_version >= 3)
        writeShortBytes(*m_stream, e.contentDigest.data(), e.contentDigest.size());
    m_stream->writeUInt32(std::uint32_t(e.attributes.size()));
    if (!e.attributes.empty())
        m_stream->write(e.attributes.data(), std::uint32_t(e.attributes.size()));
}

void EcuDef::addEntry(EcuDefEntry& entry, orvo::TStream& source, const std::string& password)
{
    if (!m_writing)
        throw orvo::InternalException(tr("not open for writing"));
    if (m_version == 1 && !m_entries.empty())
        throw orvo::Exception(tr("Only one entry allowed for version 1 archives"));
    if (password.size() > MaxPasswordLength)
        throw orvo::Exception(tr("Invalid password"));
    if (entry.compression > 1)
        throw orvo::Exception(tr("Compression method not supported"));
    if (entry.encryption != 0) {
        checkCipherArguments(entry, password);
        if (entry.hmac == 0)
            throw orvo::Exception(tr("HMAC algorithm not specified"));
    }
    if (!ecudefhash::hmacKnown(entry.hmac))
        throw orvo::Exception(tr("HMAC algorithm not supported"));

    if (!password.empty()) {
        entry.salt.assign(16, 0);
        orvo::fillRandomBytes(entry.salt);
    }
    if (entry.encryption != 0) {
        entry.iv.assign(16, 0);
        orvo::fillRandomBytes(entry.iv);
    }
    const std::uint64_t sourceStart = source.position();
    if (m_version >= 3 && ecudefhash::digestSize(entry.contentHash) >= 0) {
        entry.contentDigest = ecudefhash::digest(entry.contentHash, source, source.size() - sourceStart);
        source.seek(std::int64_t(sourceStart), 0);
    } else {
        entry.contentDigest.clear();
    }

    if (m_entries.empty())
        writeHeader();
    else
        m_stream->seek(0, 2);
    entry.index = std::uint32_t(m_entries.size());
    entry.headerOffset = std::uint32_t(m_stream->position());
    if (m_version >= 2)
        writeEntryHeader(entry);
    entry.dataOffset = std::uint32_t(m_stream->position());

    if (entry.encryption == 0) {
        if (entry.compression == 1)
            orvo::LzmaCompressor(3).compress(source, *m_stream);
        else
            m_stream->copyFrom(source, source.size() - source.position());
    } else {
        VectorStream plain;
        if (entry.compression == 1)
            orvo::LzmaCompressor(3).compress(source, plain);
        else
            plain.copyFrom(source, source.size() - source.position());
        const std::size_t length = plain.bytes.size();
        if (length > 0xFFFFFFFFu - 32)
            throw orvo::Exception(tr("Entry too large"));
        std::vector<std::uint8_t> block(16 + (length + 15) / 16 * 16, 0);
        const std::uint32_t l = std::uint32_t(length);
        for (int i = 0; i < 4; ++i)
            block[std::size_t(i)] = std::uint8_t(l >> (8 * i));
        if (length)
            std::memcpy(block.data() + 16, plain.bytes.data(), length);
        OPENSSL_cleanse(plain.bytes.data(), plain.bytes.size());
        std::uint8_t key[32], iv[16];
        deriveKey(entry, password, key);
        ivOf(entry, iv);
        orvo::AesCbc aes;
        aes.setKey(key, iv, orvo::AesCbc::Key256);
        OPENSSL_cleanse(key, sizeof key);
        aes.encrypt(block.data(), block.data(), block.size());
        writeAll(*m_stream, block.data(), block.size());
    }
    const std::uint64_t payloadEnd = m_stream->position();
    if (entry.hmac != 0) {
        m_stream->seek(entry.dataOffset, 0);
        entry.hmacTag = ecudefhash::hmac(entry.hmac, password, *m_stream, payloadEnd - entry.dataOffset);
        m_stream->seek(std::int64_t(payloadEnd), 0);
        m_stream->write(entry.hmacTag.data(), std::uint32_t(entry.hmacTag.size()));
    } else {
        entry.hmacTag.clear();
    }
    const std::uint64_t end = m_stream->position();
    entry.dataLength = orvo::narrow_cast<std::uint32_t>(std::int64_t(end - entry.dataOffset));
    if (m_version >= 2) {
        m_stream->seek(entry.headerOffset, 0);
        m_stream->writeUInt32(entry.dataLength);
        m_stream->seek(std::int64_t(end), 0);
    }
    m_entries.push_back(entry);
}

const EcuDefEntry& EcuDef::entryAt(std::size_t index) const
{
    if (index >= m_entries.size())
        throw orvo::Exception(tr("Invalid index"));
    return m_entries[index];
}

std::unique_ptr<orvo::TStreamSlice> EcuDef::entryData(const EcuDefEntry& entry) const
{
    return std::make_unique<orvo::TStreamSlice>(*m_stream, std::int64_t(entry.dataOffset), std::int64_t(entry.dataLength));
}

bool EcuDef::verifyEntry(const EcuDefEntry& entry, const std::string& password) const
{
    if (entry.hmac == 0)
        return true;
    if (!ecudefhash::hmacKnown(entry.hmac))
        return false;
    const std::uint32_t t = ecudefhash::hmacTagSize(entry.hmac);
    if (entry.hmacTag.size() != t || entry.dataLength < t)
        return false;
    auto view = entryData(entry);
    if (!view->seek(0, 0))
        return false;
    const std::vector<std::uint8_t> tag = ecudefhash::hmac(entry.hmac, password, *view, entry.dataLength - t);
    return tag.size() == t && CRYPTO_memcmp(tag.data(), entry.hmacTag.data(), t) == 0;
}

bool EcuDef::verifyEntry(std::size_t index, const std::string& password) const
{
    return verifyEntry(entryAt(index), password);
}

std::vector<std::uint8_t> EcuDef::extractEntryBytes(std::size_t index, const std::string& password, bool* verified) const
{
    const EcuDefEntry& entry = entryAt(index);
    const bool ok = verifyEntry(entry, password);
    if (verified)
        *verified = ok;
    if (!ok)
        return {};
    if (entry.compression > 1)
        throw orvo::Exception(tr("Compression method not supported"));
    const std::uint32_t payloadLength = entry.dataLength - ecudefhash::hmacTagSize(entry.hmac);
    auto view = entryData(entry);
    if (!view->seek(0, 0))
        corrupt();

    VectorStream plain;
    if (entry.encryption != 0) {
        checkCipherArguments(entry, password);
        std::vector<std::uint8_t> stored;
        readAll(*view, payloadLength, stored);
        if (stored.size() < 16 || stored.size() % 16 != 0)
            corrupt();
        std::uint8_t key[32], iv[16];
        deriveKey(entry, password, key);
        ivOf(entry, iv);
        orvo::AesCbc aes;
        aes.setKey(key, iv, orvo::AesCbc::Key256);
        OPENSSL_cleanse(key, sizeof key);
        aes.prepareDecryption();
        aes.decrypt(stored.data(), stored.data(), 16);
        const std::uint32_t l = std::uint32_t(stored[0]) | std::uint32_t(stored[1]) << 8 |
                                std::uint32_t(stored[2]) << 16 | std::uint32_t(stored[3]) << 24;
        // The length block fixes the size exactly: a wrong key or vector shows here.
        bool zeros = true;
        for (std::size_t i = 4; i < 16; ++i)
            zeros = zeros && stored[i] == 0;
        if (!zeros || (std::uint64_t(l) + 15) / 16 * 16 != stored.size() - 16)
            corrupt();
        for (std::size_t at = 16; at < stored.size(); at += 2048) {
            const std::size_t n = std::min<std::size_t>(2048, stored.size() - at);
            aes.decrypt(stored.data() + at, stored.data() + at, n);
        }
        for (std::size_t i = 16 + l; i < stored.size(); ++i)
            if (stored[i] != 0)
                corrupt();
        if (entry.compression == 1) {
            orvo::TConstMemRefStream in(stored.data() + 16, l);
            try {
                orvo::lzmaDecompress(in, plain);
            } catch (const orvo::LzmaException&) {
                corrupt();
            }
            OPENSSL_cleanse(stored.data(), stored.size());
        } else {
            // The plaintext moves down over the length block: no second buffer of its size.
            stored.erase(stored.begin(), stored.begin() + 16);
            stored.resize(l);
            plain.bytes = std::move(stored);
        }
    } else if (entry.compression == 1) {
        orvo::TStreamSlice in(*view, 0, payloadLength);
        try {
            orvo::lzmaDecompress(in, plain);
        } catch (const orvo::LzmaException&) {
            corrupt();
        } catch (const orvo::EReadError&) {
            corrupt();
        }
    } else {
        readAll(*view, payloadLength, plain.bytes);
    }
    if (m_version >= 3 && !entry.contentDigest.empty()) {
        const std::int32_t size = ecudefhash::digestSize(entry.contentHash);
        if (size < 0 || std::size_t(size) != entry.contentDigest.size())
            corrupt();
        const auto d = ecudefhash::digest(entry.contentHash, plain.bytes.data(), plain.bytes.size());
        if (CRYPTO_memcmp(d.data(), entry.contentDigest.data(), d.size()) != 0)
            corrupt();
    }
    return std::move(plain.bytes);
}

bool EcuDef::extractEntry(std::size_t index, orvo::TStream& output, const std::string& password) const
{
    bool verified = false;
    std::vector<std::uint8_t> bytes = extractEntryBytes(index, password, &verified);
    if (!verified)
        return false;
    writeAll(output, bytes.data(), bytes.size());
    return true;
}

// --- free operations

namespace {

std::mutex& extensionMutex()
{
    static std::mutex m;
    return m;
}

DescriptionIdentityReader& descriptionReader()
{
    static DescriptionIdentityReader reader;
    return reader;
}

} // namespace

void setDescriptionIdentityReader(DescriptionIdentityReader reader)
{
    std::lock_guard<std::mutex> lock(extensionMutex());
    descriptionReader() = std::move(reader);
}

EcuIdentity readDescriptionIdentity(const orvo::String& path)
{
    DescriptionIdentityReader reader;
    {
        std::lock_guard<std::mutex> lock(extensionMutex());
        reader = descriptionReader();
    }
    return reader ? reader(path) : EcuIdentity();
}

EcuIdentity definitionIdentityOf(const Kiv& kiv)
{
    if (kiv.identity().size() != 0)
        return kiv.identity();
    return EcuIdentity(kiv.ecuName(), kiv.ecuVersion());
}

bool isEcuDefFile(const orvo::String& path)
{
    const orvo::String ext = orvo::ToLower(orvo::GetFileExtensionNoDot(path));
    if (ext.empty())
        return false;
    return ext == L"ecudef" || ext == L"rerirezov" || ext == L"roraririv" || ext == orvo::ToLower(definitionArchiveExtension());
}

EcuIdentity readEcuDefAttributes(const orvo::String& path)
{
    orvo::TFileStream stream(path, orvo::TFileStream::ModeRead);
    EcuDef archive(stream, false);
    return archive.attributes();
}

void packEcuDefinition(const orvo::String& destination, const EcuIdentity& identity, orvo::TStream& source)
{
    const orvo::String temporary = destination + L".part";
    try {
        {
            orvo::TFileStream out(temporary, orvo::TFileStream::ModeCreate | orvo::TFileStream::ModeRead);
            EcuDef archive(out, identity);
            EcuDefEntry entry;
            entry.type = EcuDefEntryDefinition;
            entry.compression = 1;
            archive.addEntry(entry, source, std::string());
            out.flush();
        }
        if (!orvo::MoveFileTo(temporary, destination, false))
            throw orvo::Exception(tr("Could not write the ECU definition file."));
    } catch (...) {
        orvo::RemoveFile(temporary);
        throw;
    }
}

void packDefinitionFile(const orvo::String& source, const orvo::String& destination)
{
    EcuIdentity identity;
    const orvo::String ext = orvo::ToLower(orvo::GetFileExtensionNoDot(source));
    if (ext == L"kiv") {
        KivArchive ar(source, KivArchive::Reading);
        Kiv kiv;
        kiv.serialize(ar);
        identity = definitionIdentityOf(kiv);
    } else if (ext == L"a2l") {
        identity = readDescriptionIdentity(source);
        identity.remove("Path");
    }
    if (orvo::PathExists(destination))
        return;
    orvo::TFileStream in(source, orvo::TFileStream::ModeRead);
    packEcuDefinition(destination, identity, in);
}

} // namespace orvocom
