#pragma once
// Zip archives written and read through minizip. Failures are false results, except that
// extracting into a folder throws orvo::Exception for entries that would land outside it.

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

#include "orvo/orvo_string.h"

namespace orvo {

struct ZipEntryInfo
{
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 1;
    int month = 1; // 1-12
    int year = 1980;
    std::uint32_t externalAttributes = 0; // Windows file attributes

    /// 100-ns intervals since 1601 (UTC); false when it has no calendar form.
    bool setFromFileTime(std::uint64_t fileTime);
    /// Last-write time and attributes; left unchanged when the file is not found.
    void setFromFile(const String& path);
    void setNow();
};

struct ZipEntryRecord
{
    String name;
    String comment;
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t flags = 0;
    std::uint32_t compressionMethod = 0;
    std::uint32_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
};

class ZipWriter
{
public:
    ZipWriter() = default;
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    bool open(const String& path);
    bool addFile(const String& path);
    bool addStream(std::istream& input, const String& entryName, const ZipEntryInfo& info);
    bool addBuffer(const void* bytes, std::uint32_t length, const String& entryName, const ZipEntryInfo& info);
    bool close();

    std::uint32_t entryCount = 0;

private:
    bool openEntry(const String& entryName, const ZipEntryInfo& info);

    void* m_handle = nullptr;
};

class ZipReader
{
public:
    using EntryTest = std::function<bool(const ZipEntryRecord&)>;

    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    bool open(const String& path);
    bool close();
    std::uint32_t entryCount() const;
    bool goToEntry(std::uint32_t index);
    bool next();
    bool entryInfo(ZipEntryRecord& record);
    /// True when exactly `size` (> 0) bytes were read.
    bool readEntry(std::uint32_t index, void* buffer, std::uint32_t size);
    /// False on a read, output or checksum failure.
    bool extractEntry(std::uint32_t index, std::ostream& output);
    /// The index of the first entry from `first` on that the test accepts, or -1.
    int findEntry(const EntryTest& test, ZipEntryRecord& record, std::uint32_t first = 0);

    /// Writes every entry below the folder. All names are checked first: absolute names, ".."
    /// parts and links are refused with orvo::Exception before anything is written; a damaged
    /// entry throws too, and leaves no partial file behind.
    void extractAll(const String& folder);

    /// Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeEntryName(const String& name);

private:
    void* m_handle = nullptr;
};

} // namespace orvo
