#include "corvane5/corvane5_item.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Corvane5 {

bool setValue8(ItemRef item, std::uint16_t vid, std::uint8_t value)
{
    return CV5_setValue(item, vid, &value, 1) == 0;
}

bool setValue16(ItemRef item, std::uint16_t vid, std::uint16_t value)
{
    return CV5_setValue(item, vid, &value, 2) == 0;
}

bool setValue32(ItemRef item, std::uint16_t vid, std::uint32_t value)
{
    return CV5_setValue(item, vid, &value, 4) == 0;
}

bool setValue64(ItemRef item, std::uint16_t vid, std::uint64_t value)
{
    return CV5_setValue(item, vid, &value, 8) == 0;
}

bool setValueDouble(ItemRef item, std::uint16_t vid, double value)
{
    return CV5_setValue(item, vid, &value, 8) == 0;
}

void setVersionText(ItemRef item, const char* text)
{
    char buffer[6] = {};
    if (text)
        std::strncpy(buffer, text, 5);
    CV5_setValue(item, CV5_VID_VERSION, buffer, 5);
}

std::int32_t setUtf16(ItemRef item, std::uint16_t vid, const orvo::String& text)
{
    std::u16string units = orvo::ToUtf16(text);
    return CV5_setUtf16(item, vid, units.c_str());
}

std::int32_t setUtf16(ItemRef item, std::uint16_t vid, const wchar_t* text)
{
    return setUtf16(item, vid, orvo::String(text));
}

CV5_Item* appendItem(ItemRef item, std::uint16_t tid)
{
    if (CV5_appendItems(item, tid, 1) != 0)
        return nullptr;
    return CV5_getItem(item, tid, static_cast<std::int32_t>(CV5_getItemCount(item, tid)) - 1);
}

std::int32_t insertData(ItemRef item, const void* bytes, std::uint32_t length)
{
    CV5_InsertSource source;
    source.kind = CV5_INSERT_MEMORY;
    source.length = length;
    source.data = bytes;
    return CV5_insertData(item, &source, 0, 0);
}

orvo::String getString(ItemRef item, std::uint16_t vid)
{
    std::u16string buffer(64, u'\0');
    std::uint32_t needed = CV5_getUtf16(item, vid, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (needed == 0)
        return orvo::String();
    if (needed > buffer.size()) {
        buffer.assign(needed, u'\0');
        CV5_getUtf16(item, vid, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    }
    buffer.resize(std::min(buffer.find(u'\0'), buffer.size()));
    return orvo::FromUtf16(buffer.data(), buffer.size());
}

ItemRange::ItemRange(CV5_Item* parent, std::uint16_t tid)
    : parent_(parent), tid_(tid), count_(static_cast<std::uint16_t>(CV5_getItemCount(parent, tid)))
{
}

ItemRange ItemRange::begin() const
{
    ItemRange range = *this;
    range.index_ = -1;
    range.next();
    return range;
}

ItemRange ItemRange::end() const
{
    ItemRange range = *this;
    range.current_ = nullptr;
    return range;
}

CV5_Item* ItemRange::next()
{
    if (index_ < 0)
        index_ = 0;
    current_ = nullptr;
    if (index_ < count_) {
        CV5_Item* item = CV5_getItem(parent_, tid_, index_);
        if (item && !CV5_isItemDetached(item)) {
            ++index_;
            current_ = item;
        } else {
            index_ = count_;
        }
    }
    return current_;
}

} // namespace Corvane5
