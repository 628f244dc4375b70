#pragma once
// Computes UNLOCK keys from GET_SEED seeds. The library form loads a shared object that exports
// XCP_GetAvailablePrivileges and XCP_ComputeKeyFromSeed; it is looked up only in a folder the user
// settings name, by a bare file name, never by a path that came from an ECU or a description.

#include <cstdint>
#include <string>

namespace orvocom {

class XcpSeedAndKey
{
public:
    virtual ~XcpSeedAndKey() = default;
    virtual bool isLoaded() const = 0;
    /// keyLength holds the buffer's size on entry and the key's length on return; 0 = success.
    virtual std::uint32_t computeKeyFromSeed(std::uint8_t privilege, std::uint8_t seedLength, const std::uint8_t* seed,
                                             std::uint8_t& keyLength, std::uint8_t* key) = 0;
    virtual std::uint32_t getAvailablePrivileges(std::uint8_t& privileges) = 0;
};

class XcpSeedAndKeyDLL : public XcpSeedAndKey
{
public:
    /// A name with a folder part, "..", or an empty folder loads nothing.
    XcpSeedAndKeyDLL(const std::string& folder, const std::string& name);
    ~XcpSeedAndKeyDLL() override;
    XcpSeedAndKeyDLL(const XcpSeedAndKeyDLL&) = delete;
    XcpSeedAndKeyDLL& operator=(const XcpSeedAndKeyDLL&) = delete;

    bool isLoaded() const override { return m_library != nullptr; }
    std::uint32_t computeKeyFromSeed(std::uint8_t privilege, std::uint8_t seedLength, const std::uint8_t* seed,
                                     std::uint8_t& keyLength, std::uint8_t* key) override;
    std::uint32_t getAvailablePrivileges(std::uint8_t& privileges) override;

    /// Why loading failed; empty when it loaded.
    const std::string& loadError() const { return m_loadError; }

private:
    using ComputeFn = std::uint32_t (*)(std::uint8_t, std::uint8_t, std::uint8_t*, std::uint8_t*, std::uint8_t*);
    using PrivilegesFn = std::uint32_t (*)(std::uint8_t*);

    void* m_library = nullptr;
    ComputeFn m_compute = nullptr;
    PrivilegesFn m_privileges = nullptr;
    std::string m_loadError;
};

/// Whether a library name from a description may be looked up in the settings' folder.
bool isBareLibraryName(const std::string& name);

} // namespace orvocom
