#include "corvane5/corvane5_legacysession.h"

#include <stdexcept>
#include <string>

namespace Corvane5 {

LegacySession::LegacySession()
{
    cursor_ = CV5_getRoot(handle_);
}

LegacySession::~LegacySession()
{
    LegacySession::close();
}

std::int32_t LegacySession::close()
{
    std::int32_t left = Session::close();
    cursor_ = nullptr;
    return left;
}

void LegacySession::reset()
{
    close();
    create();
    cursor_ = CV5_getRoot(handle_);
}

std::int32_t LegacySession::open(const CV5_Options& options)
{
    std::int32_t result = Session::open(options);
    cursor_ = CV5_getRoot(handle_);
    return result;
}

bool LegacySession::moveToRoot()
{
    cursor_ = CV5_getRoot(handle_);
    return cursor_ != nullptr;
}

bool LegacySession::moveToItem(std::uint16_t tid, std::int32_t index)
{
    CV5_Item* item = CV5_getItem(cursor_, tid, index);
    if (!item)
        return false;
    cursor_ = item;
    return true;
}

bool LegacySession::moveToLastItem(std::uint16_t tid)
{
    auto count = static_cast<std::uint16_t>(CV5_getItemCount(cursor_, tid));
    return moveToItem(tid, static_cast<std::int32_t>(count) - 1);
}

bool LegacySession::appendAndEnter(std::uint16_t tid)
{
    return appendItems(tid, 1) && moveToLastItem(tid);
}

bool LegacySession::moveToParent()
{
    CV5_Item* parent = CV5_getParent(cursor_);
    if (!parent)
        return false;
    cursor_ = parent;
    return true;
}

bool LegacySession::moveToSibling(std::int32_t index)
{
    std::uint16_t tid = CV5_getTid(cursor_, nullptr);
    CV5_Item* parent = CV5_getParent(cursor_);
    if (!parent || index < 0 || static_cast<std::uint32_t>(index) >= CV5_getItemCount(parent, tid))
        return false;
    CV5_Item* sibling = CV5_getItem(parent, tid, index);
    if (!sibling)
        return false;
    cursor_ = sibling;
    return true;
}

bool LegacySession::moveToPrevious()
{
    std::int32_t index = 0;
    CV5_getTid(cursor_, &index);
    return moveToSibling(index - 1);
}

bool LegacySession::moveToNext()
{
    std::int32_t index = 0;
    CV5_getTid(cursor_, &index);
    return index >= 0 && moveToSibling(index + 1);
}

bool LegacySession::moveToBookmark(CV5_Bookmark bookmark)
{
    CV5_Item* item = CV5_getBookmark(handle_, bookmark);
    if (!item)
        return false;
    cursor_ = item;
    return true;
}

bool LegacySession::getValue(std::uint16_t vid, void* buffer, std::size_t capacity)
{
    std::uint64_t size = CV5_getValueSize(cursor_, vid);
    if (size == 0 || size > capacity)
        return false;
    return CV5_getValue(cursor_, vid, buffer, size) != 0;
}

bool LegacySession::getItemCount(std::uint16_t tid, std::uint16_t& count)
{
    count = static_cast<std::uint16_t>(CV5_getItemCount(cursor_, tid));
    return CV5_lastError(handle_) == 0;
}

bool LegacySession::setValue(std::uint16_t vid, const void* data, std::uint32_t size)
{
    return CV5_setValue(cursor_, vid, data, size) == 0;
}

bool LegacySession::appendItems(std::uint16_t tid, std::uint16_t count)
{
    return CV5_appendItems(cursor_, tid, count) == 0;
}

std::int32_t LegacySession::appendItem(std::uint16_t tid)
{
    if (CV5_appendItems(cursor_, tid, 1) != 0)
        return -1;
    return static_cast<std::int32_t>(CV5_getItemCount(cursor_, tid)) - 1;
}

bool LegacySession::getUtf16(std::uint16_t vid, orvo::String& text)
{
    if (vid == VID_VERSION)
        throw std::domain_error("getUtf16(VID_VERSION) not allowed");
    std::u16string buffer(64, u'\0');
    std::uint32_t needed = CV5_getUtf16(cursor_, vid, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (needed == 0) {
        text.clear();
        return CV5_valueHandle(cursor_, vid) != nullptr;
    }
    if (needed > buffer.size()) {
        buffer.assign(needed, u'\0');
        needed = CV5_getUtf16(cursor_, vid, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    }
    buffer.resize(std::min(buffer.find(u'\0'), buffer.size()));
    text = orvo::FromUtf16(buffer.data(), buffer.size());
    return true;
}

bool LegacySession::getUtf16IfPresent(std::uint16_t vid, orvo::String& text)
{
    orvo::String read;
    if (!getUtf16(vid, read))
        return false;
    text = read;
    return true;
}

std::int32_t LegacySession::setUtf16(std::uint16_t vid, const orvo::String& text)
{
    if (text.empty())
        return CV5_deleteValue(cursor_, vid);
    std::u16string units = orvo::ToUtf16(text);
    return CV5_setUtf16(cursor_, vid, units.c_str());
}

} // namespace Corvane5
