#pragma once
// The registry stand-in: keys and typed values under the three hives, kept as one XML file per
// hive in storeFolder(). Calls answer Windows error codes (winerror.h) as the registry calls did.
// Every change rewrites the hive's file atomically; a hive file that cannot be read back is never
// overwritten: its keys answer ERROR_BADDB until the file is repaired or removed.
// Names and paths are UTF-8; key and value names compare without regard to ASCII case.

#include <cstdint>
#include <string>

namespace orvo::platform::registry {

using Handle = std::uintptr_t;

inline constexpr Handle classesRoot = 0x80000000u;
inline constexpr Handle currentUser = 0x80000001u;
inline constexpr Handle localMachine = 0x80000002u;

enum Type : std::uint32_t
{
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

enum Access : std::uint32_t
{
    KEY_QUERY_VALUE = 0x1,
    KEY_SET_VALUE = 0x2,
    KEY_CREATE_SUB_KEY = 0x4,
    KEY_ENUMERATE_SUB_KEYS = 0x8,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_READ_WRITE = 0x2001F,
    KEY_ALL_ACCESS = 0xF003F,
};

/// configHome()/Orvo/registry, read at every call.
std::string storeFolder();

/// Another machine's registry cannot be reached here: a non-empty name gives ERROR_BAD_NETPATH.
std::uint32_t connectRegistry(const std::string& machine, Handle root, Handle& out);
std::uint32_t openKey(Handle key, const std::string& subKey, std::uint32_t access, Handle& out);
/// Opens the key, creating it and its missing parents first.
std::uint32_t createKey(Handle key, const std::string& subKey, std::uint32_t access, Handle& out);
/// As RegQueryValueEx: null data asks for type and size only; a size too small for the value
/// gives ERROR_MORE_DATA with the size needed. A null name is the default value.
std::uint32_t queryValue(Handle key, const std::string* name, std::uint32_t* type, std::uint8_t* data,
                         std::uint32_t* size);
std::uint32_t setValue(Handle key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                       std::uint32_t size);
/// Number of sub keys and the length of the longest name in UTF-16 units.
std::uint32_t queryInfoKey(Handle key, std::uint32_t* subKeys, std::uint32_t* maxSubKeyLength);
/// Sub keys come in the order of their names, compared without regard to ASCII case.
std::uint32_t enumKey(Handle key, std::uint32_t index, std::string& name);
std::uint32_t closeKey(Handle key);

} // namespace orvo::platform::registry
