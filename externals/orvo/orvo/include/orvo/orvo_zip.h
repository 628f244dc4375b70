#pragma once
// Zip archives written and read over zlib. Failures are false results, with the reader's reason
// in lastError(); extracting into a folder throws orvo::Exception instead. Entries are read only
// when their method is stored or deflate, their whole declared size is there and their CRC
// matches; ZIP64 sizes and archives of more than 65,535 entries are read and written.
// (Debian's minizip cannot do the last two on 64-bit Linux, so the format is handled here.)

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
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
    // 64 bits: ZIP64 entries have sizes past 4 GiB.
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
};

class ZipWriter
{
public:
    ZipWriter();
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
    struct State;
    /// Names outside ASCII are stored as UTF-8 with the UTF-8 flag; zip64 reserves room for sizes
    /// past 4 GiB in the local header.
    bool openEntry(const String& entryName, const ZipEntryInfo& info, bool zip64);
    bool writeEntryData(const void* bytes, std::size_t length);
    /// Finishes the entry and fills in its sizes. An entry not to be kept, or too big for its
    /// header, is taken out again so that the archive stays whole.
    bool closeEntry(bool keep);

    std::unique_ptr<State> m_state; // the open archive; null when none is open
};

class ZipReader
{
public:
    using EntryTest = std::function<bool(const ZipEntryRecord&)>;

    ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    bool open(const String& path);
    bool close();
    std::uint32_t entryCount() const;
    bool goToEntry(std::uint32_t index);
    bool next();
    /// Names carrying the UTF-8 flag are read as UTF-8, others in the ANSI code page; a name with
    /// a NUL byte or broken UTF-8 is refused (false).
    bool entryInfo(ZipEntryRecord& record);
    /// Fills `size` (> 0, at most the entry's size) bytes from the start of the entry. The rest of
    /// the entry is read too, so that its length and CRC are checked before it counts as read.
    bool readEntry(std::uint32_t index, void* buffer, std::uint32_t size);
    /// False on an unsupported method or encryption, a read, length, output or checksum failure.
    bool extractEntry(std::uint32_t index, std::ostream& output);
    /// The index of the first entry from `first` on that the test accepts, or -1.
    int findEntry(const EntryTest& test, ZipEntryRecord& record, std::uint32_t first = 0);

    /// Writes every entry below the folder. All entries are checked first: absolute names, ".."
    /// parts, links, names that collide and unsupported methods are refused with orvo::Exception
    /// before anything is written. A damaged entry or a file-system failure throws too; each file
    /// is written under a fresh temporary name and renamed, so no partial file is left behind.
    void extractAll(const String& folder);

    /// Whether an entry name stays inside the folder it is extracted to.
    static bool isSafeEntryName(const String& name);

    /// Why the last read, extraction or record failed; empty after a success.
    const String& lastError() const
    {
        return m_lastError;
    }

private:
    struct State;
    /// Reads the current entry to its end into the sink, checking method, length and CRC.
    bool readCurrent(const std::function<bool(const char*, std::size_t)>& sink);
    bool fail(const String& reason);

    std::unique_ptr<State> m_state; // the open archive with its directory; null when none is open
    String m_lastError;
};

} // namespace orvo
