#include "orvocom/xcp/orvocom_xcpseedandkey.h"

#include <dlfcn.h>

#include "orvo/orvo_exception.h"

namespace orvocom {

bool isBareLibraryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

XcpSeedAndKeyDLL::XcpSeedAndKeyDLL(const std::string& folder, const std::string& name)
{
    if (folder.empty() || !isBareLibraryName(name))
    {
        m_loadError = "seed-and-key library '" + name + "' is not a bare name in the configured folder";
        return;
    }
    // Descriptions written for other systems name a ".dll"; its shared-object twin stands beside it.
    std::string file = name;
    if (file.size() > 4 && (file.ends_with(".dll") || file.ends_with(".DLL")))
        file = file.substr(0, file.size() - 4) + ".so";
    const std::string path = folder + "/" + file;
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
    {
        const char* e = dlerror();
        m_loadError = e ? e : "dlopen failed";
        return;
    }
    m_compute = reinterpret_cast<ComputeFn>(dlsym(m_library, "XCP_ComputeKeyFromSeed"));
    m_privileges = reinterpret_cast<PrivilegesFn>(dlsym(m_library, "XCP_GetAvailablePrivileges"));
}

XcpSeedAndKeyDLL::~XcpSeedAndKeyDLL()
{
    if (m_library)
        dlclose(m_library);
}

std::uint32_t XcpSeedAndKeyDLL::computeKeyFromSeed(std::uint8_t privilege, std::uint8_t seedLength,
                                                   const std::uint8_t* seed, std::uint8_t& keyLength,
                                                   std::uint8_t* key)
{
    if (!m_compute)
        throw orvo::Exception("Seed & Key DLL does not contain XCP_ComputeKeyFromSeed function");
    return m_compute(privilege, seedLength, const_cast<std::uint8_t*>(seed), &keyLength, key);
}

std::uint32_t XcpSeedAndKeyDLL::getAvailablePrivileges(std::uint8_t& privileges)
{
    if (!m_privileges)
        throw orvo::Exception("Seed & Key DLL does not contain XCP_GetAvailablePrivileges function");
    return m_privileges(&privileges);
}

} // namespace orvocom
