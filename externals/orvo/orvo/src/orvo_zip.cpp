#include "orvo/orvo_zip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <errno.h>
#include <unistd.h>
#include <zlib.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

constexpr std::size_t kBlock = 2048;
constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kMax16 = 0xFFFFu;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
constexpr std::uint32_t kEncryptedFlag = 0x0001;
constexpr std::uint32_t kUtf8NameFlag = 0x0800;
// An entry this large might not fit the 32-bit size fields once deflated, so it gets ZIP64 room.
constexpr std::uint64_t kZip64Threshold = 0xFF000000ULL;
constexpr std::uint64_t kEpochDifference = 11644473600ULL; // 1601 -> 1970, seconds

std::string diskPath(const String& path)
{
    return ToUtf8(path);
}

void fromTm(ZipEntryInfo& info, const std::tm& t)
{
    info.second = t.tm_sec;
    info.minute = t.tm_min;
    info.hour = t.tm_hour;
    info.day = t.tm_mday;
    info.month = t.tm_mon + 1;
    info.year = t.tm_year + 1900;
}

bool isLinkEntry(std::uint32_t versionMadeBy, std::uint32_t externalAttributes)
{
    const unsigned host = (versionMadeBy >> 8) & 0xFF;
    const unsigned mode = (externalAttributes >> 16) & 0xFFFF;
    return host == 3 && (mode & S_IFMT) == S_IFLNK; // made on Unix and marked as a link
}

[[noreturn]] void refuse(const String& why, const String& name)
{
    throw Exception(String(translate(String("Zip entry '%0' refused: %1"))).arg(name).arg(why));
}

[[noreturn]] void refuse(const char* why, const String& name)
{
    refuse(translate(String(why)), name);
}

bool isAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Broken sequences would turn into replacement characters and two names could become one.
bool decodesAsUtf8(const std::string& bytes, String& out)
{
    out = FromUtf8(bytes);
    return ToUtf8(out) == bytes;
}

// Where an entry lands, relative to the target: separators unified, "." parts and repeated
// separators gone, so that names which land on the same file compare equal.
std::string landingPath(const String& name, bool& isDir)
{
    std::string rel = ToUtf8(name);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    isDir = !rel.empty() && rel.back() == '/';
    std::string out;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        const std::string part = rel.substr(start, end - start);
        if (!part.empty() && part != ".")
            out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return out;
}

// A temporary file beside the target that no other file, extracted or not, can already have.
class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path& folder)
    {
        std::string pattern = (folder / ".orvozip-XXXXXX").string();
        m_fd = ::mkstemp(pattern.data());
        if (m_fd < 0)
            throw std::filesystem::filesystem_error("mkstemp", folder, std::error_code(errno, std::generic_category()));
        m_path = pattern;
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_path, ec);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool write(const char* bytes, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(m_fd, bytes, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            bytes += w;
            n -= std::size_t(w);
        }
        return true;
    }
    /// Closes the file and gives it the target's name; false when the last bytes could not be stored.
    bool renameTo(const std::filesystem::path& target)
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return false;
        std::filesystem::rename(m_path, target);
        m_path.clear();
        return true;
    }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace

bool ZipEntryInfo::setFromFileTime(std::uint64_t fileTime)
{
    const std::uint64_t seconds = fileTime / 10000000ULL;
    if (seconds < kEpochDifference)
        return false;
    const std::time_t t = std::time_t(seconds - kEpochDifference);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return false;
    fromTm(*this, tm);
    return true;
}

void ZipEntryInfo::setFromFile(const String& path)
{
    struct stat st {};
    if (::stat(diskPath(path).c_str(), &st) != 0)
        return;
    std::tm tm{};
    if (!gmtime_r(&st.st_mtime, &tm))
        return;
    fromTm(*this, tm);
    std::uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= 0x10;
    if (!(st.st_mode & S_IWUSR))
        attributes |= 0x01;
    externalAttributes = attributes ? attributes : 0x80;
}

void ZipEntryInfo::setNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    fromTm(*this, tm);
}

namespace {

// Little-endian fields of the headers.
void put16(std::string& s, std::uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
void put64(std::string& s, std::uint64_t v)
{
    put32(s, std::uint32_t(v));
    put32(s, std::uint32_t(v >> 32));
}

class Cursor
{
public:
    Cursor(const std::uint8_t* p, std::size_t n) : m_p(p), m_end(p + n) {}
    bool has(std::size_t n) const
    {
        return std::size_t(m_end - m_p) >= n;
    }
    std::uint16_t u16()
    {
        const std::uint16_t v = std::uint16_t(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return v;
    }
    std::uint32_t u32()
    {
        const std::uint32_t v = std::uint32_t(u16());
        return v | (std::uint32_t(u16()) << 16);
    }
    std::uint64_t u64()
    {
        const std::uint64_t v = u32();
        return v | (std::uint64_t(u32()) << 32);
    }
    std::string bytes(std::size_t n)
    {
        std::string s(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return s;
    }
    const std::uint8_t* here() const
    {
        return m_p;
    }
    void skip(std::size_t n)
    {
        m_p += n;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

std::uint32_t dosDateOf(const ZipEntryInfo& info)
{
    std::uint32_t year = std::uint32_t(std::max(info.year, 0));
    if (year >= 1980)
        year -= 1980;
    else if (year >= 80)
        year -= 80;
    const std::uint32_t date = std::uint32_t(info.day) + 32u * std::uint32_t(info.month) + 512u * year;
    const std::uint32_t time = std::uint32_t(info.second / 2) + 32u * std::uint32_t(info.minute) + 2048u * std::uint32_t(info.hour);
    return (date << 16) | (time & 0xFFFF);
}

} // namespace

// ---------------------------------------------------------------- writer

struct ZipWriter::State
{
    struct Record
    {
        std::string name;
        std::uint16_t flags = 0;
        std::uint32_t dosDate = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
        std::uint64_t offset = 0;
        std::uint32_t externalAttributes = 0;
        bool zip64Local = false;
    };

    std::FILE* file = nullptr;
    std::vector<char> fileBuffer = std::vector<char>(1 << 20);
    std::vector<Record> records;
    // One deflate stream for the whole archive, reset per entry: setting one up costs more than
    // a small entry does.
    z_stream deflater{};
    bool deflaterReady = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(kReadBlock);
    bool entryOpen = false;
    bool failed = false;

    ~State()
    {
        if (deflaterReady)
            deflateEnd(&deflater);
        if (file)
            std::fclose(file);
    }
    bool put(const void* bytes, std::size_t n)
    {
        if (!failed && n && std::fwrite(bytes, 1, n, file) != n)
            failed = true;
        return !failed;
    }
    bool put(const std::string& bytes)
    {
        return put(bytes.data(), bytes.size());
    }
    std::uint64_t tell()
    {
        const off_t at = ftello(file);
        if (at < 0)
            failed = true;
        return at < 0 ? 0 : std::uint64_t(at);
    }
    bool seek(std::uint64_t offset)
    {
        if (!failed && fseeko(file, off_t(offset), SEEK_SET) != 0)
            failed = true;
        return !failed;
    }
    bool pump(int flush)
    {
        for (;;) {
            deflater.next_out = out.data();
            deflater.avail_out = uInt(out.size());
            const int r = deflate(&deflater, flush);
            if (r == Z_STREAM_ERROR)
                return false;
            const std::size_t produced = out.size() - deflater.avail_out;
            records.back().compressedSize += produced;
            if (!put(out.data(), produced))
                return false;
            if (flush == Z_FINISH ? r == Z_STREAM_END : deflater.avail_out != 0)
                return true;
        }
    }
};

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter()
{
    close();
}

bool ZipWriter::open(const String& path)
{
    close();
    if (path.empty())
        return false;
    const std::string p = diskPath(path);
    {
        std::ofstream create(p, std::ios::binary | std::ios::trunc);
        if (!create)
            return false;
    }
    auto state = std::make_unique<State>();
    state->file = std::fopen(p.c_str(), "wb");
    if (!state->file)
        return false;
    std::setvbuf(state->file, state->fileBuffer.data(), _IOFBF, state->fileBuffer.size());
    if (deflateInit2(&state->deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    state->deflaterReady = true;
    m_state = std::move(state);
    return true;
}

bool ZipWriter::openEntry(const String& entryName, const ZipEntryInfo& info, bool zip64)
{
    State& s = *m_state;
    // ASCII names stay as they always were; others go as UTF-8 and say so, since the ANSI code
    // page cannot hold every name and readers elsewhere would guess another one.
    const std::string name = ToUtf8(entryName);
    if (name.empty() || name.size() > kMax16 || name.find('\0') != std::string::npos || s.failed)
        return false;
    State::Record r;
    r.name = name;
    r.flags = isAscii(name) ? 0 : kUtf8NameFlag;
    r.dosDate = dosDateOf(info);
    r.externalAttributes = info.externalAttributes;
    r.zip64Local = zip64;
    r.offset = s.tell();
    std::string header;
    put32(header, kLocalSignature);
    put16(header, zip64 ? 45 : 20);
    put16(header, r.flags);
    put16(header, kDeflated);
    put32(header, r.dosDate);
    put32(header, 0); // CRC, filled in at the end of the entry
    put32(header, zip64 ? kMax32 : 0);
    put32(header, zip64 ? kMax32 : 0);
    put16(header, std::uint32_t(name.size()));
    put16(header, zip64 ? 20 : 0);
    header += name;
    if (zip64) {
        put16(header, kZip64ExtraId);
        put16(header, 16);
        put64(header, 0);
        put64(header, 0);
    }
    if (!s.put(header) || deflateReset(&s.deflater) != Z_OK)
        return false;
    s.records.push_back(std::move(r));
    s.entryOpen = true;
    ++entryCount;
    return true;
}

bool ZipWriter::writeEntryData(const void* bytes, std::size_t length)
{
    State& s = *m_state;
    auto* p = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        const uInt n = uInt(std::min<std::size_t>(length, 1u << 30));
        s.records.back().crc = std::uint32_t(crc32(s.records.back().crc, p, n));
        s.records.back().uncompressedSize += n;
        s.deflater.next_in = const_cast<unsigned char*>(p);
        s.deflater.avail_in = n;
        if (!s.pump(Z_NO_FLUSH))
            return false;
        p += n;
        length -= n;
    }
    return true;
}

bool ZipWriter::closeEntry(bool keep)
{
    State& s = *m_state;
    s.entryOpen = false;
    State::Record& r = s.records.back();
    bool ok = s.pump(Z_FINISH) && keep;
    const bool fits = r.compressedSize < kMax32 && r.uncompressedSize < kMax32;
    if (ok && !r.zip64Local && !fits)
        ok = false; // its local header has no room for the sizes
    const std::uint64_t end = s.tell();
    if (ok) {
        std::string sizes;
        put32(sizes, r.crc);
        put32(sizes, r.zip64Local ? kMax32 : std::uint32_t(r.compressedSize));
        put32(sizes, r.zip64Local ? kMax32 : std::uint32_t(r.uncompressedSize));
        ok = s.seek(r.offset + 14) && s.put(sizes);
        if (ok && r.zip64Local) {
            std::string extra;
            put64(extra, r.uncompressedSize);
            put64(extra, r.compressedSize);
            ok = s.seek(r.offset + 30 + r.name.size() + 4) && s.put(extra);
        }
        ok = s.seek(end) && ok;
    }
    if (!ok && !s.failed) {
        // Taken out again, so that the archive stays whole without it.
        const std::uint64_t offset = r.offset;
        s.records.pop_back();
        --entryCount;
        if (std::fflush(s.file) != 0 || ftruncate(fileno(s.file), off_t(offset)) != 0 || !s.seek(offset))
            s.failed = true;
    }
    return ok && !s.failed;
}

bool ZipWriter::addFile(const String& path)
{
    ZipEntryInfo info;
    info.setNow();
    info.setFromFile(path);
    std::ifstream in(diskPath(path), std::ios::binary);
    if (!in)
        return false;
    return addStream(in, String(std::filesystem::path(diskPath(path)).filename().wstring()), info);
}

bool ZipWriter::addStream(std::istream& input, const String& entryName, const ZipEntryInfo& info)
{
    if (!m_state)
        return false;
    // A stream whose length cannot be known up front may pass 4 GiB.
    bool zip64 = true;
    const std::istream::pos_type start = input.tellg();
    if (start != std::istream::pos_type(-1) && input.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = input.tellg();
        input.seekg(start);
        if (end != std::istream::pos_type(-1) && end >= start)
            zip64 = std::uint64_t(end - start) >= kZip64Threshold;
    }
    input.clear();
    if (!openEntry(entryName, info, zip64))
        return false;
    bool ok = true;
    std::vector<char> block(kBlock);
    while (ok) {
        input.read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = input.gcount();
        if (input.bad()) {
            ok = false;
            break;
        }
        if (n > 0 && !writeEntryData(block.data(), std::size_t(n)))
            ok = false;
        if (input.eof())
            break;
    }
    // An entry whose input failed is taken out again rather than left half-written.
    if (!closeEntry(ok))
        ok = false;
    return ok;
}

bool ZipWriter::addBuffer(const void* bytes, std::uint32_t length, const String& entryName, const ZipEntryInfo& info)
{
    if (!m_state || !openEntry(entryName, info, length >= kZip64Threshold))
        return false;
    bool ok = writeEntryData(bytes, length);
    if (!closeEntry(ok))
        ok = false;
    return ok;
}

bool ZipWriter::close()
{
    if (!m_state)
        return true;
    std::unique_ptr<State> state = std::move(m_state);
    entryCount = 0;
    State& s = *state;
    const std::uint64_t directoryStart = s.tell();
    for (const State::Record& r : s.records) {
        std::string extra;
        if (r.uncompressedSize >= kMax32)
            put64(extra, r.uncompressedSize);
        if (r.compressedSize >= kMax32)
            put64(extra, r.compressedSize);
        if (r.offset >= kMax32)
            put64(extra, r.offset);
        std::string h;
        const bool zip64 = !extra.empty();
        put32(h, kCentralSignature);
        put16(h, zip64 ? 45 : 20); // made on MS-DOS: the attributes are Windows ones
        put16(h, zip64 || r.zip64Local ? 45 : 20);
        put16(h, r.flags);
        put16(h, kDeflated);
        put32(h, r.dosDate);
        put32(h, r.crc);
        put32(h, r.compressedSize >= kMax32 ? kMax32 : std::uint32_t(r.compressedSize));
        put32(h, r.uncompressedSize >= kMax32 ? kMax32 : std::uint32_t(r.uncompressedSize));
        put16(h, std::uint32_t(r.name.size()));
        put16(h, zip64 ? std::uint32_t(extra.size() + 4) : 0);
        put16(h, 0); // comment
        put16(h, 0); // disk
        put16(h, 0); // internal attributes
        put32(h, r.externalAttributes);
        put32(h, r.offset >= kMax32 ? kMax32 : std::uint32_t(r.offset));
        h += r.name;
        if (zip64) {
            put16(h, kZip64ExtraId);
            put16(h, std::uint32_t(extra.size()));
            h += extra;
        }
        s.put(h);
    }
    const std::uint64_t directoryEnd = s.tell();
    const std::uint64_t count = s.records.size();
    const std::uint64_t directorySize = directoryEnd - directoryStart;
    std::string tail;
    if (count >= kMax16 || directoryStart >= kMax32 || directorySize >= kMax32) {
        put32(tail, kZip64EndSignature);
        put64(tail, 44);
        put16(tail, 45);
        put16(tail, 45);
        put32(tail, 0);
        put32(tail, 0);
        put64(tail, count);
        put64(tail, count);
        put64(tail, directorySize);
        put64(tail, directoryStart);
        put32(tail, kZip64LocatorSignature);
        put32(tail, 0);
        put64(tail, directoryEnd);
        put32(tail, 1);
    }
    put32(tail, kEndSignature);
    put16(tail, 0);
    put16(tail, 0);
    put16(tail, count >= kMax16 ? kMax16 : std::uint32_t(count));
    put16(tail, count >= kMax16 ? kMax16 : std::uint32_t(count));
    put32(tail, directorySize >= kMax32 ? kMax32 : std::uint32_t(directorySize));
    put32(tail, directoryStart >= kMax32 ? kMax32 : std::uint32_t(directoryStart));
    put16(tail, 0); // no comment
    s.put(tail);
    const bool ok = !s.failed && !s.entryOpen;
    const bool closed = std::fclose(s.file) == 0;
    s.file = nullptr;
    return ok && closed;
}

// ---------------------------------------------------------------- reader

struct ZipReader::State
{
    struct Entry
    {
        std::string name;
        std::string comment;
        std::uint16_t versionMadeBy = 0;
        std::uint16_t versionNeeded = 0;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t dosDate = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t uncompressedSize = 0;
        std::uint16_t internalAttributes = 0;
        std::uint32_t externalAttributes = 0;
        std::uint64_t localOffset = 0;
    };

    std::FILE* file = nullptr;
    std::uint64_t fileSize = 0;
    std::uint64_t shift = 0; // bytes in front of the archive, as self-extracting ones have
    std::vector<Entry> entries;
    std::size_t current = 0;
    z_stream inflater{};
    bool inflaterReady = false;
    std::vector<unsigned char> in = std::vector<unsigned char>(kReadBlock);
    std::vector<unsigned char> out = std::vector<unsigned char>(kReadBlock);

    ~State()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
        if (file)
            std::fclose(file);
    }
    bool readAt(std::uint64_t offset, void* buffer, std::size_t n)
    {
        if (offset > fileSize || fileSize - offset < n)
            return false;
        return fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(buffer, 1, n, file) == n;
    }
    bool readDirectory();
};

// The end records first, then the whole central directory in one read and one pass.
bool ZipReader::State::readDirectory()
{
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 22 + 0xFFFF);
    std::vector<std::uint8_t> tail(tailSize);
    if (tailSize < 22 || !readAt(fileSize - tailSize, tail.data(), tail.size()))
        return false;
    std::int64_t at = -1;
    for (std::int64_t i = std::int64_t(tailSize) - 22; i >= 0; --i) {
        if (tail[i] == 0x50 && tail[i + 1] == 0x4b && tail[i + 2] == 0x05 && tail[i + 3] == 0x06) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    const std::uint64_t endOffset = fileSize - tailSize + std::uint64_t(at);
    Cursor end(tail.data() + at + 4, 18);
    const std::uint16_t disk = end.u16();
    const std::uint16_t directoryDisk = end.u16();
    end.u16();
    std::uint64_t count = end.u16();
    std::uint64_t directorySize = end.u32();
    std::uint64_t directoryOffset = end.u32();
    std::uint64_t directoryEndsAt = endOffset;
    if (disk != 0 || directoryDisk != 0)
        return false; // spanned archives are not read
    // A ZIP64 locator right before the end record points at the 64-bit end record.
    std::uint8_t locator[20];
    if (endOffset >= 20 && readAt(endOffset - 20, locator, 20)) {
        Cursor l(locator, 20);
        if (l.u32() == kZip64LocatorSignature) {
            l.u32();
            const std::uint64_t zip64End = l.u64();
            std::uint8_t record[56];
            // The record may stand shifted like the rest; it ends where the locator begins.
            const std::uint64_t expected = endOffset - 20 >= 56 ? endOffset - 20 - 56 : 0;
            if (!readAt(expected, record, 56) || Cursor(record, 4).u32() != kZip64EndSignature) {
                if (!readAt(zip64End, record, 56))
                    return false;
            }
            Cursor z(record, 56);
            if (z.u32() != kZip64EndSignature)
                return false;
            z.u64();
            z.u16();
            z.u16();
            if (z.u32() != 0 || z.u32() != 0)
                return false;
            z.u64();
            count = z.u64();
            directorySize = z.u64();
            directoryOffset = z.u64();
            directoryEndsAt = endOffset - 20 >= 56 ? endOffset - 20 - 56 : 0;
        }
    }
    if (directorySize > directoryEndsAt || directoryOffset > directoryEndsAt - directorySize)
        return false;
    shift = directoryEndsAt - directorySize - directoryOffset;
    // Every central header takes at least 46 bytes; a count beyond that is a lie.
    if (count > directorySize / 46)
        return false;
    std::vector<std::uint8_t> directory(directorySize);
    if (!readAt(shift + directoryOffset, directory.data(), directory.size()))
        return false;
    entries.reserve(std::size_t(count));
    Cursor c(directory.data(), directory.size());
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!c.has(46) || c.u32() != kCentralSignature)
            return false;
        Entry e;
        e.versionMadeBy = c.u16();
        e.versionNeeded = c.u16();
        e.flags = c.u16();
        e.method = c.u16();
        e.dosDate = c.u32();
        e.crc = c.u32();
        const std::uint32_t compressed32 = c.u32();
        const std::uint32_t uncompressed32 = c.u32();
        const std::uint16_t nameLength = c.u16();
        const std::uint16_t extraLength = c.u16();
        const std::uint16_t commentLength = c.u16();
        const std::uint16_t diskStart = c.u16();
        e.internalAttributes = c.u16();
        e.externalAttributes = c.u32();
        const std::uint32_t offset32 = c.u32();
        if (!c.has(std::size_t(nameLength) + extraLength + commentLength))
            return false;
        e.name = c.bytes(nameLength);
        e.compressedSize = compressed32;
        e.uncompressedSize = uncompressed32;
        e.localOffset = offset32;
        Cursor extra(c.here(), extraLength);
        c.skip(extraLength);
        while (extra.has(4)) {
            const std::uint16_t id = extra.u16();
            const std::uint16_t size = extra.u16();
            if (!extra.has(size))
                return false;
            if (id == kZip64ExtraId) {
                // Only the fields whose 32-bit form overflowed are there, in this order.
                Cursor z(extra.here(), size);
                auto take = [&z](std::uint64_t& field) {
                    if (!z.has(8))
                        return false;
                    field = z.u64();
                    return true;
                };
                if ((uncompressed32 == kMax32 && !take(e.uncompressedSize)) ||
                    (compressed32 == kMax32 && !take(e.compressedSize)) || (offset32 == kMax32 && !take(e.localOffset)))
                    return false;
            }
            extra.skip(size);
        }
        if (diskStart != 0 && diskStart != kMax16)
            return false;
        e.comment = c.bytes(commentLength);
        entries.push_back(std::move(e));
    }
    return true;
}

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    close();
}

bool ZipReader::open(const String& path)
{
    close();
    if (path.empty())
        return false;
    auto state = std::make_unique<State>();
    state->file = std::fopen(diskPath(path).c_str(), "rb");
    if (!state->file)
        return false;
    struct stat st {};
    if (fstat(fileno(state->file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    state->fileSize = std::uint64_t(st.st_size);
    if (!state->readDirectory())
        return false;
    m_state = std::move(state);
    return true;
}

bool ZipReader::close()
{
    m_state.reset();
    m_lastError.clear();
    return true;
}

bool ZipReader::fail(const String& reason)
{
    m_lastError = reason;
    return false;
}

std::uint32_t ZipReader::entryCount() const
{
    if (!m_state)
        return 0;
    return std::uint32_t(std::min<std::size_t>(m_state->entries.size(), 0xFFFFFFFFu));
}

bool ZipReader::goToEntry(std::uint32_t index)
{
    if (!m_state || index >= entryCount())
        return false;
    m_state->current = index;
    return true;
}

bool ZipReader::next()
{
    if (!m_state || m_state->current + 1 >= m_state->entries.size())
        return false;
    ++m_state->current;
    return true;
}

bool ZipReader::entryInfo(ZipEntryRecord& record)
{
    if (!m_state || m_state->current >= m_state->entries.size())
        return false;
    const State::Entry& e = m_state->entries[m_state->current];
    if (e.name.empty() || e.name.find('\0') != std::string::npos)
        return fail(translate(String("the entry name is empty or holds a NUL byte")));
    if (e.flags & kUtf8NameFlag) {
        if (!decodesAsUtf8(e.name, record.name))
            return fail(translate(String("the entry name is not valid UTF-8")));
        String comment;
        record.comment = decodesAsUtf8(e.comment, comment) ? comment : String(FromAnsi(e.comment.c_str(), e.comment.size()));
    } else {
        record.name = String(FromAnsi(e.name.c_str(), e.name.size()));
        record.comment = String(FromAnsi(e.comment.c_str(), e.comment.size()));
    }
    record.versionMadeBy = e.versionMadeBy;
    record.versionNeeded = e.versionNeeded;
    record.flags = e.flags;
    record.compressionMethod = e.method;
    record.dosDate = e.dosDate;
    record.crc32 = e.crc;
    record.compressedSize = e.compressedSize;
    record.uncompressedSize = e.uncompressedSize;
    record.internalAttributes = e.internalAttributes;
    record.externalAttributes = e.externalAttributes;
    m_lastError.clear();
    return true;
}

bool ZipReader::readCurrent(const std::function<bool(const char*, std::size_t)>& sink)
{
    State& s = *m_state;
    const State::Entry& e = s.entries[s.current];
    // Methods that cannot be decoded, and encrypted entries, are refused rather than passed on
    // as their raw bytes.
    if (e.flags & kEncryptedFlag)
        return fail(translate(String("encrypted entries are not supported")));
    if (e.method != kStored && e.method != kDeflated)
        return fail(String(translate(String("compression method %0 is not supported"))).arg(std::int32_t(e.method)));
    std::uint8_t local[30];
    if (e.localOffset > s.fileSize || !s.readAt(s.shift + e.localOffset, local, 30))
        return fail(translate(String("the entry's local header is damaged")));
    Cursor l(local, 30);
    if (l.u32() != kLocalSignature)
        return fail(translate(String("the entry's local header is damaged")));
    l.skip(4);
    if (l.u16() != e.method)
        return fail(translate(String("the entry's local header is damaged")));
    l.skip(16);
    const std::uint16_t nameLength = l.u16();
    const std::uint16_t extraLength = l.u16();
    const std::uint64_t dataOffset = s.shift + e.localOffset + 30 + nameLength + extraLength;
    if (dataOffset > s.fileSize || s.fileSize - dataOffset < e.compressedSize)
        return fail(translate(String("the entry's data is cut off by the end of the archive")));
    if (fseeko(s.file, off_t(dataOffset), SEEK_SET) != 0)
        return fail(translate(String("the entry's data is damaged")));

    if (e.method == kDeflated) {
        if (!s.inflaterReady) {
            if (inflateInit2(&s.inflater, -MAX_WBITS) != Z_OK)
                return fail(translate(String("out of memory")));
            s.inflaterReady = true;
        } else if (inflateReset(&s.inflater) != Z_OK) {
            return fail(translate(String("the entry's data is damaged")));
        }
    }
    std::vector<unsigned char>& in = s.in;
    std::vector<unsigned char>& out = s.out;
    std::uint64_t leftIn = e.compressedSize;
    std::uint64_t total = 0;
    std::uint32_t crc = 0;
    bool ended = e.method == kStored;
    auto deliver = [&](const unsigned char* bytes, std::size_t n) {
        total += n;
        crc = std::uint32_t(crc32(crc, bytes, uInt(n)));
        return !sink || sink(reinterpret_cast<const char*>(bytes), n);
    };
    while (leftIn > 0) {
        const std::size_t got = std::size_t(std::min<std::uint64_t>(leftIn, in.size()));
        if (std::fread(in.data(), 1, got, s.file) != got)
            return fail(translate(String("the entry's data is damaged")));
        leftIn -= got;
        if (e.method == kStored) {
            if (!deliver(in.data(), got))
                return fail(translate(String("the output could not be written")));
            continue;
        }
        s.inflater.next_in = in.data();
        s.inflater.avail_in = uInt(got);
        do {
            s.inflater.next_out = out.data();
            s.inflater.avail_out = uInt(out.size());
            const int r = inflate(&s.inflater, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
                return fail(translate(String("the entry's data is damaged")));
            const std::size_t produced = out.size() - s.inflater.avail_out;
            if (produced && !deliver(out.data(), produced))
                return fail(translate(String("the output could not be written")));
            if (total > e.uncompressedSize)
                return fail(String(translate(String("the data is longer than its declared %0 bytes"))).arg(e.uncompressedSize));
            if (r == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (r == Z_BUF_ERROR && produced == 0)
                break;
        } while (s.inflater.avail_in > 0 || s.inflater.avail_out == 0);
        if (ended)
            break;
    }
    if (!ended)
        return fail(translate(String("the entry's data is damaged")));
    // A stream that ends early would otherwise pass as a shorter file.
    if (total != e.uncompressedSize)
        return fail(String(translate(String("the data ends after %0 of its %1 bytes"))).arg(total).arg(e.uncompressedSize));
    if (crc != e.crc)
        return fail(translate(String("the data does not match its CRC")));
    m_lastError.clear();
    return true;
}

bool ZipReader::readEntry(std::uint32_t index, void* buffer, std::uint32_t size)
{
    if (size == 0 || !goToEntry(index))
        return false;
    if (size > m_state->entries[index].uncompressedSize)
        return fail(translate(String("the entry is smaller than the buffer")));
    auto* out = static_cast<char*>(buffer);
    std::uint64_t got = 0;
    return readCurrent([&](const char* bytes, std::size_t n) {
        if (got < size)
            std::memcpy(out + got, bytes, std::size_t(std::min<std::uint64_t>(n, size - got)));
        got += n;
        return true;
    });
}

bool ZipReader::extractEntry(std::uint32_t index, std::ostream& output)
{
    if (!goToEntry(index))
        return false;
    return readCurrent([&](const char* bytes, std::size_t n) {
        output.write(bytes, std::streamsize(n));
        return bool(output);
    });
}

int ZipReader::findEntry(const EntryTest& test, ZipEntryRecord& record, std::uint32_t first)
{
    if (!goToEntry(first))
        return -1;
    for (std::uint32_t i = first;; ++i) {
        if (!entryInfo(record))
            return -1;
        if (test(record))
            return int(i);
        if (!next())
            return -1;
    }
}

bool ZipReader::isSafeEntryName(const String& name)
{
    const std::string n = ToUtf8(name);
    if (n.empty() || n.find('\0') != std::string::npos)
        return false;
    if (n[0] == '/' || n[0] == '\\')
        return false;
    if (n.size() >= 2 && n[1] == ':')
        return false; // drive letter
    std::size_t start = 0;
    while (start <= n.size()) {
        std::size_t end = n.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = n.size();
        const std::string part = n.substr(start, end - start);
        if (part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

void ZipReader::extractAll(const String& folder)
{
    namespace fs = std::filesystem;
    if (!m_state)
        throw Exception(translate(String("No zip archive is open")));

    struct Planned
    {
        std::size_t index;
        String name;
        std::string path; // landing path below the target
        bool isDir;
    };
    std::vector<Planned> plan;
    const std::size_t count = m_state->entries.size();
    plan.reserve(count);
    // Everything is checked in one walk before anything is written.
    std::map<std::string, bool> landing; // path -> is a folder
    for (std::size_t i = 0; i < count; ++i) {
        m_state->current = i;
        const State::Entry& e = m_state->entries[i];
        ZipEntryRecord record;
        if (!entryInfo(record))
            refuse(m_lastError, String(L"#" + std::to_wstring(i)));
        if (!isSafeEntryName(record.name))
            refuse("the name leaves the target folder", record.name);
        if (isLinkEntry(e.versionMadeBy, e.externalAttributes))
            refuse("links are not extracted", record.name);
        if (e.flags & kEncryptedFlag)
            refuse("encrypted entries are not supported", record.name);
        if (e.method != kStored && e.method != kDeflated)
            refuse(String(translate(String("compression method %0 is not supported"))).arg(std::int32_t(e.method)),
                   record.name);
        bool isDir = false;
        const std::string path = landingPath(record.name, isDir);
        if (path.empty()) {
            if (!isDir)
                refuse("the name leaves the target folder", record.name);
            continue; // "./": the target itself
        }
        // Two entries landing on one file would be merged into whichever came last.
        auto [it, added] = landing.emplace(path, isDir);
        if (!added && !(isDir && it->second))
            refuse("another entry has the same name", record.name);
        plan.push_back({i, record.name, path, isDir});
    }
    // A file may not stand where another entry needs a folder.
    for (const Planned& p : plan) {
        for (std::size_t cut = p.path.find('/'); cut != std::string::npos; cut = p.path.find('/', cut + 1)) {
            const auto it = landing.find(p.path.substr(0, cut));
            if (it != landing.end() && !it->second)
                refuse("another entry has the same name as one of its folders", p.name);
        }
    }

    const fs::path root = fs::path(ToUtf8(folder));
    const Planned* current = nullptr;
    // Folders already made and checked, so that each is made and checked once.
    std::set<std::string> madeFolders;
    auto makeFolder = [&](const std::string& path) {
        if (madeFolders.count(path))
            return;
        // A link already inside the folder must not carry the entry elsewhere.
        fs::path walk = root;
        std::string prefix;
        for (const auto& part : fs::path(path)) {
            walk /= part;
            prefix += (prefix.empty() ? "" : "/") + part.string();
            if (madeFolders.count(prefix))
                continue;
            if (fs::is_symlink(fs::symlink_status(walk)))
                refuse("the path passes through a link", current->name);
            fs::create_directories(walk);
            madeFolders.insert(prefix);
        }
    };
    try {
        fs::create_directories(root);
        for (const Planned& p : plan) {
            current = &p;
            if (p.isDir) {
                makeFolder(p.path);
                continue;
            }
            const std::size_t cut = p.path.rfind('/');
            if (cut != std::string::npos)
                makeFolder(p.path.substr(0, cut));
            const fs::path target = root / fs::path(p.path);
            if (fs::is_symlink(fs::symlink_status(target)))
                refuse("the path passes through a link", p.name);
            TemporaryFile part(target.parent_path());
            m_state->current = p.index;
            if (!readCurrent([&](const char* bytes, std::size_t n) { return part.write(bytes, n); }))
                throw Exception(String(translate(String("Zip entry '%0' could not be extracted: %1")))
                                    .arg(p.name)
                                    .arg(m_lastError));
            if (!part.renameTo(target))
                throw Exception(String(translate(String("Zip entry '%0' could not be extracted: %1")))
                                    .arg(p.name)
                                    .arg(translate(String("the output could not be written"))));
        }
    } catch (const fs::filesystem_error& e) {
        const String what = FromUtf8(std::string(e.code().message()));
        if (current)
            throw Exception(String(translate(String("Zip entry '%0' could not be extracted: %1"))).arg(current->name).arg(what));
        throw Exception(String(translate(String("Zip folder '%0' could not be made: %1"))).arg(folder).arg(what));
    }
}

} // namespace orvo
