#pragma once

// Free value operations on an item and the iteration over the children of one type.

#include "corvane5/cv5.h"

#include <cstdint>

#include "orvo/orvo_string.h"

namespace Corvane5 {

/// A plain holder of an item handle, passed by value.
struct ItemRef
{
    ItemRef(CV5_Item* item = nullptr) : handle(item) {}
    operator CV5_Item*() const { return handle; }

    CV5_Item* handle;
};

bool setValue8(ItemRef item, std::uint16_t vid, std::uint8_t value);
bool setValue16(ItemRef item, std::uint16_t vid, std::uint16_t value);
bool setValue32(ItemRef item, std::uint16_t vid, std::uint32_t value);
bool setValue64(ItemRef item, std::uint16_t vid, std::uint64_t value);
bool setValueDouble(ItemRef item, std::uint16_t vid, double value);
/// Stores the first 5 characters of `text` as the 5-byte version value, zero-padded.
void setVersionText(ItemRef item, const char* text);
std::int32_t setUtf16(ItemRef item, std::uint16_t vid, const orvo::String& text);
std::int32_t setUtf16(ItemRef item, std::uint16_t vid, const wchar_t* text);
/// The new last child of `tid`, null when the append failed.
CV5_Item* appendItem(ItemRef item, std::uint16_t tid);
std::int32_t insertData(ItemRef item, const void* bytes, std::uint32_t length);
/// The UTF-16 text value, empty when absent.
orvo::String getString(ItemRef item, std::uint16_t vid);

/// The children of one type under an item; the count is read once, when the range is built.
class ItemRange
{
public:
    ItemRange(CV5_Item* parent, std::uint16_t tid);

    /// A copy of the range advanced to its first item.
    ItemRange begin() const;
    ItemRange end() const;
    /// The next child; null at the end or at a detached child, which ends the range.
    CV5_Item* next();
    CV5_Item* current() const { return current_; }

    CV5_Item* operator*() const { return current_; }
    ItemRange& operator++()
    {
        next();
        return *this;
    }
    bool operator!=(const ItemRange& other) const { return current_ != other.current_; }

private:
    CV5_Item* parent_;
    CV5_Item* current_ = nullptr;
    std::uint16_t tid_;
    std::uint16_t count_;
    std::int32_t index_ = -1;
};

} // namespace Corvane5
