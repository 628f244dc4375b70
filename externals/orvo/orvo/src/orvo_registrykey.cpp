#include "orvo/orvo_registrykey.h"

#include "orvo/platform/winerror.h"

namespace orvo {

namespace reg = platform::registry;

const RegistryKey& RegistryKey::classesRoot()
{
    static const RegistryKey key(reg::classesRoot);
    return key;
}

const RegistryKey& RegistryKey::currentUser()
{
    static const RegistryKey key(reg::currentUser);
    return key;
}

const RegistryKey& RegistryKey::localMachine()
{
    static const RegistryKey key(reg::localMachine);
    return key;
}

RegistryKey::RegistryKey(Handle root, const String& machine) : m_root(root), m_handle(root)
{
    if (machine.empty())
        return;
    Handle connected = 0;
    if (std::uint32_t rc = reg::connectRegistry(ToUtf8(machine), root, connected))
        throw RegistryException(translate(String("Failed to connect to the registry on machine: %1")).arg(machine), rc);
    m_root = m_handle = connected;
    m_connected = connected != root;
}

RegistryKey::RegistryKey(const RegistryKey& other) : m_root(other.m_root), m_handle(other.m_root), m_access(other.m_access)
{
    if (!other.m_path.empty())
        open(other.m_path, other.m_access);
}

RegistryKey& RegistryKey::operator=(const RegistryKey& other)
{
    if (this == &other)
        return *this;
    RegistryKey copy(other);
    release();
    m_root = copy.m_root;
    m_handle = copy.m_handle;
    m_access = copy.m_access;
    m_path = copy.m_path;
    m_connected = false; // the connected root stays with its own key
    copy.m_handle = copy.m_root;
    return *this;
}

RegistryKey::~RegistryKey()
{
    release();
}

void RegistryKey::release()
{
    if (m_handle && m_handle != m_root)
        reg::closeKey(m_handle);
    if (m_connected)
        reg::closeKey(m_root);
    m_handle = m_root;
    m_connected = false;
}

void RegistryKey::open(const String& path, std::uint32_t access)
{
    const String normalized = normalizePath(path);
    Handle opened = 0;
    if (std::uint32_t rc = reg::openKey(m_root, ToUtf8(normalized), access, opened))
        throw RegistryException(translate(String("Failed to open registry path: %1")).arg(normalized), rc);
    if (m_handle && m_handle != m_root)
        reg::closeKey(m_handle);
    m_handle = opened;
    m_access = access;
    m_path = normalized;
}

void RegistryKey::openRelative(const String& relative, std::uint32_t access)
{
    open(joinPath(m_path, relative), access);
}

void RegistryKey::openRelative(const char* relative, std::uint32_t access)
{
    openRelative(String(relative), access);
}

RegistryKey RegistryKey::subKey(const RegistryKey& parent, const String& relative)
{
    RegistryKey key(parent);
    key.openRelative(normalizePath(relative), parent.m_access);
    return key;
}

bool RegistryKey::openSubKey(const String& relative, std::uint32_t access) const
{
    Handle opened = 0;
    if (reg::openKey(m_root, ToUtf8(joinPath(m_path, relative)), access, opened))
        return false;
    reg::closeKey(opened);
    return true;
}

void RegistryKey::createPath(const String& relative, std::uint32_t access)
{
    const String joined = joinPath(m_path, relative);
    Handle created = 0;
    if (std::uint32_t rc = reg::createKey(m_root, ToUtf8(joined), access, created))
        throw RegistryException(translate(String("Failed to create registry path: %1")).arg(joined), rc);
    if (m_handle && m_handle != m_root)
        reg::closeKey(m_handle);
    m_handle = created;
    m_access = access;
    m_path = joined;
}

RegistryValue RegistryKey::queryValue(const String* name, bool* ok) const
{
    const std::string utf8Name = name ? ToUtf8(*name) : std::string();
    const std::string* namePtr = name ? &utf8Name : nullptr;
    RegistryValue value;
    std::uint32_t size = 0;
    if (std::uint32_t rc = reg::queryValue(m_handle, namePtr, &value.type, nullptr, &size)) {
        if (ok) {
            *ok = false;
            return RegistryValue();
        }
        if (name)
            throw RegistryException(translate(String("Failed to query value: %1\\%2")).arg(m_path).arg(*name), rc);
        throw RegistryException(translate(String("Failed to query value for key %1")).arg(m_path), rc);
    }
    value.data.resize(size);
    std::uint32_t read = size;
    std::uint32_t rc = size ? reg::queryValue(m_handle, namePtr, &value.type, value.data.data(), &read) : 0;
    if (rc == platform::ERROR_MORE_DATA || read > value.data.size()) {
        value.data.resize(read);
        rc = reg::queryValue(m_handle, namePtr, &value.type, value.data.data(), &read);
    }
    if (rc == 0 && read < value.data.size())
        value.data.resize(read);
    if (rc) {
        if (!ok)
            throw RegistryException(rc);
        *ok = false;
        return value;
    }
    if (ok)
        *ok = true;
    return value;
}

void RegistryKey::setValue(const String& name, const RegistryValue& value)
{
    if (std::uint32_t rc = reg::setValue(m_handle, ToUtf8(name), value.type, value.data.data(),
                                         static_cast<std::uint32_t>(value.data.size())))
        throw RegistryException(translate(String("Failed to set value: %1\\%2")).arg(m_path).arg(name), rc);
}

String RegistryKey::normalizePath(const String& path)
{
    String result;
    bool leading = true;
    for (wchar_t ch : path.ToStdWstring()) {
        if (ch == L'/')
            ch = L'\\';
        if (leading && (ch == L'\\' || ch == L' ' || ch == L'\t'))
            continue;
        leading = false;
        if (ch == L'\\' && !result.empty() && result.Last() == L'\\')
            continue;
        result += ch;
    }
    if (!result.empty() && result.Last() == L'\\')
        result.RemoveLast();
    return result;
}

String RegistryKey::normalizePath(const char* path)
{
    return normalizePath(String(path));
}

String RegistryKey::joinPath(const String& base, const String& relative)
{
    if (base.empty())
        return relative;
    return normalizePath(base + L"\\" + relative);
}

RegistryKey::SubKeyIterator::SubKeyIterator(const RegistryKey& key)
{
    std::uint32_t count = 0, longest = 0;
    if (reg::queryInfoKey(key.m_handle, &count, &longest) || count == 0)
        return;
    m_handle = key.m_handle;
    m_bufferSize = longest + 1;
    read();
}

RegistryKey::SubKeyIterator& RegistryKey::SubKeyIterator::operator++()
{
    if (m_handle) {
        ++m_index;
        read();
    }
    return *this;
}

void RegistryKey::SubKeyIterator::read()
{
    std::string name;
    if (reg::enumKey(m_handle, m_index, name)) {
        *this = SubKeyIterator();
        return;
    }
    m_name = FromUtf8(name);
}

} // namespace orvo
