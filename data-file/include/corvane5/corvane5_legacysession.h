#pragma once

// The cursor style of the older readers and writers: every value operation acts on one item.

#include "corvane5/corvane5_session.h"

#include <cstdint>
#include <type_traits>

#include "orvo/orvo_string.h"

namespace Corvane5 {

inline constexpr std::uint16_t VID_VERSION = CV5_VID_VERSION;

/// Typed fixed-width reads and writes on the cursor of `Owner`.
template <class Owner>
class ReadWriteValueMixin
{
public:
    template <class T>
    bool writeValue(std::uint16_t vid, T value)
    {
        static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        return owner().setValue(vid, &value, sizeof value);
    }

    /// The stored value when it has exactly the width of T, else `fallback`.
    template <class T>
    T readValue(std::uint16_t vid, T fallback, bool* present = nullptr)
    {
        static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        T value{};
        bool found = CV5_getValue(owner().cursor(), vid, &value, sizeof value) == sizeof value;
        if (present)
            *present = found;
        return found ? value : fallback;
    }

private:
    Owner& owner() { return static_cast<Owner&>(*this); }
};

class LegacySession : public Session, public ReadWriteValueMixin<LegacySession>
{
public:
    LegacySession();
    ~LegacySession() override;

    std::int32_t close() override;
    void reset() override;
    std::int32_t open(const CV5_Options& options) override;

    CV5_Item* cursor() const { return cursor_; }

    bool moveToRoot();
    bool moveToItem(std::uint16_t tid, std::int32_t index);
    bool moveToLastItem(std::uint16_t tid);
    bool appendAndEnter(std::uint16_t tid);
    bool moveToParent();
    bool moveToSibling(std::int32_t index);
    bool moveToPrevious();
    bool moveToNext();
    bool moveToBookmark(CV5_Bookmark bookmark);

    /// Copies the cursor's value into `buffer`; false when absent or larger than `capacity`.
    bool getValue(std::uint16_t vid, void* buffer, std::size_t capacity);
    bool getItemCount(std::uint16_t tid, std::uint16_t& count);
    /// Size 0 takes the size defined for the value id.
    bool setValue(std::uint16_t vid, const void* data, std::uint32_t size = 0);
    bool appendItems(std::uint16_t tid, std::uint16_t count);
    /// Index of the new last child of `tid`, -1 when the append failed.
    std::int32_t appendItem(std::uint16_t tid);

    /// Throws std::domain_error for VID_VERSION; true when the value exists.
    bool getUtf16(std::uint16_t vid, orvo::String& text);
    bool getUtf16IfPresent(std::uint16_t vid, orvo::String& text);
    /// An empty text deletes the value.
    std::int32_t setUtf16(std::uint16_t vid, const orvo::String& text);

private:
    CV5_Item* cursor_ = nullptr;
};

} // namespace Corvane5
