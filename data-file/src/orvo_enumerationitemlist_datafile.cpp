// The data-file form of enumeration item lists, kept here because the class library must not
// depend on the data-file library.
#include "orvo/orvo_enumerationitemlist.h"

#include <limits>
#include <stdexcept>

#include "corvane5/corvane5_item.h"
#include "corvane5/cv5.h"

namespace orvo {

namespace {
constexpr std::uint16_t kItemTid = 110;
constexpr std::uint16_t kMatchOnValue = 1139;
constexpr std::uint16_t kWord = 1048;
constexpr std::uint16_t kLong = 10016;
constexpr std::uint16_t kQuad = 13500;
constexpr std::uint16_t kPriority = 1054;
constexpr std::uint16_t kText = 1007;

template <class T>
bool readExact(CV5_Item* item, std::uint16_t vid, T& out)
{
    T v{};
    if (CV5_getValueSize(item, vid) != sizeof(T) || CV5_getValue(item, vid, &v, sizeof(T)) != sizeof(T))
        return false;
    out = v;
    return true;
}
} // namespace

bool EnumerationItemList::writeDataFile(CV5_Item* item) const
{
    Corvane5::setValue8(item, kMatchOnValue, m_matchOnValue ? 1 : 0);
    if (m_mask) {
        Corvane5::setValue16(item, kWord, std::uint16_t(m_mask));
        Corvane5::setValue32(item, kLong, std::uint32_t(m_mask));
        Corvane5::setValue64(item, kQuad, m_mask);
    } else {
        CV5_deleteValue(item, kWord);
        CV5_deleteValue(item, kLong);
        CV5_deleteValue(item, kQuad);
    }
    CV5_deleteItems(item, kItemTid);
    if (m_items.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::overflow_error("bad numeric conversion: positive overflow");
    if (!m_items.empty())
        CV5_appendItems(item, kItemTid, std::uint16_t(m_items.size()));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        CV5_Item* child = CV5_getItem(item, kItemTid, std::int32_t(i));
        if (!child)
            break;
        const auto& e = m_items[i];
        Corvane5::setValue16(child, kPriority, e.priority);
        Corvane5::setValue16(child, kWord, std::uint16_t(e.value));
        Corvane5::setValue32(child, kLong, std::uint32_t(e.value));
        Corvane5::setValue64(child, kQuad, e.value);
        Corvane5::setUtf16(child, kText, e.text);
    }
    return true;
}

bool EnumerationItemList::readDataFile(CV5_Item* item)
{
    std::uint8_t match = 0;
    m_matchOnValue = readExact(item, kMatchOnValue, match) && match != 0;
    std::uint16_t m16 = 0;
    std::uint32_t m32 = 0;
    std::uint64_t m64 = 0;
    m_mask = readExact(item, kWord, m16) ? m16 : 0;
    if (readExact(item, kLong, m32))
        m_mask = m32;
    if (readExact(item, kQuad, m64))
        m_mask = m64;

    const std::uint32_t count = CV5_getItemCount(item, kItemTid);
    if (count == 0)
        return false;
    m_items.assign(count, EnumerationItem());
    for (std::uint32_t i = 0; i < count; ++i) {
        CV5_Item* child = CV5_getItem(item, kItemTid, std::int32_t(i));
        if (!child)
            continue;
        auto& e = m_items[i];
        std::uint16_t prio = 0, v16 = 0;
        std::uint32_t v32 = 0;
        std::uint64_t v64 = 0;
        e.priority = readExact(child, kPriority, prio) ? prio : 0;
        if (readExact(child, kQuad, v64) && v64 != 0)
            e.value = v64;
        else if (readExact(child, kLong, v32) && v32 != 0)
            e.value = v32;
        else
            e.value = readExact(child, kWord, v16) ? v16 : 0;
        e.text = Corvane5::getString(child, kText);
    }
    rebuildLookup();
    return true;
}

} // namespace orvo
