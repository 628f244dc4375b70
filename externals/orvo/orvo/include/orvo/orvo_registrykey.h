#pragma once
// An opened registry key below one of the roots. Paths use '\' between names; copying a key opens
// its path again. Failures throw RegistryException with the system's error code.

#include <cstdint>
#include <iterator>

#include "orvo/orvo_registryvalue.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/registry.h"

namespace orvo {

class RegistryKey
{
public:
    using Handle = platform::registry::Handle;
    static constexpr std::uint32_t ReadWrite = 0x2001F;
    static constexpr std::uint32_t AllAccess = 0xF003F;

    /// The process-wide keys of the three roots.
    static const RegistryKey& classesRoot();
    static const RegistryKey& currentUser();
    static const RegistryKey& localMachine();

    explicit RegistryKey(Handle root, const String& machine = String());
    RegistryKey(const RegistryKey& other);
    RegistryKey& operator=(const RegistryKey& other);
    ~RegistryKey();

    /// Opens the path (normalised first) below the root; the key is unchanged on failure.
    void open(const String& path, std::uint32_t access);
    void openRelative(const String& relative, std::uint32_t access);
    void openRelative(const char* relative, std::uint32_t access);
    /// A copy of the parent moved to the relative path with the parent's access.
    static RegistryKey subKey(const RegistryKey& parent, const String& relative);
    /// Whether the relative path below this key can be opened with the access.
    bool openSubKey(const String& relative, std::uint32_t access) const;
    /// Creates (or opens) the relative path below this key and moves the key there.
    void createPath(const String& relative, std::uint32_t access);

    /// A null name is the key's default value.
    RegistryValue queryValue(const String* name, bool* ok = nullptr) const;
    RegistryValue queryValue(const String& name, bool* ok = nullptr) const
    {
        return queryValue(&name, ok);
    }
    /// An empty name is the key's default value.
    void setValue(const String& name, const RegistryValue& value);

    static String normalizePath(const String& path);
    static String normalizePath(const char* path);
    static String joinPath(const String& base, const String& relative);

    Handle root() const
    {
        return m_root;
    }
    Handle handle() const
    {
        return m_handle;
    }
    std::uint32_t access() const
    {
        return m_access;
    }
    const String& path() const
    {
        return m_path;
    }

    class SubKeyIterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = String;
        using difference_type = std::ptrdiff_t;
        using pointer = const String*;
        using reference = const String&;

        SubKeyIterator() = default;
        explicit SubKeyIterator(const RegistryKey& key);

        SubKeyIterator& operator++();
        const String& operator*() const
        {
            return m_name;
        }
        const String* operator->() const
        {
            return &m_name;
        }
        bool operator==(const SubKeyIterator& other) const
        {
            return m_handle == other.m_handle && m_index == other.m_index && m_name == other.m_name;
        }

    private:
        void read();

        Handle m_handle = 0;
        std::uint32_t m_index = 0;
        std::uint32_t m_bufferSize = 0;
        String m_name;
    };

    SubKeyIterator begin() const
    {
        return SubKeyIterator(*this);
    }
    SubKeyIterator end() const
    {
        return SubKeyIterator();
    }

private:
    void release();

    Handle m_root = 0;
    Handle m_handle = 0;
    std::uint32_t m_access = ReadWrite;
    String m_path;
    bool m_connected = false;
};

} // namespace orvo
