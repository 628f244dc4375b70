#include "orvocom/orvocom_ecuinstallhandler.h"

#include "orvo/orvo_filehash.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_tfilestream.h"
#include "orvocom/orvocom_ecudef.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using orvocom::EcuInstallHandler;
using orvocom::InstalledEcu;
namespace fs = std::filesystem;

struct Store
{
    Store()
    {
        char pattern[] = "/tmp/ecustoreXXXXXX";
        if (::mkdtemp(pattern))
            root = pattern;
        fs::create_directories(root + "/src");
        orvocom::setDefinitionsFolder(orvo::FromUtf8(root + "/KIV"));
        handler = std::make_unique<EcuInstallHandler>(orvo::FromUtf8(root + "/ecu_installations.xml"));
    }
    ~Store()
    {
        orvocom::setDefinitionsFolder({});
        fs::remove_all(root);
    }
    /// A definition file of that name and version under src/.
    std::string definitionFile(const std::string& file, const wchar_t* name, const wchar_t* version)
    {
        orvocom::Kiv kiv;
        kiv.setEcuName(name);
        kiv.setEcuVersion(version);
        const std::string path = root + "/src/" + file;
        orvocom::KivArchive ar(orvo::FromUtf8(path), orvocom::KivArchive::Writing, 30);
        kiv.serialize(ar);
        ar.close();
        return path;
    }
    void install(const std::string& path, bool skip = false, EcuInstallHandler::AcceptOverwrite accept = {})
    {
        InstalledEcu record;
        record.originalPath = orvo::FromUtf8(path);
        EcuInstallHandler::Request request;
        request.record = &record;
        request.skipIfInstalled = skip;
        request.acceptOverwrite = std::move(accept);
        handler->install(request);
        last = record;
    }
    std::vector<std::string> kivFolder() const
    {
        std::vector<std::string> names;
        if (fs::exists(root + "/KIV"))
            for (const auto& e : fs::directory_iterator(root + "/KIV"))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string manifest() const
    {
        std::ifstream in(root + "/ecu_installations.xml");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root;
    std::unique_ptr<EcuInstallHandler> handler;
    InstalledEcu last;
};

std::string sha1(const std::string& path)
{
    std::uint8_t d[20];
    orvo::FileHash::sha1(orvo::FromUtf8(path), d);
    return orvo::BytesToHex(d, 20);
}

TEST(EcuInstallHandler, InstallSkipReplaceAndRemove)
{
    Store s;
    const std::string v1 = s.definitionFile("sprint.kiv", L"SPRINT", L"1.4");
    const std::string digest = sha1(v1);
    s.install(v1);
    const std::string stored = "sprint-" + digest + ".ecudef";
    EXPECT_EQ(s.kivFolder(), std::vector<std::string>{stored});
    EXPECT_EQ(s.last.fileName, orvo::FromUtf8(stored));
    EXPECT_EQ(orvocom::readEcuDefAttributes(orvo::FromUtf8(s.root + "/KIV/" + stored)).getName(), L"SPRINT  ");
    EXPECT_EQ(s.last.identity.getString("FileSha1"), orvo::FromUtf8(digest));
    const std::string afterFirst = s.manifest();
    EXPECT_EQ(afterFirst.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);

    // The same file again, skipping or not, changes nothing.
    s.install(v1, true);
    s.install(v1, false);
    EXPECT_EQ(s.manifest(), afterFirst);
    EXPECT_EQ(s.handler->snapshot().count(), 1u);

    // A newer and an older version sit side by side under the same name.
    s.install(s.definitionFile("sprint2.kiv", L"SPRINT", L"2.0"));
    s.install(s.definitionFile("sprint0.kiv", L"SPRINT", L"0.9"));
    orvocom::EcuInstallations all = s.handler->snapshot();
    EXPECT_EQ(all.count(), 3u);
    ASSERT_EQ(all.installations().size(), 1u);
    InstalledEcu found;
    ASSERT_TRUE(s.handler->findInstallation(orvocom::EcuIdentity(L"SPRINT  ", L"2.0  "), &found));
    EXPECT_EQ(found.identity.getVersion(), L"2.0  ");
    EXPECT_TRUE(fs::exists(orvo::ToUtf8(found.fullPath())));

    // Replacing the source's content installs it as new content beside the old file.
    {
        orvocom::Kiv kiv;
        kiv.setEcuName(L"SPRINT");
        kiv.setEcuVersion(L"2.0");
        kiv.headerText = L"changed";
        orvocom::KivArchive ar(orvo::FromUtf8(s.root + "/src/sprint2.kiv"), orvocom::KivArchive::Writing, 30);
        kiv.serialize(ar);
        ar.close();
    }
    s.install(s.root + "/src/sprint2.kiv");
    EXPECT_EQ(s.handler->snapshot().count(), 3u);
    ASSERT_TRUE(s.handler->findInstallation(orvocom::EcuIdentity(L"SPRINT  ", L"2.0  "), &found));
    EXPECT_EQ(found.identity.getString("FileSha1"), orvo::FromUtf8(sha1(s.root + "/src/sprint2.kiv")));

    // Removing leaves the file but not the record; removing again does nothing.
    s.handler->uninstall(found);
    EXPECT_EQ(s.handler->snapshot().count(), 2u);
    EXPECT_TRUE(fs::exists(orvo::ToUtf8(found.fullPath())));
    const std::string afterRemove = s.manifest();
    s.handler->uninstall(found);
    EXPECT_EQ(s.manifest(), afterRemove);

    // A deleted file goes with removeMissingInstallations, and only that one.
    ASSERT_TRUE(s.handler->findInstallation(orvocom::EcuIdentity(L"SPRINT  ", L"0.9  "), &found));
    fs::remove(orvo::ToUtf8(found.fullPath()));
    s.handler->removeMissingInstallations();
    all = s.handler->snapshot();
    EXPECT_EQ(all.count(), 1u);
    EXPECT_NE(all.find(L"SPRINT  ", L"1.4  "), nullptr);
}

TEST(EcuInstallHandler, RefusalsLeaveTheManifestAlone)
{
    Store s;
    const std::string v1 = s.definitionFile("sprint.kiv", L"SPRINT", L"1.4");
    s.install(v1);
    const std::string before = s.manifest();
    const auto files = s.kivFolder();

    InstalledEcu record;
    record.originalPath = orvo::FromUtf8(s.definitionFile("other.kiv", L"OTHER", L"1.0"));
    record.identity = orvocom::EcuIdentity(L"SPRINT  ", L"1.4  ");
    EcuInstallHandler::Request request;
    request.record = &record;
    try {
        s.handler->install(request);
        ADD_FAILURE() << "installed";
    } catch (const orvocom::SetupFailure& e) {
        EXPECT_NE(e.title().find(L"does not match expected identity"), orvo::String::npos);
    }
    EXPECT_THROW(s.install(s.root + "/src/none.kiv"), orvocom::SetupFailure);
    std::ofstream(s.root + "/src/junk.kiv") << "not a definition";
    EXPECT_THROW(s.install(s.root + "/src/junk.kiv"), orvocom::SetupFailure);
    EXPECT_EQ(s.manifest(), before);

    // The destination exists (its content changed under it) and the callback refuses.
    fs::remove(s.root + "/ecu_installations.xml");
    s.handler = std::make_unique<EcuInstallHandler>(orvo::FromUtf8(s.root + "/ecu_installations.xml"));
    bool asked = false;
    s.install(v1, false, [&](const orvo::String&) { return asked = true, false; });
    EXPECT_TRUE(asked);
    EXPECT_EQ(s.kivFolder(), files);
    EXPECT_EQ(s.handler->snapshot().count(), 0u);
}

TEST(EcuInstallHandler, ArchivesAndAbsolutePaths)
{
    Store s;
    const std::string kiv = s.definitionFile("sprint.kiv", L"SPRINT", L"1.4");
    const std::string archive = s.root + "/src/packed.ecudef";
    orvocom::packDefinitionFile(orvo::FromUtf8(kiv), orvo::FromUtf8(archive));
    s.install(archive);
    EXPECT_EQ(s.kivFolder(), std::vector<std::string>{"packed-" + sha1(archive) + ".ecudef"});
    EXPECT_EQ(sha1(s.root + "/KIV/" + s.kivFolder()[0]), sha1(archive)) << "an archive is copied unchanged";

    // The archive's own digest names the stored file only when it is a digest.
    {
        Store v;
        const std::string evil = v.root + "/src/evil.ecudef";
        orvocom::EcuIdentity id(L"EVIL", L"1.0");
        id.setString("FileSha1", L"/../../../tmp/escaped");
        orvo::TFileStream source(orvo::FromUtf8(kiv), orvo::TFileStream::ModeRead);
        orvocom::packEcuDefinition(orvo::FromUtf8(evil), id, source);
        v.install(evil);
        ASSERT_EQ(v.kivFolder().size(), 1u);
        EXPECT_EQ(v.kivFolder()[0], "evil-" + sha1(evil) + ".ecudef");
    }

    // A stem that already holds the digest keeps it.
    const std::string named = s.root + "/src/x-" + sha1(kiv) + ".kiv";
    fs::copy_file(kiv, named);
    Store t;
    t.install(named);
    EXPECT_EQ(t.kivFolder(), std::vector<std::string>{"x-" + sha1(kiv) + ".ecudef"});

    Store u;
    u.handler->setInstallWithAbsolutePaths(true);
    const std::string plain = u.definitionFile("abs.kiv", L"ABS", L"1.0");
    u.install(plain);
    EXPECT_TRUE(u.kivFolder().empty());
    EXPECT_EQ(u.last.fileName, orvo::FromUtf8(plain));
    EXPECT_EQ(u.last.fullPath(), orvo::FromUtf8(plain));
}

TEST(EcuInstallations, ManifestReadingRules)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::size_t count;
    } cases[] = {
        {"plain original path",
         R"(<installations revision="000102030405060708090A0B0C0D0E0F"><ecu name="A" version="1" filename="a.ecudef" origpath="/old/a.kiv" check_updates="0"/></installations>)",
         1},
        {"later duplicate wins",
         R"(<installations><ecu name="A" version="1" filename="a.ecudef"/><ecu name="A" version="1" filename="b.ecudef"/></installations>)",
         1},
        {"blank-padded name", R"(<installations><ecu name=" B " version="2" filename="b.ecudef"/></installations>)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::EcuInstallations all;
        ASSERT_TRUE(all.fromXml(c.xml));
        EXPECT_EQ(all.count(), c.count);
    }
    orvocom::EcuInstallations all;
    all.fromXml(cases[0].xml);
    const InstalledEcu* a = all.find(L"A", L"1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->originalPath, L"/old/a.kiv");
    EXPECT_EQ(a->identity.getString("OriginalPath"), L"/old/a.kiv");
    EXPECT_EQ(a->identity.getName(), L"A");
    EXPECT_FALSE(a->checkForUpdates);
    EXPECT_EQ(all.revision().toPackedString(), "000102030405060708090A0B0C0D0E0F");
    all.fromXml(cases[1].xml);
    EXPECT_EQ(all.find(L"A", L"1")->fileName, L"b.ecudef");
    all.fromXml(cases[2].xml);
    EXPECT_NE(all.find(L"B", L"2"), nullptr) << "found through the alias";
    // A stored file name may not climb out of the definitions folder.
    ASSERT_TRUE(all.fromXml(R"(<installations><ecu name="A" version="1" filename="../../etc/x"/><ecu name="A" version="2" filename="sub/x"/><ecu name="A" version="3" filename="/abs/../../x"/><ecu name="A" version="4" filename="/abs/ok.kiv"/></installations>)"));
    EXPECT_EQ(all.count(), 1u);
    EXPECT_NE(all.find(L"A", L"4"), nullptr);
    all.fromXml(cases[2].xml);
    EXPECT_FALSE(all.fromXml("<other/>"));
    EXPECT_EQ(all.count(), 1u) << "kept";
    EXPECT_THROW(all.fromXml("<installations revision=\"12\"/>"), orvo::Exception);

    InstalledEcu digestOnly;
    digestOnly.identity.setString("Name", L"C");
    digestOnly.identity.setString("FileSha1", L"abc");
    EXPECT_EQ(digestOnly.versionKey(), L"abc");

    // Write and read back.
    orvocom::EcuInstallations written;
    EXPECT_TRUE(written.addOrUpdate(digestOnly));
    EXPECT_FALSE(written.addOrUpdate(digestOnly));
    orvocom::EcuInstallations read;
    ASSERT_TRUE(read.fromXml(written.toXml()));
    EXPECT_EQ(read.revision(), written.revision());
    EXPECT_NE(read.find(L"C", L"abc"), nullptr);
}

TEST(EcuInstallHandler, CorruptManifestIsMovedAside)
{
    Store s;
    for (const char* junk : {"<<< not xml", "also <not"}) {
        SCOPED_TRACE(junk);
        std::ofstream(s.root + "/ecu_installations.xml") << junk;
        try {
            s.handler->snapshot();
            ADD_FAILURE() << "accepted";
        } catch (const orvocom::SetupFailure& e) {
            EXPECT_EQ(e.title(), L"Corrupted ECU Installation Manifest");
            EXPECT_NE(e.details().find(orvo::FromUtf8(s.root + "/ecu_installations.xml.corrupted")), orvo::String::npos);
        }
        std::ifstream moved(s.root + "/ecu_installations.xml.corrupted");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(moved), std::istreambuf_iterator<char>()), junk);
    }
    EXPECT_EQ(s.handler->snapshot().count(), 0u);
    EXPECT_TRUE(fs::exists(s.root + "/ecu_installations.xml")) << "a missing manifest is created";
}

TEST(EcuInstallHandler, KilledInstallerLeavesAConsistentManifest)
{
    Store s;
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i)
        sources.push_back(s.definitionFile("d" + std::to_string(i) + ".kiv", L"KILL", (L"1." + std::to_wstring(i)).c_str()));
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipefd[0]);
        EcuInstallHandler h(orvo::FromUtf8(s.root + "/ecu_installations.xml"));
        for (int round = 0;; ++round) {
            for (const std::string& src : sources) {
                InstalledEcu record;
                record.originalPath = orvo::FromUtf8(src);
                EcuInstallHandler::Request request;
                request.record = &record;
                h.install(request);
                if (round % 2)
                    h.uninstall(record);
                const char tick = 1;
                if (::write(pipefd[1], &tick, 1) != 1)
                    ::_exit(0);
            }
        }
    }
    ::close(pipefd[1]);
    char ticks[15];
    std::size_t got = 0;
    while (got < sizeof ticks) {
        const ssize_t n = ::read(pipefd[0], ticks + got, sizeof ticks - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipefd[0]);
    ASSERT_EQ(got, sizeof ticks);

    // Whatever moment the kill hit, the manifest is whole and names only files that exist.
    orvocom::EcuInstallations all;
    std::ifstream in(s.root + "/ecu_installations.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(all.fromXml(text)) << text;
    for (const auto& [name, versions] : all.installations())
        for (const auto& [key, record] : versions)
            EXPECT_TRUE(fs::exists(orvo::ToUtf8(record.fullPath()))) << orvo::ToUtf8(record.fullPath());
    for (const auto& name : s.kivFolder())
        if (name.find(".part") == std::string::npos)
            EXPECT_NO_THROW(orvocom::readEcuDefAttributes(orvo::FromUtf8(s.root + "/KIV/" + name))) << name;
}

} // namespace
