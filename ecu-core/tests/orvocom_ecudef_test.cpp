#include "orvocom/orvocom_ecudef.h"

#include "orvo/orvo_aescbc.h"
#include "orvo/orvo_archive.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDef;
using orvocom::EcuDefEntry;
using orvocom::EcuIdentity;
using Bytes = std::vector<std::uint8_t>;

Bytes unhex(const std::string& text)
{
    return orvo::FromHex(text);
}

std::string hex(const Bytes& b)
{
    return orvo::BytesToHex(b.data(), b.size());
}

struct Scratch
{
    Scratch()
    {
        char pattern[] = "/tmp/ecudefXXXXXX";
        if (::mkdtemp(pattern))
            path = pattern;
    }
    ~Scratch() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

Bytes pattern(std::size_t n, unsigned seed = 1)
{
    Bytes b(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = std::uint8_t(x >> 16);
    }
    return b;
}

EcuIdentity identity()
{
    return EcuIdentity(L"SPRINT", L"1.4");
}

/// An archive in memory with one entry of the given options.
struct Packed
{
    orvo::TStdStringStream stream;
    EcuDefEntry entry;
};

void pack(Packed& p, std::int32_t version, const EcuDefEntry& options, const Bytes& payload, const std::string& password)
{
    EcuDef writer(p.stream, identity(), version);
    p.entry = options;
    orvo::TConstMemRefStream source(payload.data(), std::uint32_t(payload.size()));
    writer.addEntry(p.entry, source, password);
}

Bytes bytesOf(const orvo::TStdStringStream& s)
{
    return Bytes(s.str().begin(), s.str().end());
}

TEST(AesCbc, PublishedVectorsAlsoAcrossCalls)
{
    // FIPS-197 appendix C: one block, so CBC with a zero vector is the bare cipher.
    const std::uint8_t zero[16] = {};
    struct Case
    {
        const char* name;
        const char* key;
        int size;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"AES-128", "000102030405060708090a0b0c0d0e0f", orvo::AesCbc::Key128, "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", orvo::AesCbc::Key256,
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes key = unhex(c.key), data = unhex(c.plain);
        orvo::AesCbc aes;
        aes.setKey(key.data(), zero, c.size);
        aes.encrypt(data.data(), data.data(), data.size());
        EXPECT_EQ(hex(data), c.cipher);
        orvo::AesCbc back;
        back.setKey(key.data(), zero, c.size);
        back.prepareDecryption();
        back.decrypt(data.data(), data.data(), data.size());
        EXPECT_EQ(hex(data), c.plain);
    }

    // SP 800-38A F.2.5: CBC-AES256, fed one block per call and all at once.
    const Bytes key = unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = unhex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                              "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string expected = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                 "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
    Bytes split = plain, whole = plain;
    orvo::AesCbc a, b;
    a.setKey(key.data(), iv.data(), orvo::AesCbc::Key256);
    b.setKey(key.data(), iv.data(), orvo::AesCbc::Key256);
    for (std::size_t at = 0; at < split.size(); at += 16)
        a.encrypt(split.data() + at, split.data() + at, 16);
    b.encrypt(whole.data(), whole.data(), whole.size());
    EXPECT_EQ(hex(split), expected);
    EXPECT_EQ(hex(whole), expected);

    // Lengths round up to whole blocks; decryption needs its own schedule.
    Bytes two(32, 0x11);
    orvo::AesCbc c;
    c.setKey(key.data(), iv.data(), orvo::AesCbc::Key256);
    c.encrypt(two.data(), two.data(), 17);
    EXPECT_NE(two[31], 0x11) << "the second block is processed too";
    orvo::AesCbc d;
    d.setKey(key.data(), iv.data(), orvo::AesCbc::Key256);
    EXPECT_THROW(d.decrypt(two.data(), two.data(), 32), orvo::Exception);
    orvo::AesCbc untouched;
    untouched.setKey(key.data(), iv.data(), 7);
    EXPECT_EQ(untouched.rounds(), 0);
}

TEST(AesCbc, AgreesWithTheOpensslTool)
{
    Scratch dir;
    const Bytes key = pattern(32, 3), iv = pattern(16, 4), plain = pattern(4096, 5);
    writeFile(dir.file("plain"), plain);
    const std::string out = run("openssl enc -aes-256-cbc -nopad -K " + hex(key) + " -iv " + hex(iv) + " -in " +
                                dir.file("plain") + " -out " + dir.file("cipher") + " 2>&1");
    ASSERT_TRUE(out.empty()) << out;
    Bytes ours = plain;
    orvo::AesCbc aes;
    aes.setKey(key.data(), iv.data(), orvo::AesCbc::Key256);
    aes.encrypt(ours.data(), ours.data(), ours.size());
    EXPECT_EQ(ours, readFile(dir.file("cipher")));

    Bytes r1(64), r2(64);
    orvo::fillRandomBytes(r1);
    orvo::fillRandomBytes(r2);
    EXPECT_NE(r1, r2);
}

TEST(EcuDef, EveryOptionRoundTrips)
{
    const std::vector<Bytes> payloads = {Bytes(), pattern(17), pattern(70000)};
    for (std::int32_t version : {2, 3})
        for (std::uint16_t compression : {0, 1})
            for (std::uint16_t encryption : {0, 1})
                for (std::uint16_t hmac : {0, 1})
                    for (std::uint16_t passwordHash : {0, 1, 2})
                        for (std::uint16_t contentHash : {0, 1, 2})
                            for (const Bytes& payload : payloads) {
                                if (encryption && !hmac)
                                    continue;
                                if ((!encryption && passwordHash) || (version == 2 && contentHash))
                                    continue;
                                SCOPED_TRACE(::testing::Message()
                                             << "v" << version << " c" << compression << " e" << encryption << " h"
                                             << hmac << " p" << passwordHash << " d" << contentHash << " n"
                                             << payload.size());
                                EcuDefEntry o;
                                o.type = orvocom::EcuDefEntryFirmware;
                                o.compression = compression;
                                o.encryption = encryption;
                                o.hmac = hmac;
                                o.passwordHash = passwordHash;
                                o.contentHash = contentHash;
                                o.attributes = R"({"k":1})";
                                Packed p;
                                pack(p, version, o, payload, "pw");
                                EcuDef reader(p.stream, true);
                                ASSERT_EQ(reader.entryCount(), 1u);
                                const EcuDefEntry& e = reader.entryAt(0);
                                EXPECT_EQ(e.type, orvocom::EcuDefEntryFirmware);
                                EXPECT_EQ(e.salt.size(), 16u);
                                EXPECT_EQ(e.iv.size(), encryption ? 16u : 0u);
                                EXPECT_EQ(e.hmacTag, p.entry.hmacTag);
                                EXPECT_EQ(e.contentDigest.size(), version == 3 ? std::size_t(orvocom::ecudefhash::digestSize(contentHash)) : 0u);
                                EXPECT_EQ(e.attributes, o.attributes);
                                EXPECT_EQ(reader.attributes().getName(), L"SPRINT");
                                orvo::TStdStringStream out;
                                EXPECT_TRUE(reader.extractEntry(0, out, "pw"));
                                EXPECT_EQ(out.str(), std::string(payload.begin(), payload.end()));
                                if (encryption && compression == 0)
                                    EXPECT_EQ(e.dataLength, 16 + (payload.size() + 15) / 16 * 16 + 32);
                            }
}

TEST(EcuDef, SeveralEntriesFollowEachOther)
{
    orvo::TStdStringStream stream;
    {
        EcuDef writer(stream, identity(), 2);
        for (int i = 0; i < 3; ++i) {
            EcuDefEntry e;
            e.type = std::uint16_t(2 + i);
            e.hmac = 1;
            const Bytes payload = pattern(std::size_t(100 * i + 8), unsigned(i));
            orvo::TConstMemRefStream source(payload.data(), std::uint32_t(payload.size()));
            writer.addEntry(e, source, "key");
        }
    }
    EcuDef reader(stream, true);
    ASSERT_EQ(reader.entryCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EcuDefEntry& e = reader.entryAt(i);
        EXPECT_EQ(e.index, i);
        if (i)
            EXPECT_EQ(e.headerOffset, reader.entryAt(i - 1).dataOffset + reader.entryAt(i - 1).dataLength);
        orvo::TStdStringStream out;
        ASSERT_TRUE(reader.extractEntry(i, out, "key"));
        const Bytes want = pattern(100 * i + 8, unsigned(i));
        EXPECT_EQ(out.str(), std::string(want.begin(), want.end()));
        EXPECT_FALSE(reader.verifyEntry(i, "Key"));
    }
    EXPECT_THROW(reader.entryAt(3), orvo::Exception);
}

TEST(EcuDef, TamperingAnywhereIsOneErrorAndNoPlaintext)
{
    EcuDefEntry o;
    o.type = orvocom::EcuDefEntryDefinition;
    o.encryption = 1;
    o.hmac = 1;
    o.passwordHash = 1;
    o.contentHash = 1;
    const Bytes payload = pattern(5000);
    Packed p;
    pack(p, 3, o, payload, "secret");
    const Bytes good = bytesOf(p.stream);
    const EcuDefEntry& e = p.entry;
    // Where each field lies: the fixed part of a version 3 entry header is 4 + 6 * 2 bytes.
    const std::size_t header = e.headerOffset, name = header + 16;
    const std::size_t salt = name + 2 + e.name.size() + 2;
    const std::size_t iv = salt + e.salt.size() + 2;
    const std::size_t digest = iv + e.iv.size() + 2;
    struct Case
    {
        const char* name;
        std::size_t at;
        bool verifies; ///< the tag still matches: the error must come from the content checks
    } cases[] = {
        {"salt", salt + 3, true},
        {"vector", iv + 5, true},
        {"digest", digest + 1, true},
        {"ciphertext", e.dataOffset + 40, false},
        {"length block", e.dataOffset + 2, false},
        {"tag", e.dataOffset + e.dataLength - 1, false},
    };
    for (const auto& c : cases) {
        for (int bit : {0, 7}) {
            SCOPED_TRACE(::testing::Message() << c.name << " bit " << bit);
            Bytes bad = good;
            bad[c.at] ^= std::uint8_t(1u << bit);
            orvo::TStdStringStream s(std::string(bad.begin(), bad.end()));
            EcuDef reader(s, true);
            orvo::TStdStringStream out;
            if (c.verifies) {
                try {
                    reader.extractEntry(0, out, "secret");
                    ADD_FAILURE() << "no error";
                } catch (const orvo::ArchiveException& x) {
                    EXPECT_EQ(x.message(), L"The ECU definition file is corrupt.");
                }
            } else {
                EXPECT_FALSE(reader.extractEntry(0, out, "secret"));
            }
            EXPECT_TRUE(out.str().empty());
        }
    }
    {
        SCOPED_TRACE("wrong password");
        orvo::TStdStringStream s(std::string(good.begin(), good.end()));
        EcuDef reader(s, true);
        orvo::TStdStringStream out;
        EXPECT_FALSE(reader.extractEntry(0, out, "secreT"));
        EXPECT_TRUE(out.str().empty());
    }
    for (std::size_t cut : {good.size() - 1, std::size_t(e.dataOffset + 10), std::size_t(salt)}) {
        SCOPED_TRACE(::testing::Message() << "cut at " << cut);
        orvo::TStdStringStream s(std::string(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        EXPECT_THROW(EcuDef(s, true), orvo::Exception);
    }
}

TEST(EcuDef, VersionOneIsOneXzEntryTheToolReads)
{
    Scratch dir;
    const Bytes content = pattern(30000);
    writeFile(dir.file("d.kivsrc"), content);
    {
        orvo::TFileStream source(orvo::FromUtf8(dir.file("d.kivsrc")), orvo::TFileStream::ModeRead);
        orvocom::packEcuDefinition(orvo::FromUtf8(dir.file("d.ecudef")), identity(), source);
    }
    const Bytes archive = readFile(dir.file("d.ecudef"));
    ASSERT_GT(archive.size(), 12u);
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 8), "EcuArc01");
    const std::uint32_t n = archive[8] | archive[9] << 8 | archive[10] << 16 | std::uint32_t(archive[11]) << 24;
    writeFile(dir.file("payload.xz"), Bytes(archive.begin() + 12 + n, archive.end()));
    EXPECT_EQ(run("xz -dc " + dir.file("payload.xz")), std::string(content.begin(), content.end()));

    EXPECT_EQ(orvocom::readEcuDefAttributes(orvo::FromUtf8(dir.file("d.ecudef"))).getName(), L"SPRINT");
    orvo::TFileStream in(orvo::FromUtf8(dir.file("d.ecudef")), orvo::TFileStream::ModeRead);
    EcuDef reader(in, true);
    ASSERT_EQ(reader.entryCount(), 1u);
    EXPECT_EQ(reader.entryAt(0).type, orvocom::EcuDefEntryDefinition);
    EXPECT_EQ(reader.extractEntryBytes(0, ""), content);
    EXPECT_FALSE(std::filesystem::exists(dir.file("d.ecudef.part")));

    // An empty source still gives one entry: an xz stream of nothing.
    orvo::TStdStringStream empty, packed;
    {
        EcuDef writer(packed, identity());
        EcuDefEntry e;
        e.type = orvocom::EcuDefEntryDefinition;
        writer.addEntry(e, empty, "");
        EcuDefEntry second = e;
        EXPECT_THROW(writer.addEntry(second, empty, ""), orvo::Exception);
        EXPECT_EQ(writer.entryCount(), 1u);
    }
    EcuDef back(packed, true);
    EXPECT_TRUE(back.extractEntryBytes(0, "").empty());
    EXPECT_TRUE(orvocom::isEcuDefFile(L"/x/A.EcuDef"));
    EXPECT_TRUE(orvocom::isEcuDefFile(L"a.roraririv"));
    EXPECT_FALSE(orvocom::isEcuDefFile(L"a.kiv"));
}

TEST(EcuDef, EncryptedEntryMatchesTheOpensslTool)
{
    Scratch dir;
    EcuDefEntry o;
    o.type = orvocom::EcuDefEntryDefinition;
    o.compression = 0;
    o.encryption = 1;
    o.hmac = 1;
    o.passwordHash = 1;
    const Bytes payload = pattern(100);
    Packed p;
    pack(p, 2, o, payload, "pass");
    const Bytes all = bytesOf(p.stream);
    const Bytes stored(all.begin() + p.entry.dataOffset, all.begin() + p.entry.dataOffset + p.entry.dataLength - 32);
    writeFile(dir.file("stored"), stored);
    Bytes material = p.entry.salt;
    material.insert(material.end(), {'p', 'a', 's', 's'});
    writeFile(dir.file("material"), material);
    std::string key = run("openssl dgst -sha256 -r " + dir.file("material"));
    key = key.substr(0, 64);
    run("openssl enc -d -aes-256-cbc -nopad -K " + key + " -iv " + hex(p.entry.iv) + " -in " + dir.file("stored") +
        " -out " + dir.file("plain"));
    const Bytes plain = readFile(dir.file("plain"));
    ASSERT_EQ(plain.size(), 16u + 112u);
    EXPECT_EQ(plain[0], 100);
    EXPECT_EQ(Bytes(plain.begin() + 16, plain.begin() + 116), payload);
    std::string mac = run("openssl dgst -sha256 -hmac pass -r " + dir.file("stored"));
    EXPECT_EQ(mac.substr(0, 64), hex(p.entry.hmacTag));
}

TEST(EcuDef, MalformedHeadersAndRefusedOptions)
{
    auto header = [](const std::string& magic, std::uint32_t n, const std::string& text) {
        std::string s = magic;
        for (int i = 0; i < 4; ++i)
            s.push_back(char(n >> (8 * i)));
        return s + text;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message; ///< null: opens
    } cases[] = {
        {"unknown magic", header("ECUdef04", 2, "{}"), "ECU defintition file: unrecognised version"},
        {"attribute length past the end", header("EcuArc01", 500, "{}"), "Invalid ECU definition file"},
        {"short magic", "EcuA", "Failed to read from stream"},
        {"not JSON", header("EcuArc01", 3, "abc"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::TStdStringStream s(c.bytes);
        try {
            EcuDef reader(s, true);
            EXPECT_EQ(c.message, nullptr);
            EXPECT_EQ(reader.attributes().size(), 0u);
        } catch (const orvo::Exception& x) {
            ASSERT_NE(c.message, nullptr) << x.what();
            EXPECT_EQ(x.message(), orvo::String(c.message));
        }
    }

    struct Refusal
    {
        const char* name;
        std::uint16_t compression, encryption, hmac, passwordHash;
        std::string password;
        const char* message;
    } refusals[] = {
        {"empty password", 1, 1, 1, 1, "", "Invalid password"},
        {"cipher", 1, 2, 1, 1, "p", "Encryption algorithm not supported"},
        {"password hash", 1, 1, 1, 9, "p", "Invalid password hash algorithm"},
        {"no tag", 1, 1, 0, 1, "p", "HMAC algorithm not specified"},
        {"compression", 4, 0, 0, 0, "", "Compression method not supported"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        orvo::TStdStringStream s, source("abc");
        EcuDef writer(s, identity(), 2);
        EcuDefEntry e;
        e.type = 2;
        e.compression = r.compression;
        e.encryption = r.encryption;
        e.hmac = r.hmac;
        e.passwordHash = r.passwordHash;
        try {
            writer.addEntry(e, source, r.password);
            ADD_FAILURE() << "accepted";
        } catch (const orvo::Exception& x) {
            EXPECT_EQ(x.message(), orvo::String(r.message));
        }
        EXPECT_EQ(s.size(), 0u) << "nothing written";
    }
    orvo::TStdStringStream notEmpty("x");
    EXPECT_THROW(EcuDef(notEmpty, identity()), orvo::Exception);
}

} // namespace

namespace {

TEST(EcuDef, EntryNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"", true},          {"def.kiv", true},   {"sub/def.kiv", true}, {"../def.kiv", false},
        {"a/../../b", false}, {"/etc/passwd", false}, {"\\\\host\\x", false}, {"C:evil", false},
        {"a//b", false},     {"a/./b", false},    {"a\\..\\b", false},  {"a/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EcuDef::isSafeEntryName(c.name), c.safe);
    }
    // A stored name that climbs out is refused when the entries are read.
    orvo::TStdStringStream s;
    {
        EcuDef writer(s, identity(), 2);
        EcuDefEntry e;
        e.type = 2;
        e.name = "aa/bb";
        orvo::TStdStringStream source("x");
        writer.addEntry(e, source, "");
        EcuDefEntry bad;
        bad.type = 2;
        bad.name = "../x";
        orvo::TStdStringStream again("y");
        EXPECT_THROW(writer.addEntry(bad, again, ""), orvo::Exception);
    }
    std::string bytes = s.str();
    const auto at = bytes.find("aa/bb");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 5, "../bb");
    orvo::TStdStringStream patched(bytes);
    EXPECT_THROW(EcuDef(patched, true), orvo::ArchiveException);
}

} // namespace
