// Opens arbitrary bytes as a data-file image. The first byte chooses the raw bytes or the bytes with
// their header's length and checksums made right, so that the body parser is reached too. A file
// that opens is walked, read through every text and value call, and saved and reopened.

#include "corvane5/cv5.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void repairHeader(std::vector<std::uint8_t>& image)
{
    constexpr std::size_t kHeader = 48;
    if (image.size() < kHeader)
        return;
    std::uint64_t length = image.size() - kHeader;
    std::memcpy(image.data() + 24, &length, 8);
    std::uint32_t body = crc32(image.data() + kHeader, image.size() - kHeader);
    std::memcpy(image.data() + 40, &body, 4);
    std::uint32_t header = crc32(image.data(), 44);
    std::memcpy(image.data() + 44, &header, 4);
}

std::int32_t openImage(CV5_Session* session, const std::vector<std::uint8_t>& image)
{
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    return CV5_open(session, &options);
}

void walk(CV5_Item* root)
{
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
            if (CV5_getValue(item, vid, bytes.data(), bytes.size()) != bytes.size())
                std::abort();
            CV5_getUtf16(item, vid, text, 16);
            CV5_getUtf8(item, vid, narrow, 16);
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
}

std::vector<std::uint8_t> save(CV5_Session* session)
{
    std::vector<std::uint8_t> image(CV5_saveSize(session, nullptr));
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    if (CV5_save(session, &options) != CV5_OK)
        std::abort();
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> image(data + 1, data + size);
    if (data[0] & 1)
        repairHeader(image);
    CV5_Session* session = CV5_newSession();
    CV5_addRefCount(session);
    if (openImage(session, image) == CV5_OK) {
        walk(CV5_getRoot(session));
        std::vector<std::uint8_t> saved = save(session);
        CV5_Session* again = CV5_newSession();
        CV5_addRefCount(again);
        if (openImage(again, saved) != CV5_OK || save(again) != saved)
            std::abort(); // what opens must save and reopen unchanged
        CV5_remRefCount(again);
    } else if (CV5_lastErrorString(session)[0] == '\0') {
        std::abort(); // a refusal always says why
    }
    CV5_remRefCount(session);
    return 0;
}
