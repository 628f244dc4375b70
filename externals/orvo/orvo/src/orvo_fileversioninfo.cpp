#include "orvo/orvo_fileversioninfo.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_stringarg.h"

#include <cwchar>
#include <map>
#include <utility>
#include <vector>

#ifndef ORVO_VERSION_MAJOR
#define ORVO_VERSION_MAJOR 0
#define ORVO_VERSION_MINOR 0
#define ORVO_VERSION_PATCH 0
#define ORVO_VERSION_BUILD 0
#endif
#ifndef ORVO_BUILD_DATETIME
#define ORVO_BUILD_DATETIME ""
#endif
#ifndef ORVO_LEGAL_COPYRIGHT
#define ORVO_LEGAL_COPYRIGHT ""
#endif
#ifndef ORVO_PRODUCT_NAME
#define ORVO_PRODUCT_NAME ""
#endif

namespace orvo {

namespace {

constexpr std::uint32_t Signature = 0xFEEF04BD;

struct FixedFileInfo
{
    std::uint32_t signature = 0;
    std::uint32_t structVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t flagsMask = 0;
    std::uint32_t flags = 0;
    std::uint32_t os = 0;
    std::uint32_t type = 0;
    std::uint32_t subtype = 0;
    std::uint32_t dateMS = 0;
    std::uint32_t dateLS = 0;
};
static_assert(sizeof(FixedFileInfo) == 52);

} // namespace

class FileVersionInfo::Private
{
public:
    FixedFileInfo fixed;
    std::map<String, String> strings; // by their full query
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    std::size_t selected = 0;
    bool valid = false;

    void reset()
    {
        *this = Private();
    }

    void loadOwn()
    {
        reset();
        fixed.signature = Signature;
        fixed.structVersion = 0x10000;
        fixed.fileVersionMS = (ORVO_VERSION_MAJOR << 16) | ORVO_VERSION_MINOR;
        fixed.fileVersionLS = (ORVO_VERSION_BUILD << 16) | ORVO_VERSION_PATCH;
        fixed.productVersionMS = fixed.fileVersionMS;
        fixed.productVersionLS = fixed.fileVersionLS;
        translations.emplace_back(0x0409, 1200); // US English, UTF-16
        const String version = String("%1.%2.%3.%4")
                                   .arg(ORVO_VERSION_MAJOR)
                                   .arg(ORVO_VERSION_MINOR)
                                   .arg(ORVO_VERSION_PATCH)
                                   .arg(ORVO_VERSION_BUILD);
        const std::pair<const wchar_t*, String> values[] = {
            {L"LegalCopyright", FromUtf8(ORVO_LEGAL_COPYRIGHT)},
            {L"BuildDateTime", FromUtf8(ORVO_BUILD_DATETIME)},
            {L"ProductName", FromUtf8(ORVO_PRODUCT_NAME)},
            {L"FileVersion", version},
            {L"ProductVersion", version},
        };
        for (const auto& [name, value] : values)
            strings[query(name)] = value;
        valid = fixed.signature == Signature && !translations.empty();
        if (!valid)
            reset();
    }

    String query(const wchar_t* name) const
    {
        wchar_t buffer[260];
        const auto& t = translations[selected];
        std::swprintf(buffer, 260, L"\\StringFileInfo\\%04X%04X\\%ls", unsigned(t.first), unsigned(t.second), name);
        return String(buffer);
    }
};

FileVersionInfo::FileVersionInfo() : d(std::make_unique<Private>())
{
    loadModule(nullptr);
}

FileVersionInfo::FileVersionInfo(ModuleHandle module) : d(std::make_unique<Private>())
{
    loadModule(module);
}

FileVersionInfo::FileVersionInfo(const String& path) : d(std::make_unique<Private>())
{
    load(path);
}

FileVersionInfo::~FileVersionInfo() = default;

bool FileVersionInfo::load(const String& path)
{
    d->reset();
    const String own = GetModulePath();
    if (!own.empty() && PathExists(path) && SameFile(path, own))
        d->loadOwn();
    return d->valid;
}

bool FileVersionInfo::loadModule(ModuleHandle module)
{
    d->reset();
    if (module == nullptr)
        return load(GetModulePath());
    return false;
}

bool FileVersionInfo::isValid() const
{
    return d->valid;
}

FileVersionInfo::Version FileVersionInfo::version() const
{
    return d->valid ? versionOf(d->fixed.fileVersionMS, d->fixed.fileVersionLS) : Version();
}

FileVersionInfo::Version FileVersionInfo::versionOf(std::uint32_t high, std::uint32_t low)
{
    return Version{high >> 16, high & 0xFFFF, low & 0xFFFF, low >> 16};
}

String FileVersionInfo::getString(const String& name) const
{
    if (!d->valid || name.empty() || name.length() > 200)
        return String();
    const auto it = d->strings.find(d->query(name.wc_str()));
    return it == d->strings.end() ? String() : it->second;
}

} // namespace orvo
