#pragma once
// The version record of the program: its version, copyright and build time, compiled in from
// the project's settings. Other files and modules carry no such record here: they read as not
// valid, with empty strings and version 0.0.0.0.

#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"

namespace orvo {

class FileVersionInfo
{
public:
    struct Version
    {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        std::uint32_t patch = 0;
        std::uint32_t build = 0;
    };
    using ModuleHandle = const void*;

    /// Of the program's own executable.
    FileVersionInfo();
    /// A null handle is the program itself.
    explicit FileVersionInfo(ModuleHandle module);
    explicit FileVersionInfo(const String& path);
    ~FileVersionInfo();
    FileVersionInfo(const FileVersionInfo&) = delete;
    FileVersionInfo& operator=(const FileVersionInfo&) = delete;

    bool load(const String& path);
    bool loadModule(ModuleHandle module);
    bool isValid() const;
    Version version() const;
    /// A string of the record, e.g. "LegalCopyright"; empty when there is none.
    String getString(const String& name) const;
    String legalCopyright() const
    {
        return getString(L"LegalCopyright");
    }
    String buildDateTime() const
    {
        return getString(L"BuildDateTime");
    }

    /// The version held by the two 32-bit halves of a fixed record's file version.
    static Version versionOf(std::uint32_t fileVersionHigh, std::uint32_t fileVersionLow);

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace orvo
