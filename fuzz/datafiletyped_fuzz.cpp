// The typed reads over a data file made of arbitrary bytes: fixed-width values of every width,
// texts, the cursor moves of the older readers and the enumeration lists stored in data files.
// The first byte chooses the raw bytes or the bytes with their header's length and checksums
// made right, so that the typed reads are reached. Reads give a value or a fallback, never more
// bytes than the value holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "corvane5/cv5.h"
#include "orvo/orvo_enumerationitemlist.h"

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
    const std::uint64_t length = image.size() - kHeader;
    std::memcpy(image.data() + 24, &length, 8);
    const std::uint32_t body = crc32(image.data() + kHeader, image.size() - kHeader);
    std::memcpy(image.data() + 40, &body, 4);
    const std::uint32_t header = crc32(image.data(), 44);
    std::memcpy(image.data() + 44, &header, 4);
}

template <class T>
void readWidth(Corvane5::LegacySession& session, std::uint16_t vid)
{
    bool present = false;
    const T fallback = T(7);
    const T value = session.readValue<T>(vid, fallback, &present);
    const std::uint64_t size = CV5_getValueSize(session.cursor(), vid);
    if (present != (size == sizeof(T)) || (!present && std::memcmp(&value, &fallback, sizeof(T)) != 0))
        std::abort();
}

void readItem(Corvane5::LegacySession& session)
{
    CV5_Item* item = session.cursor();
    std::vector<std::uint16_t> vids(CV5_getValueList(item, nullptr, 0));
    CV5_getValueList(item, vids.data(), std::uint32_t(vids.size()));
    for (std::uint16_t vid : vids) {
        readWidth<std::uint8_t>(session, vid);
        readWidth<std::uint16_t>(session, vid);
        readWidth<std::uint32_t>(session, vid);
        readWidth<std::uint64_t>(session, vid);
        readWidth<double>(session, vid);
        std::uint8_t small[16];
        session.getValue(vid, small, sizeof small);
        orvo::String text;
        try {
            session.getUtf16IfPresent(vid, text);
        } catch (const std::domain_error&) {
            if (vid != Corvane5::VID_VERSION)
                std::abort();
        }
        (void)Corvane5::getString(item, vid);
    }
    orvo::EnumerationItemList list;
    if (list.readDataFile(item))
        (void)list.text(0);
}

// Depth first through the cursor, as the older readers move; at most a few thousand items.
void walk(Corvane5::LegacySession& session, int depth, int& budget)
{
    readItem(session);
    if (depth > 32)
        return;
    std::vector<std::uint16_t> tids(CV5_getTypeList(session.cursor(), nullptr, 0));
    CV5_getTypeList(session.cursor(), tids.data(), std::uint32_t(tids.size()));
    for (std::uint16_t tid : tids) {
        std::uint16_t count = 0;
        session.getItemCount(tid, count);
        Corvane5::ItemRange range(session.cursor(), tid);
        for (CV5_Item* child : range)
            if (CV5_getParent(child) != session.cursor())
                std::abort();
        for (std::uint16_t i = 0; i < count && budget > 0; ++i, --budget) {
            if (!session.moveToItem(tid, i))
                continue;
            walk(session, depth + 1, budget);
            if (!session.moveToParent())
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> image(data + 1, data + size);
    if (data[0] & 1)
        repairHeader(image);
    Corvane5::LegacySession session;
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    if (session.open(options) != 0)
        return 0;
    int budget = 4000;
    walk(session, 0, budget);
    return 0;
}
