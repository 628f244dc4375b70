#include "orvo/orvo_zip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>

#include <sys/stat.h>
#include <sys/wait.h>
#include <zip.h>
#include <zlib.h>

#include "orvo/orvo_exception.h"
#include "orvo_test_tempfolder.h"

namespace {

namespace fs = std::filesystem;
using orvo::String;
using orvo::ZipEntryInfo;
using orvo::ZipReader;
using orvo::ZipWriter;

// One entry as raw minizip writes it: any method number, flag word, CRC and declared size, so
// that archives can hold what our writer never produces.
struct RawEntry
{
    std::string name;
    std::string stored;          // the bytes as they go into the archive
    int method = Z_DEFLATED;     // with compress, the stored bytes are deflated first
    bool compress = true;
    std::uint32_t unixMode = 0;  // made on Unix when set
    std::uint32_t flags = 0;
    std::int64_t declaredSize = -1; // -1: the real size
    std::int64_t crc = -1;          // -1: the CRC of what is declared as content
};

std::string deflateRaw(const std::string& data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::uint32_t crcOf(const std::string& data)
{
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// A stored single-entry archive written byte by byte, for headers that minizip would never write
// (NUL bytes in names, ZIP64 sizes on a small entry).
std::string handMadeArchive(const std::string& name, const std::string& data, std::uint16_t flags, bool zip64)
{
    auto u16 = [](std::string& s, std::uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    auto u64 = [&](std::string& s, std::uint64_t v) {
        u32(s, std::uint32_t(v));
        u32(s, std::uint32_t(v >> 32));
    };
    std::string extra;
    if (zip64) {
        u16(extra, 1);
        u16(extra, 16);
        u64(extra, data.size());
        u64(extra, data.size());
    }
    const std::uint32_t size32 = zip64 ? 0xFFFFFFFFu : std::uint32_t(data.size());
    auto header = [&](std::string& s, bool central) {
        u32(s, central ? 0x02014b50 : 0x04034b50);
        if (central)
            u16(s, 45);
        u16(s, zip64 ? 45 : 20);
        u16(s, flags);
        u16(s, 0);    // stored
        u16(s, 0);    // time
        u16(s, 0x21); // 1980-01-01
        u32(s, crcOf(data));
        u32(s, size32);
        u32(s, size32);
        u16(s, std::uint32_t(name.size()));
        u16(s, std::uint32_t(extra.size()));
        if (central) {
            u16(s, 0); // comment
            u16(s, 0); // disk
            u16(s, 0); // internal attributes
            u32(s, 0); // external attributes
            u32(s, 0); // local header offset
        }
        s += name;
        s += extra;
    };
    std::string out;
    header(out, false);
    out += data;
    const std::size_t directory = out.size();
    header(out, true);
    const std::size_t directorySize = out.size() - directory;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, 1);
    u16(out, 1);
    u32(out, std::uint32_t(directorySize));
    u32(out, std::uint32_t(directory));
    u16(out, 0);
    return out;
}

// Zeros of any length from a stream that cannot tell its size, as a pipe would.
class ZeroBuffer : public std::streambuf
{
public:
    explicit ZeroBuffer(std::uint64_t size) : m_left(size), m_block(1 << 16, '\0') {}

protected:
    int_type underflow() override
    {
        if (m_left == 0)
            return traits_type::eof();
        const std::size_t n = std::size_t(std::min<std::uint64_t>(m_left, m_block.size()));
        m_left -= n;
        setg(m_block.data(), m_block.data(), m_block.data() + n);
        return traits_type::to_int_type(m_block[0]);
    }

private:
    std::uint64_t m_left;
    std::vector<char> m_block;
};

// Counts what an entry is extracted to, without keeping it.
class CountingBuffer : public std::streambuf
{
public:
    std::uint64_t count = 0;
    bool allZero = true;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        for (std::streamsize i = 0; i < n && allZero; ++i)
            allZero = s[i] == 0;
        count += std::uint64_t(n);
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof()) {
            allZero = allZero && c == 0;
            ++count;
        }
        return traits_type::not_eof(c);
    }
};

bool haveTool(const char* name)
{
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Runs a command and returns its standard output; the exit status goes to status.
std::string run(const std::string& command, int& status)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int rc = ::pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

class ZipTest : public orvo::test::TempFolderTest
{
protected:
    ZipTest() : TempFolderTest("orvo-zip-") {}

    fs::path at(const char* name) const
    {
        return m_dir / name;
    }
    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const fs::path& p, const std::string& bytes)
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void rawArchive(const char* name, const std::vector<RawEntry>& entries)
    {
        zipFile z = zipOpen64(at(name).string().c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(z, nullptr);
        std::set<int> foreignMethods;
        for (const RawEntry& e : entries) {
            zip_fileinfo zi{};
            zi.external_fa = e.unixMode << 16;
            const uLong madeBy = e.unixMode ? (3u << 8) | 20 : 0;
            // minizip writes only its own methods; others are patched into the headers below.
            const bool foreign = e.method != 0 && e.method != Z_DEFLATED;
            if (foreign)
                foreignMethods.insert(e.method);
            ASSERT_EQ(zipOpenNewFileInZip4_64(z, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                              foreign ? 0 : e.method, 6,
                                              1 /* raw */, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                              madeBy, e.flags, 0),
                      ZIP_OK);
            const std::string bytes = e.compress ? deflateRaw(e.stored) : e.stored;
            zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size()));
            const std::uint64_t size = e.declaredSize >= 0 ? std::uint64_t(e.declaredSize) : e.stored.size();
            zipCloseFileInZipRaw64(z, size, e.crc >= 0 ? uLong(e.crc) : crcOf(e.stored));
        }
        zipClose(z, nullptr);
        ASSERT_LE(foreignMethods.size(), 1u) << "one foreign method per archive";
        if (!foreignMethods.empty()) {
            std::string bytes = read(at(name));
            const int method = *foreignMethods.begin();
            for (const auto& [signature, offset] : {std::pair<std::string, std::size_t>{"PK\x03\x04", 8},
                                                    std::pair<std::string, std::size_t>{"PK\x01\x02", 10}})
                for (std::size_t p = bytes.find(signature); p != std::string::npos; p = bytes.find(signature, p + 4))
                    bytes[p + offset] = char(method);
            write(at(name), bytes);
        }
    }
    // Every file below a folder with its contents, by relative path.
    static std::map<std::string, std::string> tree(const fs::path& root)
    {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            out[fs::relative(e.path(), root).string()] = e.is_directory() ? "<dir>" : read(e.path());
        return out;
    }
    // Files the extraction left under its own temporary names.
    static int strayTemporaries(const fs::path& root)
    {
        int n = 0;
        if (fs::exists(root))
            for (const auto& e : fs::recursive_directory_iterator(root))
                n += e.path().filename().string().rfind(".orvozip-", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(ZipTest, WriteThenReadBack)
{
    ZipEntryInfo info;
    info.year = 2023;
    info.month = 12;
    info.day = 31;
    info.hour = 23;
    info.minute = 59;
    info.second = 58;
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("a.zip")));
        ASSERT_TRUE(w.addBuffer("hello zip", 9, String("first.txt"), info));
        std::istringstream in(std::string(10000, 'z'));
        ASSERT_TRUE(w.addStream(in, String("dir/second.bin"), info));
        EXPECT_EQ(w.entryCount, 2u);
        ASSERT_TRUE(w.close());
        EXPECT_EQ(w.entryCount, 0u);
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("a.zip")));
    ASSERT_EQ(r.entryCount(), 2u);

    orvo::ZipEntryRecord rec;
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, String("first.txt"));
    EXPECT_EQ(rec.uncompressedSize, 9u);
    EXPECT_EQ(rec.compressionMethod, 8u);
    EXPECT_EQ(rec.flags & 0x800u, 0u) << "an ASCII name keeps its plain form";
    EXPECT_EQ(rec.dosDate >> 25, 2023u - 1980u);
    EXPECT_EQ((rec.dosDate >> 21) & 0x0F, 12u) << "month December";
    EXPECT_EQ((rec.dosDate >> 16) & 0x1F, 31u) << "day";
    EXPECT_EQ((rec.dosDate >> 11) & 0x1F, 23u) << "hour";

    char buf[9];
    EXPECT_TRUE(r.readEntry(0, buf, 9));
    EXPECT_EQ(std::string(buf, 9), "hello zip");
    char head[5];
    EXPECT_TRUE(r.readEntry(0, head, 5)) << "the start of an entry";
    EXPECT_EQ(std::string(head, 5), "hello");
    char big[20];
    EXPECT_FALSE(r.readEntry(0, big, 20)) << "larger than the entry";
    EXPECT_FALSE(r.readEntry(0, buf, 0));
    EXPECT_FALSE(r.goToEntry(2));

    std::ostringstream out;
    EXPECT_TRUE(r.extractEntry(1, out));
    EXPECT_EQ(out.str(), std::string(10000, 'z'));
    EXPECT_TRUE(r.lastError().empty());

    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord& e) { return e.name == String("dir/second.bin"); }, rec), 1);
    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return false; }, rec), -1);
    EXPECT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return true; }, rec, 5), -1);
}

TEST_F(ZipTest, AddFileKeepsNameAndDate)
{
    const fs::path src = at("note.txt");
    std::ofstream(src) << "note";
    ZipEntryInfo info;
    ASSERT_TRUE(info.setFromFileTime(133485407990000000ULL)); // 2023-12-31 23:59:59 UTC
    EXPECT_EQ(info.year, 2023);
    EXPECT_EQ(info.month, 12);
    EXPECT_EQ(info.day, 31);
    EXPECT_FALSE(info.setFromFileTime(0));

    ZipWriter w;
    ASSERT_TRUE(w.open(path("f.zip")));
    EXPECT_TRUE(w.addFile(String(src.wstring())));
    EXPECT_FALSE(w.addFile(path("missing.txt")));
    // An input that fails half-way leaves no entry behind.
    struct Failing : std::streambuf
    {
        int left = 3000;
        int_type underflow() override
        {
            if (left-- > 0) {
                setg(&c, &c, &c + 1);
                return 'x';
            }
            throw std::runtime_error("device gone"); // the stream turns this into badbit
        }
        char c = 'x';
    } failing;
    std::istream broken(&failing);
    EXPECT_FALSE(w.addStream(broken, String("broken.bin"), info));
    EXPECT_EQ(w.entryCount, 1u);
    w.close();
    EXPECT_FALSE(w.addBuffer("x", 1, String("x"), info)) << "no archive open";
    EXPECT_FALSE(w.open(String()));

    ZipReader r;
    ASSERT_TRUE(r.open(path("f.zip")));
    orvo::ZipEntryRecord rec;
    ASSERT_EQ(r.findEntry([](const orvo::ZipEntryRecord&) { return true; }, rec), 0);
    EXPECT_EQ(rec.name, String("note.txt"));
    EXPECT_EQ(r.entryCount(), 1u) << "the failed entry was taken out";
    char note[4];
    EXPECT_TRUE(r.readEntry(0, note, 4));
}

TEST_F(ZipTest, ExtractAllWritesTheTree)
{
    ZipEntryInfo info;
    info.setNow();
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("t.zip")));
        w.addBuffer("1", 1, String("top.txt"), info);
        w.addBuffer("2", 1, String("sub/dir/deep.txt"), info);
        w.addBuffer("", 0, String("empty/"), info);
        // An entry named like a temporary file of another keeps its own bytes.
        w.addBuffer("3", 1, String("top.txt.part"), info);
        w.addBuffer("4", 1, String("sub/dir/deep.txt.part"), info);
        w.addBuffer("", 0, String("zero.bin"), info);
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("t.zip")));
    r.extractAll(path("out"));
    EXPECT_EQ(tree(at("out")), (std::map<std::string, std::string>{{"empty", "<dir>"},
                                                                   {"sub", "<dir>"},
                                                                   {"sub/dir", "<dir>"},
                                                                   {"sub/dir/deep.txt", "2"},
                                                                   {"sub/dir/deep.txt.part", "4"},
                                                                   {"top.txt", "1"},
                                                                   {"top.txt.part", "3"},
                                                                   {"zero.bin", ""}}));
}

TEST_F(ZipTest, ExtractionNeverLeavesTheTargetFolder)
{
    struct Case
    {
        const char* name;
        std::string entry;
        std::uint32_t unixMode;
    } cases[] = {
        {"parent", "../evil.txt", 0},
        {"nested parent", "a/../../evil.txt", 0},
        {"backslash parent", "a\\..\\..\\evil.txt", 0},
        {"absolute", "/tmp/evil.txt", 0},
        {"drive", "C:\\evil.txt", 0},
        {"link", "link", S_IFLNK | 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = std::string(c.name) + ".zip";
        rawArchive(archive.c_str(), {{"fine.txt", "payload"}, {c.entry, "payload", Z_DEFLATED, true, c.unixMode}});
        ZipReader r;
        ASSERT_TRUE(r.open(path(archive.c_str())));
        try {
            r.extractAll(path("target"));
            ADD_FAILURE() << "extracted";
        } catch (const orvo::Exception& e) {
            EXPECT_TRUE(e.message().StartsWith(String("Zip entry '"))) << e.message();
            EXPECT_NE(e.message().Find(L"refused"), wxNOT_FOUND);
        }
        EXPECT_FALSE(fs::exists(at("target") / "fine.txt")) << "nothing written before the check";
        EXPECT_FALSE(fs::exists(at("evil.txt")));
    }

    // A link planted inside the target folder is not followed.
    fs::create_directories(at("target2"));
    fs::create_directories(at("elsewhere"));
    fs::create_directory_symlink(at("elsewhere"), at("target2") / "sub");
    rawArchive("via.zip", {{"sub/x.txt", "payload"}});
    ZipReader r;
    ASSERT_TRUE(r.open(path("via.zip")));
    EXPECT_THROW(r.extractAll(path("target2")), orvo::Exception);
    EXPECT_FALSE(fs::exists(at("elsewhere") / "x.txt"));
}

// Entries that cannot be read as what they claim are refused by every way of reading them,
// with the reason; extraction writes nothing and leaves no temporary file.
TEST_F(ZipTest, UnreadableEntriesAreRefusedWithTheReason)
{
    const std::string text(3000, 'q');
    const std::string half(1500, 'q');
    struct Case
    {
        const char* name;
        RawEntry entry;
        const char* reason;
        bool refusedBeforeWriting; // known from the directory alone
    };
    const Case cases[] = {
        {"bzip2", {"e.bin", text, 12, false}, "compression method 12 is not supported", true},
        {"deflate64", {"e.bin", text, 9, false}, "compression method 9 is not supported", true},
        {"LZMA", {"e.bin", text, 14, false}, "compression method 14 is not supported", true},
        {"encrypted", {"e.bin", text, 0, false, 0, 0x1}, "encrypted entries are not supported", true},
        {"deflate ends at half its size", {"e.bin", half, Z_DEFLATED, true, 0, 0, 3000, crcOf(half)},
         "the data ends after 1500 of its 3000 bytes", false},
        {"stored ends at half its size", {"e.bin", half, 0, false, 0, 0, 3000, crcOf(half)},
         "the data ends after 1500 of its 3000 bytes", false},
        {"wrong CRC", {"e.bin", text, Z_DEFLATED, true, 0, 0, -1, 1234}, "the data does not match its CRC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rawArchive("bad.zip", {c.entry});
        ZipReader r;
        ASSERT_TRUE(r.open(path("bad.zip")));
        orvo::ZipEntryRecord rec;
        ASSERT_TRUE(r.goToEntry(0));
        ASSERT_TRUE(r.entryInfo(rec)) << "the record itself can be read";

        std::vector<char> buf(1500);
        EXPECT_FALSE(r.readEntry(0, buf.data(), std::uint32_t(buf.size())));
        EXPECT_EQ(r.lastError(), String(c.reason));
        std::ostringstream out;
        EXPECT_FALSE(r.extractEntry(0, out));
        EXPECT_EQ(r.lastError(), String(c.reason));

        try {
            r.extractAll(path("out"));
            ADD_FAILURE() << "extracted";
        } catch (const orvo::Exception& e) {
            EXPECT_NE(e.message().Find(String(c.reason)), wxNOT_FOUND) << e.message();
            EXPECT_EQ(e.message().Find(L"refused") != wxNOT_FOUND, c.refusedBeforeWriting) << e.message();
        }
        EXPECT_FALSE(fs::exists(at("out") / "e.bin"));
        EXPECT_EQ(strayTemporaries(at("out")), 0);
        fs::remove_all(at("out"));
    }

    // A damaged compressed stream fails the same way.
    std::string payload(50000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 2654435761u) >> 13);
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("good.zip")));
        w.addBuffer(payload.data(), std::uint32_t(payload.size()), String("data.bin"), ZipEntryInfo());
    }
    std::string bad = read(at("good.zip"));
    write(at("short.zip"), bad.substr(0, bad.size() / 2));
    ZipReader r;
    EXPECT_FALSE(r.open(path("short.zip"))) << "the directory is gone";
    EXPECT_EQ(r.entryCount(), 0u);
    EXPECT_FALSE(r.open(path("missing.zip")));
    for (std::size_t i = 100; i < 400; ++i)
        bad[i] = char(~bad[i]);
    write(at("bad.zip"), bad);
    ASSERT_TRUE(r.open(path("bad.zip")));
    std::ostringstream out;
    EXPECT_FALSE(r.extractEntry(0, out));
    EXPECT_FALSE(r.lastError().empty());
    EXPECT_THROW(r.extractAll(path("out")), orvo::Exception);
    EXPECT_FALSE(fs::exists(at("out") / "data.bin"));
    EXPECT_EQ(strayTemporaries(at("out")), 0);
}

// Names arrive whole and as what they are: the UTF-8 flag decides the code page both ways, and
// names that would be cut or merged on the way to the disk are refused.
TEST_F(ZipTest, NamesAreReadWholeAndNeverMerged)
{
    const String umlaut(L"Gr\u00f6\u00dfe/\u65e5\u672c.txt");
    const std::string longName = std::string(200, 'a') + "/" + std::string(200, 'b') + "/c.txt";
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("names.zip")));
        ASSERT_TRUE(w.addBuffer("u", 1, umlaut, ZipEntryInfo()));
        ASSERT_TRUE(w.addBuffer("l", 1, String(longName), ZipEntryInfo()));
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("names.zip")));
    orvo::ZipEntryRecord rec;
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, umlaut);
    EXPECT_EQ(rec.flags & 0x800u, 0x800u);
    ASSERT_TRUE(r.next());
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, String(longName)) << "longer than 260 bytes";
    r.extractAll(path("out"));
    EXPECT_EQ(read(at("out") / orvo::ToUtf8(umlaut)), "u");
    EXPECT_EQ(read(at("out") / longName), "l");

    // Independent readers agree on the names.
    if (haveTool("python3")) {
        int status = 0;
        const std::string names =
            run("python3 -c \"import sys, zipfile; print('|'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" " +
                    at("names.zip").string(),
                status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(names, orvo::ToUtf8(umlaut) + "|" + longName + "\n");
    }

    // Names that are not what they claim.
    struct Bad
    {
        const char* name;
        std::string bytes;
        std::uint16_t flags;
        const char* reason;
    };
    const Bad bad[] = {
        {"NUL byte", std::string("a\0b.txt", 7), 0, "the entry name is empty or holds a NUL byte"},
        {"broken UTF-8", "a\xC3(.txt", 0x800, "the entry name is not valid UTF-8"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        write(at("bad.zip"), handMadeArchive(b.bytes, "x", b.flags, false));
        ASSERT_TRUE(r.open(path("bad.zip")));
        ASSERT_TRUE(r.goToEntry(0));
        EXPECT_FALSE(r.entryInfo(rec));
        EXPECT_EQ(r.lastError(), String(b.reason));
        EXPECT_THROW(r.extractAll(path("bad")), orvo::Exception);
        EXPECT_FALSE(fs::exists(at("bad") / "a"));
    }
    // Without the flag, the bytes are the ANSI code page.
    write(at("ansi.zip"), handMadeArchive("caf\xE9.txt", "x", 0, false));
    ASSERT_TRUE(r.open(path("ansi.zip")));
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, String(L"caf\u00e9.txt"));

    struct Collision
    {
        const char* name;
        std::vector<std::string> entries;
    };
    const Collision collisions[] = {
        {"same name", {"a.txt", "b.txt", "a.txt"}},
        {"other separator", {"d/a.txt", "d\\a.txt"}},
        {"dot part", {"c.txt", "./c.txt"}},
        {"file where a folder goes", {"x", "x/y.txt"}},
        {"folder where a file goes", {"x/", "x"}},
    };
    for (const Collision& c : collisions) {
        SCOPED_TRACE(c.name);
        std::vector<RawEntry> entries;
        for (const std::string& e : c.entries)
            entries.push_back({e, "payload"});
        rawArchive("collide.zip", entries);
        ASSERT_TRUE(r.open(path("collide.zip")));
        try {
            r.extractAll(path("collide"));
            ADD_FAILURE() << "extracted";
        } catch (const orvo::Exception& e) {
            EXPECT_NE(e.message().Find(L"refused"), wxNOT_FOUND) << e.message();
        }
        EXPECT_FALSE(fs::exists(at("collide") / c.entries.front())) << "nothing written before the check";
    }
    // A folder listed twice is the same folder.
    rawArchive("dirs.zip", {{"d/", "", 0, false}, {"d/", "", 0, false}, {"d/f.txt", "f"}});
    ASSERT_TRUE(r.open(path("dirs.zip")));
    r.extractAll(path("dirs"));
    EXPECT_EQ(read(at("dirs") / "d/f.txt"), "f");
}

// File-system failures come out as the library's exception, naming the entry, with nothing
// half-written left behind.
TEST_F(ZipTest, FileSystemFailuresBecomeExceptions)
{
    rawArchive("t.zip", {{"sub/x.txt", "payload"}});
    ZipReader r;
    ASSERT_TRUE(r.open(path("t.zip")));

    write(at("plainfile"), "not a folder");
    try {
        r.extractAll(path("plainfile"));
        ADD_FAILURE() << "extracted into a file";
    } catch (const orvo::Exception& e) {
        EXPECT_NE(e.message().Find(L"plainfile"), wxNOT_FOUND) << e.message();
    }

    fs::create_directories(at("target"));
    write(at("target") / "sub", "a file where the folder goes");
    try {
        r.extractAll(path("target"));
        ADD_FAILURE() << "extracted through a file";
    } catch (const orvo::Exception& e) {
        EXPECT_NE(e.message().Find(L"sub/x.txt"), wxNOT_FOUND) << e.message();
    }
    EXPECT_EQ(read(at("target") / "sub"), "a file where the folder goes");
    EXPECT_EQ(strayTemporaries(at("target")), 0);
}

// ZIP64 sizes are read in full: a small entry whose 32-bit sizes say 0xFFFFFFFF, and an entry
// past 4 GiB written by us and checked by independent readers.
TEST_F(ZipTest, Zip64SizesAreReadAndWritten)
{
    write(at("small64.zip"), handMadeArchive("s.txt", "zip64 sizes", 0, true));
    ZipReader r;
    ASSERT_TRUE(r.open(path("small64.zip")));
    orvo::ZipEntryRecord rec;
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.uncompressedSize, 11u);
    EXPECT_EQ(rec.compressedSize, 11u);
    char buf[11];
    ASSERT_TRUE(r.readEntry(0, buf, 11)) << r.lastError();
    EXPECT_EQ(std::string(buf, 11), "zip64 sizes");

    const std::uint64_t big = (std::uint64_t(1) << 32) + 4096;
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("big.zip")));
        ZeroBuffer zeros(big);
        std::istream in(&zeros);
        ASSERT_TRUE(w.addStream(in, String("big.bin"), ZipEntryInfo()));
        ASSERT_TRUE(w.addBuffer("after", 5, String("after.txt"), ZipEntryInfo())) << "stored past 4 GiB";
        ASSERT_TRUE(w.close());
    }
    ASSERT_TRUE(r.open(path("big.zip")));
    ASSERT_EQ(r.entryCount(), 2u);
    ASSERT_TRUE(r.goToEntry(0));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.uncompressedSize, big);
    CountingBuffer counted;
    std::ostream sink(&counted);
    EXPECT_TRUE(r.extractEntry(0, sink)) << r.lastError();
    EXPECT_EQ(counted.count, big);
    EXPECT_TRUE(counted.allZero);
    char after[5];
    ASSERT_TRUE(r.readEntry(1, after, 5)) << r.lastError();
    EXPECT_EQ(std::string(after, 5), "after");

    if (haveTool("python3")) {
        int status = 0;
        const std::string listing = run(
            "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "print(' '.join('%s=%d' % (i.filename, i.file_size) for i in z.infolist())); "
            "print(z.open('after.txt').read().decode())\" " +
                at("big.zip").string(),
            status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(listing, "big.bin=" + std::to_string(big) + " after.txt=5\nafter\n");
    }
    if (haveTool("unzip")) {
        int status = 0;
        const std::string listing = run("unzip -l " + at("big.zip").string() + " 2>&1", status);
        EXPECT_EQ(status, 0) << listing;
        EXPECT_NE(listing.find(std::to_string(big) + "  1980-01-01 00:00   big.bin"), std::string::npos) << listing;
    }
}

// Archives made by other writers (Info-ZIP's zip, python's zipfile) extract to the tree they
// were made from.
TEST_F(ZipTest, OtherWritersArchivesExtractAsMade)
{
    const fs::path src = at("src");
    fs::create_directories(src / "empty");
    fs::create_directories(src / "nested/deeper");
    write(src / "top.txt", "top");
    write(src / "nested/deeper/z.bin", std::string(100000, 'z') + "end");
    std::string noise(70000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 11);
    write(src / "nested/noise.bin", noise);

    // Debian's zip stores names outside ASCII without the UTF-8 flag, so only python's archive
    // (which sets it) gets one.
    struct Writer
    {
        const char* tool;
        std::string command;
        bool nameOutsideAscii;
    };
    const Writer writers[] = {
        {"zip", "cd " + src.string() + " && zip -qr " + at("zip.zip").string() + " .", false},
        {"python3", "cd " + src.string() + " && python3 -c \"import os, zipfile\n"
                    "z = zipfile.ZipFile('" + at("python3.zip").string() + "', 'w')\n"
                    "for root, dirs, files in sorted(os.walk('.')):\n"
                    "    for d in dirs: z.write(os.path.join(root, d))\n"
                    "    for f in files: z.write(os.path.join(root, f), compress_type=zipfile.ZIP_DEFLATED if f.endswith('.bin') else zipfile.ZIP_STORED)\n"
                    "\"", true},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.tool);
        if (!haveTool(w.tool)) {
            std::printf("%s is missing; its archive is not checked\n", w.tool);
            continue;
        }
        if (w.nameOutsideAscii)
            write(src / orvo::ToUtf8(String(L"\u00e4\u00f6.txt")), "umlauts");
        const auto made = tree(src);
        int status = 0;
        const std::string output = run(w.command + " 2>&1", status);
        ASSERT_EQ(status, 0) << output;
        ZipReader r;
        const std::string archive = std::string(w.tool) + ".zip";
        ASSERT_TRUE(r.open(path(archive.c_str())));
        const fs::path out = at((std::string(w.tool) + "-out").c_str());
        r.extractAll(String(out.wstring()));
        EXPECT_TRUE(tree(out) == made);
    }
}

// Archives with more entries than the 16-bit count holds, extracted in one walk, give the same
// tree as unzip.
TEST_F(ZipTest, ManyEntriesExtractLikeUnzip)
{
    const int count = 70000;
    {
        ZipWriter w;
        ASSERT_TRUE(w.open(path("many.zip")));
        for (int i = 0; i < count; ++i) {
            const std::string name = "d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".txt";
            const std::string body = std::to_string(i * 7);
            ASSERT_TRUE(w.addBuffer(body.data(), std::uint32_t(body.size()), String(name), ZipEntryInfo()));
        }
        ASSERT_TRUE(w.close());
    }
    ZipReader r;
    ASSERT_TRUE(r.open(path("many.zip")));
    ASSERT_EQ(r.entryCount(), std::uint32_t(count));
    orvo::ZipEntryRecord rec;
    ASSERT_TRUE(r.goToEntry(count - 1));
    ASSERT_TRUE(r.entryInfo(rec));
    EXPECT_EQ(rec.name, String("d" + std::to_string((count - 1) % 50) + "/f" + std::to_string(count - 1) + ".txt"));
    r.extractAll(path("ours"));
    const auto ours = tree(at("ours"));
    EXPECT_EQ(ours.size(), std::size_t(count + 50));
    EXPECT_EQ(ours.at("d3/f12353.txt"), std::to_string(12353 * 7));

    if (haveTool("unzip")) {
        int status = 0;
        run("unzip -qq " + at("many.zip").string() + " -d " + at("theirs").string() + " 2>&1", status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(tree(at("theirs")) == ours);
    }
}

} // namespace
