#include "orvocom/orvocom_enginehistorylog.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gosthash.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_zlib.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"

namespace orvocom {

namespace {

constexpr std::size_t kDigest = 32;
/// A record never needs more: the history data is at most 1 MiB and a calibration image a few.
constexpr std::size_t kLargestRecord = 256u << 20;

[[noreturn]] void fail(const char* text)
{
    throw orvo::Exception(orvo::translate(orvo::String(text)));
}

struct KeyedCipher
{
    std::mutex lock;
    std::string key = EngineHistoryLog::defaultKey();
    std::shared_ptr<const orvo::Blowfish> cipher;
};

KeyedCipher& keyedCipher()
{
    static KeyedCipher k;
    return k;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t getU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void digestOf(const std::uint8_t* bytes, std::size_t length, std::uint8_t out[kDigest])
{
    orvo::GostHash hash;
    hash.update(bytes, length);
    hash.final(out);
}

} // namespace

std::string EngineHistoryLog::defaultKey()
{
    return "{5A1C9E06-B7D2-4F13-A69B-0E3C7D51F248}";
}

void EngineHistoryLog::setKey(const std::string& key)
{
    KeyedCipher& k = keyedCipher();
    std::lock_guard lock(k.lock);
    k.key = key.empty() ? defaultKey() : key;
    k.cipher.reset();
}

std::shared_ptr<const orvo::Blowfish> EngineHistoryLog::cipher()
{
    KeyedCipher& k = keyedCipher();
    std::lock_guard lock(k.lock);
    if (!k.cipher)
    {
        const std::uint8_t zero[8] = {};
        k.cipher = std::make_shared<const orvo::Blowfish>(k.key.data(), k.key.size(), zero);
    }
    return k.cipher;
}

void EngineHistoryLog::setData(const void* bytes, std::size_t length)
{
    if (length == 0 || !bytes)
    {
        m_data.clear();
        return;
    }
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    m_data.assign(b, b + length);
}

std::vector<std::uint8_t> EngineHistoryLog::toFileBytes(std::uint32_t options) const
{
    std::vector<std::uint8_t> image;
    if ((options & DataOnly) == 0 && m_calibration)
    {
        ICalibration::Messages messages;
        if (m_calibration->saveToBuffer(image, messages) != 0)
            fail("Failed to generate file");
    }
    std::vector<std::uint8_t> record;
    record.reserve(8 + m_data.size() + image.size());
    putU32(record, std::uint32_t(m_data.size()));
    record.insert(record.end(), m_data.begin(), m_data.end());
    putU32(record, std::uint32_t(image.size()));
    record.insert(record.end(), image.begin(), image.end());

    std::vector<std::uint8_t> payload;
    if (!orvo::ZlibCompress(record.data(), record.size(), payload))
        fail("Failed to generate file");
    // Zero padding to 8 bytes, and to the 32 bytes that the size check of a load expects at
    // least: inflating stops where the stream ends.
    payload.resize(std::max<std::size_t>((payload.size() + 7) / 8 * 8, kSmallestFile - kHeaderLength - kDigest), 0);
    std::uint8_t digest[kDigest];
    digestOf(payload.data(), payload.size(), digest);
    payload.insert(payload.end(), digest, digest + kDigest);
    cipher()->encrypt(payload.data(), std::uint32_t(payload.size()));

    std::vector<std::uint8_t> file(kHeader, kHeader + kHeaderLength);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

void EngineHistoryLog::save(const orvo::String& path, std::uint32_t options) const
{
    const std::vector<std::uint8_t> file = toFileBytes(options);
    if (!orvo::WriteFileBytes(path, file.data(), file.size()))
        throw orvo::Exception(orvo::String(orvo::translate(orvo::String("Failed to write file '%0'"))).arg(path).str());
}

void EngineHistoryLog::load(const orvo::String& path, std::uint32_t options)
{
    orvo::TFileStream file(path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeShare);
    const std::uint64_t size = file.size();
    if (size < kSmallestFile || size > kLargestFile)
        fail("Invalid file size");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.read(bytes.data(), std::uint32_t(size));
    file.close();
    fromFileBytes(bytes.data(), bytes.size(), options);
}

void EngineHistoryLog::fromFileBytes(const std::uint8_t* bytes, std::size_t length, std::uint32_t options)
{
    if (length < kSmallestFile || length > kLargestFile)
        fail("Invalid file size");
    if (std::memcmp(bytes, kHeader, kHeaderLength) != 0)
        fail("Invalid file type");
    std::vector<std::uint8_t> payload(bytes + kHeaderLength, bytes + length);
    cipher()->decrypt(payload.data(), std::uint32_t(payload.size()));
    const std::size_t body = payload.size() - kDigest;
    std::uint8_t digest[kDigest];
    digestOf(payload.data(), body, digest);
    if (std::memcmp(digest, payload.data() + body, kDigest) != 0)
        fail("Invalid file");
    std::vector<std::uint8_t> record;
    // The digest vouches for the bytes: a stream that does not inflate is a damaged producer.
    if (!orvo::ZlibDecompress(payload.data(), body, record, kLargestRecord))
        fail("Invalid file");
    if (record.size() < 4 || record.size() - 4 < getU32(record.data()))
        fail("Invalid file (1)");
    const std::uint32_t dataLength = getU32(record.data());
    orvo::RefCountedGuardedPtr<ICalibration> loaded;
    if ((options & DataOnly) == 0)
    {
        if (record.size() - 4 - dataLength < 4)
            fail("Invalid file (2)");
        const std::uint32_t calLength = getU32(record.data() + 4 + dataLength);
        if (record.size() - 8 - dataLength < calLength)
            fail("Invalid file (2)");
        if (calLength != 0)
        {
            ICalibration::Messages messages;
            orvo::RefCountedGuardedPtr<Calibration> cal =
                Calibration::loadFromMemory(record.data() + 8 + dataLength, calLength, messages);
            if (!cal)
                fail("Failed to load cal data");
            if (Kiv* kiv = cal->getKiv())
                kiv->setCalibration(cal.get());
            loaded = cal.get();
        }
    }
    m_data.assign(record.begin() + 4, record.begin() + 4 + dataLength);
    m_calibration = loaded;
}

} // namespace orvocom
