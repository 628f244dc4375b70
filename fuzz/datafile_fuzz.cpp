// Opens arbitrary bytes as a data-file image, from memory and as a file. The first byte chooses the
// raw bytes or the bytes with their lengths and checksums made right (header, chunk table, index),
// so that the structure parser and the stored values are reached too. A file that opens is walked
// and read through every text and value call; when every value reads, it is saved, reopened and
// saved again to the same bytes, and when one does not, saving must refuse with a reason.

#include "corvane5/cv5.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::uint32_t crc(std::uint32_t polynomial, const std::uint8_t* data, std::size_t size, std::uint32_t start = 0)
{
    std::uint32_t c = ~start;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    return crc(0xEDB88320u, data, size);
}

std::uint32_t crc32c(const std::uint8_t* data, std::size_t size, std::uint32_t start = 0)
{
    return crc(0x82F63B78u, data, size, start);
}

template <typename T>
T load(const std::vector<std::uint8_t>& image, std::size_t at)
{
    T value{};
    std::memcpy(&value, image.data() + at, sizeof value);
    return value;
}

template <typename T>
void store(std::vector<std::uint8_t>& image, std::size_t at, T value)
{
    std::memcpy(image.data() + at, &value, sizeof value);
}

// The current layout: the structure takes what the data region and chunk table leave, and every
// checksum is recomputed.
void repairCurrent(std::vector<std::uint8_t>& image)
{
    constexpr std::uint64_t kData = 80;
    if (image.size() < kData)
        return;
    std::uint64_t dataLength = load<std::uint64_t>(image, 48);
    std::uint32_t shift = load<std::uint32_t>(image, 64);
    if (shift < 12 || shift > 24 || dataLength % 16 || dataLength > image.size() - kData)
        return;
    std::uint64_t chunks = dataLength ? ((kData + dataLength - 1) >> shift) - (kData >> shift) + 1 : 0;
    std::uint64_t room = image.size() - kData - dataLength;
    if (4 * chunks > room)
        return;
    std::uint64_t structureLength = room - 4 * chunks;
    store(image, 56, structureLength);
    std::uint64_t table = kData + dataLength + structureLength;
    for (std::uint64_t n = 0; n < chunks; ++n) {
        std::uint64_t absolute = (kData >> shift) + n;
        std::uint64_t from = std::max<std::uint64_t>(absolute << shift, kData);
        std::uint64_t to = std::min<std::uint64_t>((absolute + 1) << shift, kData + dataLength);
        store(image, table + 4 * n, crc32c(image.data() + from, to - from));
    }
    std::uint32_t index = crc32c(image.data() + 48, 32);
    index = crc32c(image.data() + kData + dataLength, structureLength + 4 * chunks, index);
    store(image, 40, index);
}

void repair(std::vector<std::uint8_t>& image)
{
    constexpr std::size_t kHeader = 48;
    if (image.size() < kHeader)
        return;
    store<std::uint64_t>(image, 24, image.size() - kHeader);
    if (load<std::uint16_t>(image, 16) == 2)
        repairCurrent(image);
    else
        store(image, 40, crc32(image.data() + kHeader, image.size() - kHeader));
    store(image, 44, crc32(image.data(), 44));
}

std::int32_t openImage(CV5_Session* session, const std::vector<std::uint8_t>& image)
{
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    return CV5_open(session, &options);
}

// The same bytes as a file: a memory file opened again through its /proc path, so nothing is left behind.
std::int32_t openAsFile(CV5_Session* session, const std::vector<std::uint8_t>& image)
{
    int fd = ::memfd_create("datafile_fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (!image.empty() && ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
        std::abort();
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::u16string wide(path.begin(), path.end());
    CV5_Options options;
    options.flags = CV5_FLAG_FILE;
    options.source = wide.c_str();
    std::int32_t status = CV5_open(session, &options);
    ::close(fd); // an opened session keeps its own descriptor
    return status;
}

// Reads everything; false when some stored value could not be read (damage in the data region).
bool walk(CV5_Item* root)
{
    bool allRead = true;
    CV5_Session* session = CV5_getItemSession(root);
    std::vector<CV5_Item*> pending{root};
    std::vector<std::uint16_t> ids;
    std::vector<std::uint8_t> bytes;
    char16_t text[16];
    char narrow[16];
    while (!pending.empty()) {
        CV5_Item* item = pending.back();
        pending.pop_back();
        ids.resize(CV5_getValueList(item, nullptr, 0));
        CV5_getValueList(item, ids.data(), static_cast<std::uint32_t>(ids.size()));
        for (std::uint16_t vid : ids) {
            bytes.resize(CV5_getValueSize(item, vid));
            if (CV5_getValue(item, vid, bytes.data(), bytes.size()) != bytes.size()) {
                if (CV5_lastErrorString(session)[0] == '\0')
                    std::abort(); // a failed read always says why
                allRead = false;
            }
            CV5_getUtf16(item, vid, text, 16);
            CV5_getUtf8(item, vid, narrow, 16);
            CV5_getValuePtr(item, vid);
            CV5_readValue(item, CV5_valueHandle(item, vid), 1, bytes.data(), bytes.size());
        }
        CV5_getReference(item, 0);
        ids.resize(CV5_getTypeList(item, nullptr, 0));
        CV5_getTypeList(item, ids.data(), static_cast<std::uint32_t>(ids.size()));
        for (std::uint16_t tid : ids) {
            std::uint32_t count = CV5_getItemCount(item, tid);
            for (std::uint32_t i = 0; i < count; ++i)
                pending.push_back(CV5_getItem(item, tid, static_cast<std::int32_t>(i)));
        }
    }
    return allRead;
}

std::vector<std::uint8_t> save(CV5_Session* session, bool mustSucceed)
{
    std::vector<std::uint8_t> image(CV5_saveSize(session, nullptr));
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    std::int32_t status = CV5_save(session, &options);
    if (mustSucceed && status != CV5_OK)
        std::abort();
    if (status != CV5_OK) {
        if (CV5_lastErrorString(session)[0] == '\0')
            std::abort();
        image.clear();
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> image(data + 1, data + size);
    if (data[0] & 1)
        repair(image);
    CV5_Session* session = CV5_newSession();
    CV5_addRefCount(session);
    CV5_Session* file = CV5_newSession();
    CV5_addRefCount(file);
    std::int32_t status = openImage(session, image);
    if (openAsFile(file, image) != status)
        std::abort(); // a file and a buffer of the same bytes open alike
    if (status == CV5_OK) {
        bool allRead = walk(CV5_getRoot(session));
        if (walk(CV5_getRoot(file)) != allRead)
            std::abort();
        std::vector<std::uint8_t> saved = save(session, false);
        if (allRead == saved.empty())
            std::abort(); // saving succeeds exactly when every value could be read
        if (allRead) {
            CV5_Session* again = CV5_newSession();
            CV5_addRefCount(again);
            if (openImage(again, saved) != CV5_OK || !walk(CV5_getRoot(again)) || save(again, true) != saved)
                std::abort(); // what opens must save and reopen unchanged
            CV5_remRefCount(again);
        }
    } else if (CV5_lastErrorString(session)[0] == '\0') {
        std::abort(); // a refusal always says why
    }
    CV5_remRefCount(file);
    CV5_remRefCount(session);
    return 0;
}
