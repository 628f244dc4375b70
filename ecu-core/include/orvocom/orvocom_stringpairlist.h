#pragma once
// The named texts a calibration keeps beside its bytes: key and value pairs in insertion order,
// keys compared exactly.

#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"

namespace orvocom {

struct StringPair
{
    orvo::String key;
    orvo::String value;
};

class StringPairList
{
public:
    StringPairList() = default;
    StringPairList(const StringPairList& other);
    StringPairList& operator=(const StringPairList& other);

    /// Replaces the first item of that key, else appends.
    void set(const orvo::String& key, const orvo::String& value);
    /// Every item of that key.
    void remove(const orvo::String& key);
    /// Releases the storage too.
    void clear();
    /// The shared empty pair's texts outside the list.
    const orvo::String& keyAt(std::int32_t index) const;
    const orvo::String& valueAt(std::int32_t index) const;
    /// The first item's value, or the shared empty value.
    const orvo::String& find(const orvo::String& key) const;
    std::int32_t count() const { return m_count; }
    std::int32_t capacity() const { return m_capacity; }

private:
    void reserve(std::int32_t n);

    std::unique_ptr<StringPair[]> m_items;
    std::int32_t m_count = 0;
    std::int32_t m_capacity = 0;
};

} // namespace orvocom
