#include "orvo/orvo_zip.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

constexpr std::size_t kBlock = 2048;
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

bool isLinkEntry(const unz_file_info& fi)
{
    const unsigned host = (fi.version >> 8) & 0xFF;
    const unsigned mode = (fi.external_fa >> 16) & 0xFFFF;
    return host == 3 && (mode & S_IFMT) == S_IFLNK; // made on Unix and marked as a link
}

[[noreturn]] void refuse(const char* why, const String& name)
{
    throw Exception(String(translate(String("Zip entry '%0' refused: %1"))).arg(name).arg(translate(String(why))));
}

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

// ---------------------------------------------------------------- writer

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
    m_handle = zipOpen(p.c_str(), APPEND_STATUS_CREATE);
    return m_handle != nullptr;
}

bool ZipWriter::openEntry(const String& entryName, const ZipEntryInfo& info)
{
    zip_fileinfo zi{};
    zi.tmz_date.tm_sec = info.second;
    zi.tmz_date.tm_min = info.minute;
    zi.tmz_date.tm_hour = info.hour;
    zi.tmz_date.tm_mday = info.day;
    zi.tmz_date.tm_mon = info.month - 1; // minizip counts months from 0
    zi.tmz_date.tm_year = info.year;
    zi.dosDate = 0;
    zi.internal_fa = 0;
    zi.external_fa = info.externalAttributes;
    const std::string name = ToAnsi(entryName);
    const int r = zipOpenNewFileInZip(m_handle, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION);
    if (r != ZIP_OK)
        return false;
    ++entryCount;
    return true;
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
    if (!m_handle || !openEntry(entryName, info))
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
        if (n > 0 && zipWriteInFileInZip(m_handle, block.data(), unsigned(n)) != ZIP_OK)
            ok = false;
        if (input.eof())
            break;
    }
    if (zipCloseFileInZip(m_handle) != ZIP_OK)
        ok = false;
    return ok;
}

bool ZipWriter::addBuffer(const void* bytes, std::uint32_t length, const String& entryName, const ZipEntryInfo& info)
{
    if (!m_handle || !openEntry(entryName, info))
        return false;
    bool ok = zipWriteInFileInZip(m_handle, bytes, length) == ZIP_OK;
    if (zipCloseFileInZip(m_handle) != ZIP_OK)
        ok = false;
    return ok;
}

bool ZipWriter::close()
{
    if (!m_handle)
        return true;
    const int r = zipClose(m_handle, nullptr);
    m_handle = nullptr;
    entryCount = 0;
    return r == ZIP_OK;
}

// ---------------------------------------------------------------- reader

ZipReader::~ZipReader()
{
    close();
}

bool ZipReader::open(const String& path)
{
    close();
    if (path.empty())
        return false;
    m_handle = unzOpen(diskPath(path).c_str());
    return m_handle != nullptr;
}

bool ZipReader::close()
{
    if (!m_handle)
        return true;
    const int r = unzClose(m_handle);
    m_handle = nullptr;
    return r == UNZ_OK;
}

std::uint32_t ZipReader::entryCount() const
{
    if (!m_handle)
        return 0;
    unz_global_info gi{};
    if (unzGetGlobalInfo(m_handle, &gi) != UNZ_OK)
        return 0;
    return std::uint32_t(gi.number_entry);
}

bool ZipReader::goToEntry(std::uint32_t index)
{
    if (!m_handle || index >= entryCount())
        return false;
    if (unzGoToFirstFile(m_handle) != UNZ_OK)
        return false;
    for (std::uint32_t i = 0; i < index; ++i)
        if (unzGoToNextFile(m_handle) != UNZ_OK)
            return false;
    return true;
}

bool ZipReader::next()
{
    return m_handle && unzGoToNextFile(m_handle) == UNZ_OK;
}

bool ZipReader::entryInfo(ZipEntryRecord& record)
{
    if (!m_handle)
        return false;
    unz_file_info fi{};
    char name[261] = {};
    char comment[256] = {};
    if (unzGetCurrentFileInfo(m_handle, &fi, name, sizeof name - 1, nullptr, 0, comment, sizeof comment - 1) != UNZ_OK)
        return false;
    record.name = String(FromAnsi(name));
    record.comment = String(FromAnsi(comment));
    record.versionMadeBy = std::uint32_t(fi.version);
    record.versionNeeded = std::uint32_t(fi.version_needed);
    record.flags = std::uint32_t(fi.flag);
    record.compressionMethod = std::uint32_t(fi.compression_method);
    record.dosDate = std::uint32_t(fi.dosDate);
    record.crc32 = std::uint32_t(fi.crc);
    record.compressedSize = std::uint32_t(fi.compressed_size);
    record.uncompressedSize = std::uint32_t(fi.uncompressed_size);
    record.internalAttributes = std::uint32_t(fi.internal_fa);
    record.externalAttributes = std::uint32_t(fi.external_fa);
    return true;
}

bool ZipReader::readEntry(std::uint32_t index, void* buffer, std::uint32_t size)
{
    if (size == 0 || !goToEntry(index) || unzOpenCurrentFile(m_handle) != UNZ_OK)
        return false;
    auto* out = static_cast<char*>(buffer);
    std::uint32_t got = 0;
    while (got < size) {
        const int n = unzReadCurrentFile(m_handle, out + got, size - got);
        if (n <= 0)
            break;
        got += std::uint32_t(n);
    }
    unzCloseCurrentFile(m_handle);
    return got == size;
}

bool ZipReader::extractEntry(std::uint32_t index, std::ostream& output)
{
    if (!goToEntry(index) || unzOpenCurrentFile(m_handle) != UNZ_OK)
        return false;
    std::vector<char> block(kBlock);
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(m_handle, block.data(), unsigned(block.size()));
        if (n == 0)
            break;
        if (n < 0) {
            ok = false;
            break;
        }
        output.write(block.data(), n);
        if (!output) {
            ok = false;
            break;
        }
    }
    // Closing checks the CRC once the whole entry was read.
    if (unzCloseCurrentFile(m_handle) != UNZ_OK)
        ok = false;
    return ok;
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
    if (!m_handle)
        throw Exception(translate(String("No zip archive is open")));
    const std::uint32_t count = entryCount();
    std::vector<ZipEntryRecord> records(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!goToEntry(i) || !entryInfo(records[i]))
            throw Exception(translate(String("Zip archive is damaged")));
        unz_file_info fi{};
        unzGetCurrentFileInfo(m_handle, &fi, nullptr, 0, nullptr, 0, nullptr, 0);
        if (!isSafeEntryName(records[i].name))
            refuse("the name leaves the target folder", records[i].name);
        if (isLinkEntry(fi))
            refuse("links are not extracted", records[i].name);
    }

    const fs::path root = fs::path(ToUtf8(folder));
    fs::create_directories(root);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string rel = ToUtf8(records[i].name);
        for (auto& c : rel)
            if (c == '\\')
                c = '/';
        const bool isDir = rel.back() == '/';
        const fs::path target = root / fs::path(rel).relative_path();
        // A link already inside the folder must not carry the entry elsewhere.
        fs::path walk = root;
        for (const auto& part : fs::path(rel).relative_path()) {
            walk /= part;
            if (fs::is_symlink(fs::symlink_status(walk)))
                refuse("the path passes through a link", records[i].name);
        }
        if (isDir) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        const fs::path part = target.string() + ".part";
        bool ok = false;
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            ok = out && extractEntry(i, out);
            out.close();
            ok = ok && !out.fail();
        }
        if (!ok) {
            std::error_code ec;
            fs::remove(part, ec);
            throw Exception(String(translate(String("Zip entry '%0' could not be extracted"))).arg(records[i].name));
        }
        fs::rename(part, target);
    }
}

} // namespace orvo
