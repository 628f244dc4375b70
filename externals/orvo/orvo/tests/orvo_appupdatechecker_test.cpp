#include "orvo/orvo_appupdatechecker.h"

#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "httptestserver.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_installersignature.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/winhttp.h"
#include "orvo_test_eventloop.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::AppUpdateChecker;
using orvo::AppUpdateInfo;
using orvo::AppUpdateItem;
using orvo::AppUpdateProgressShared;
using orvo::String;
using orvo::test::HttpTestConnection;
using orvo::test::HttpTestRequest;
using orvo::test::HttpTestServer;
using orvo::test::ScratchFolder;
using orvo::test::TestPki;

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return orvo::BytesToHex(digest, sizeof digest);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(UpdateManifest, ReadsTheItemFromTheUpdateElement)
{
    struct Case
    {
        const char* name;
        const char* xml;
        AppUpdateItem expected;
    } cases[] = {
        {"full",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><update><name> Tool </name><version>4.5.0.1</version>"
         "<installer>https://updates.test/setup.exe</installer><sha256>AB12</sha256>"
         "<whats_new><p>Faster <b>maps</b> &amp; more</p></whats_new></update>",
         {L"keep", L"", L"Tool", L"4.5.0.1", L"https://updates.test/setup.exe", L"AB12", L"", L"<p>Faster <b>maps</b> &amp; more</p>"}},
        {"under a root", "<feed><update><version>2</version><whats_new><![CDATA[<i>x</i>]]></whats_new></update></feed>",
         {L"keep", L"", L"", L"2", L"", L"", L"", L"<i>x</i>"}},
        {"no update element", "<other><version>9</version></other>", {L"keep", L"", L"", L"", L"", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppUpdateItem item;
        item.url = L"keep";
        orvo::ReadUpdateManifest(String::FromUTF8(c.xml), item);
        EXPECT_EQ(c.expected.url, item.url);
        EXPECT_EQ(c.expected.name, item.name);
        EXPECT_EQ(c.expected.version, item.version);
        EXPECT_EQ(c.expected.installer, item.installer);
        EXPECT_EQ(c.expected.sha256, item.sha256);
        EXPECT_EQ(c.expected.whats_new, item.whats_new);
    }
    AppUpdateItem item;
    EXPECT_THROW(orvo::ReadUpdateManifest(L"<update><name>unclosed</update>", item), orvo::Exception);
    EXPECT_THROW(orvo::ReadUpdateManifest(L"not xml at all", item), orvo::Exception);
}

TEST(UpdateManifest, ComparesVersionsNumberByNumber)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int order;
    } cases[] = {
        {L"4.5", L"4.5.0.0", 0},   {L"4.5", L"4.5.0.1", -1},   {L"10.0", L"9.9.9.9", 1},
        {L"4.6.x.9", L"4.6", 0},   {L"", L"0.0.0.0", 0},       {L"99999999999", L"2147483647", 0},
        {L"4.5.1.0.7", L"4.5.1", 0}, {L"-1", L"0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(String(c.a) + L" vs " + c.b));
        EXPECT_EQ(c.order, orvo::CompareVersionTexts(c.a, c.b));
    }
    AppUpdateItem item;
    item.version = L"4.0.1";
    EXPECT_TRUE(orvo::IsNewerVersion(item, L"4.0.0.9"));
    EXPECT_FALSE(orvo::IsNewerVersion(item, L"4.0.1.0"));
    EXPECT_EQ(3, orvo::ProgramVersionText().Freq(L'.'));
}

TEST(UpdateVersions, TheApplicationsVersionTextIsWhatTheDefaultComparesWith)
{
    String& running = orvo::AppVersionText();
    const String saved = running;
    EXPECT_EQ(orvo::ProgramVersionText(), saved);
    running = L"4.5.0.1";
    AppUpdateItem item;
    item.version = L"4.5";
    EXPECT_FALSE(orvo::IsNewerVersion(item));
    item.version = L"4.5.0.2";
    EXPECT_TRUE(orvo::IsNewerVersion(item));
    running = saved;
}


TEST(InstallerSignature, TellsWhyAnInstallerIsRefused)
{
    const TestPki& pki = TestPki::instance();
    orvo::SetInstallerTrustedCertificates(pki.caPem());
    ScratchFolder s("orvo-update-");
    TestPki::write(s.file("plain"), std::string(5000, 'i'));
    pki.signFile(s.file("plain"), s.file("signed"));
    pki.signFile(s.file("plain"), s.file("rogue"), "roguesigner");
    std::string bytes = TestPki::read(s.file("signed"));
    bytes[10] ^= 1;
    TestPki::write(s.file("changed"), bytes);
    TestPki::write(s.file("junk"), std::string(100, 'j') + std::string("\x08\0\0\0", 4) + "ORVOSIG1");

    struct Case
    {
        const char* file;
        bool trusted;
        const wchar_t* reason;
    } cases[] = {
        {"signed", true, L""},
        {"plain", false, L"The installer is not signed."},
        {"rogue", false, L"The installer signature is present but not trusted."},
        {"changed", false, L"The installer does not match its signature."},
        {"junk", false, L"Trust verification on the installer file failed with error code 8009310B."},
        {"missing", false, L"Trust verification on the installer file failed with error code 80092003."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        String reason;
        EXPECT_EQ(c.trusted, orvo::VerifyInstallerSignature(String(s.file(c.file)), reason));
        EXPECT_EQ(c.reason, reason);
    }
    orvo::SetInstallerTrustedCertificates("");
    String reason;
    EXPECT_FALSE(orvo::VerifyInstallerSignature(String(s.file("signed")), reason));
    EXPECT_EQ(L"The installer signature is present but not trusted.", reason);
}

// An update server on 127.0.0.1: routes answer by request target.
class UpdateChecks : public orvo::test::EventLoopTest
{
protected:
    using Route = std::function<void(HttpTestConnection&)>;

    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        orvo::platform::WinHttp::instance().setTrustedRoots(TestPki::instance().caPem());
    }
    void SetUp() override
    {
        orvo::SetInstallerTrustedCertificates(TestPki::instance().caPem());
        TestPki::write(scratch.file("content"), std::string(150000, 'x') + "installer");
        TestPki::instance().signFile(scratch.file("content"), scratch.file("signed"));
        signedInstaller = TestPki::read(scratch.file("signed"));
    }

    void route(const std::string& target, Route r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        routes[target] = std::move(r);
    }
    void serveFile(const std::string& target, const std::string& bytes)
    {
        route(target, [bytes](HttpTestConnection& c) { c.respond(200, bytes); });
    }

    AppUpdateInfo check(AppUpdateChecker& checker, const std::string& target, bool manual = true)
    {
        std::vector<AppUpdateInfo> got;
        auto c = checker.updateChecked().connect([&](const AppUpdateInfo& info) { got.push_back(info); });
        checker.checkForUpdates(String(server.url(target)), manual);
        EXPECT_TRUE(runLoopUntil([&] { return !got.empty(); }));
        drainEvents();
        checker.updateChecked().disconnect(c);
        EXPECT_EQ(1u, got.size());
        return got.empty() ? AppUpdateInfo() : got.front();
    }

    struct Download
    {
        std::shared_ptr<AppUpdateProgressShared> record;
        std::vector<String> statuses;
        std::vector<AppUpdateItem> finished;
        std::vector<AppUpdateItem> downloaded;
    };
    Download download(AppUpdateChecker& checker, const AppUpdateItem& item)
    {
        Download d;
        auto c = checker.updateDownloaded().connect([&](const AppUpdateItem& i) { d.downloaded.push_back(i); });
        d.record = checker.downloadAndCheckUpdate(item);
        d.record->statusText.connect([&](const String& s) { d.statuses.push_back(s); });
        d.record->finished.connect([&](const AppUpdateItem& i) { d.finished.push_back(i); });
        EXPECT_TRUE(runLoopUntil([&] { return !d.finished.empty(); }));
        drainEvents();
        checker.updateDownloaded().disconnect(c);
        EXPECT_EQ(1u, d.finished.size());
        return d;
    }
    AppUpdateItem item(const std::string& installerTarget, const std::string& sha256) const
    {
        AppUpdateItem i;
        i.name = L"Tool";
        i.version = L"4.5.0.1";
        i.installer = String(server.url(installerTarget));
        i.sha256 = String(sha256);
        i.file_path = String(scratch.file("Setup Tool 4.5.0.1 Update.exe"));
        return i;
    }

    ScratchFolder scratch{"orvo-update-"};
    std::string signedInstaller;
    std::mutex mutex;
    std::map<std::string, Route> routes;
    HttpTestServer server{[this](const HttpTestRequest& r, HttpTestConnection& c) {
        Route handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (auto it = routes.find(r.target); it != routes.end())
                handler = it->second;
        }
        if (handler)
            handler(c);
        else
            c.respond(404, "no such file");
    }};
};

TEST_F(UpdateChecks, ReportsTheManifestOrWhyItCouldNotBeRead)
{
    serveFile("/check/tesk.xml", "<update><name>Tool</name><version>4.5.0.1</version></update>");
    serveFile("/bad.xml", "<update><version>");
    route("/hang.xml", [](HttpTestConnection& c) { c.waitForRelease(); });
    AppUpdateChecker checker;

    const AppUpdateInfo good = check(checker, "/check/tesk.xml", false);
    ASSERT_EQ(1u, good.items.size());
    EXPECT_FALSE(good.userInitiated);
    EXPECT_EQ(String(server.url("/check/tesk.xml")), good.items[0].url);
    EXPECT_EQ(L"", good.items[0].error);
    EXPECT_EQ(L"4.5.0.1", good.items[0].version);

    const AppUpdateInfo missing = check(checker, "/nothing.xml");
    EXPECT_TRUE(missing.userInitiated);
    EXPECT_EQ(L"Request error: HTTP Status 404", missing.items.at(0).error);
    EXPECT_FALSE(check(checker, "/bad.xml").items.at(0).error.empty());

    // A second check while one runs is ignored: one request, one report.
    std::vector<AppUpdateInfo> got;
    checker.updateChecked().connect([&](const AppUpdateInfo& info) { got.push_back(info); });
    const std::size_t before = server.requestCount();
    checker.checkForUpdates(String(server.url("/hang.xml")), true);
    checker.checkForUpdates(String(server.url("/check/tesk.xml")), true);
    EXPECT_TRUE(checker.isChecking());
    ASSERT_TRUE(runLoopUntil([&] { return server.requestCount() == before + 1; }));
    server.release();
    ASSERT_TRUE(runLoopUntil([&] { return !got.empty(); }));
    drainEvents();
    EXPECT_EQ(1u, got.size());
    EXPECT_EQ(before + 1, server.requestCount());

    // An address that is not one throws and leaves the checker free for the next check.
    EXPECT_THROW(checker.checkForUpdates(L"ftp://nowhere/x", true), orvo::WinApiException);
    EXPECT_FALSE(checker.isChecking());
}

TEST_F(UpdateChecks, TrustsOnlyTheInstallerTheManifestNames)
{
    std::string changed = signedInstaller;
    changed[100] ^= 1; // still signed, but over other bytes
    TestPki::write(scratch.file("unsigned"), "an installer nobody signed");
    const std::string unsignedInstaller = TestPki::read(scratch.file("unsigned"));
    serveFile("/setup.exe", signedInstaller);
    serveFile("/changed.exe", changed);
    serveFile("/unsigned.exe", unsignedInstaller);
    route("/cut.exe", [&](HttpTestConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(signedInstaller.size()) + "\r\n\r\n" +
                signedInstaller.substr(0, 9000));
    });

    struct Case
    {
        const char* name;
        const char* target;
        std::string sha256;
        const wchar_t* status;
        const wchar_t* error;
        bool fileKept;
    } cases[] = {
        {"good, digest in capitals", "/setup.exe", upper(sha256Hex(signedInstaller)), L"Download completed", L"", true},
        {"wrong digest", "/setup.exe", sha256Hex("something else"), L"Installer could not be verified",
         L"The downloaded installer does not match the SHA-256 digest of the update.", false},
        {"bad signature", "/changed.exe", sha256Hex(changed), L"Installer could not be verified",
         L"The installer does not match its signature.", false},
        {"unsigned", "/unsigned.exe", sha256Hex(unsignedInstaller), L"Installer could not be verified",
         L"The installer is not signed.", false},
        {"truncated download", "/cut.exe", sha256Hex(signedInstaller), nullptr,
         L"Request error: The connection with the server was terminated abnormally", false},
        {"installer missing", "/gone.exe", sha256Hex(signedInstaller), nullptr, L"Request error: HTTP Status 404", false},
    };
    AppUpdateChecker checker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(scratch.file("Setup Tool 4.5.0.1 Update.exe"));
        const AppUpdateItem offered = item(c.target, c.sha256);
        const Download d = download(checker, offered);
        std::vector<String> expected = {L"Downloading update..."};
        if (c.status)
            expected.push_back(c.status);
        EXPECT_EQ(expected, d.statuses);
        EXPECT_EQ(c.error, d.finished.at(0).error);
        ASSERT_EQ(1u, d.downloaded.size());
        EXPECT_EQ(c.error, d.downloaded[0].error);
        EXPECT_EQ(c.fileKept, std::filesystem::exists(orvo::ToUtf8(offered.file_path)));
        EXPECT_FALSE(std::filesystem::exists(orvo::ToUtf8(offered.file_path) + ".part"));
        EXPECT_FALSE(checker.isDownloading(offered.sha256));
        const auto progress = d.record->snapshot();
        EXPECT_TRUE(progress.finished);
        EXPECT_EQ(c.fileKept, !progress.failed);
        EXPECT_FALSE(progress.alreadyDownloaded);
    }
}

TEST_F(UpdateChecks, ReusesAVerifiedInstallerAndReplacesAnyOther)
{
    serveFile("/setup.exe", signedInstaller);
    AppUpdateChecker checker;
    const AppUpdateItem offered = item("/setup.exe", sha256Hex(signedInstaller));
    const std::string path = orvo::ToUtf8(offered.file_path);

    TestPki::write(path, "an older download");
    Download replaced = download(checker, offered);
    EXPECT_EQ(L"", replaced.finished.at(0).error);
    EXPECT_TRUE(signedInstaller == TestPki::read(path));
    const std::size_t requests = server.requestCount();

    const Download reused = download(checker, offered);
    EXPECT_EQ(std::vector<String>{L"File already downloaded."}, reused.statuses);
    EXPECT_TRUE(reused.downloaded.empty());
    EXPECT_EQ(requests, server.requestCount()); // nothing fetched
    const auto progress = reused.record->snapshot();
    EXPECT_TRUE(progress.alreadyDownloaded);
    EXPECT_TRUE(progress.finished);
    EXPECT_EQ(signedInstaller.size(), progress.bytesReceived);
    // The short way leaves nothing registered, so the same update can be fetched again.
    EXPECT_FALSE(checker.isDownloading(offered.sha256));
    EXPECT_NO_THROW(download(checker, offered));
}

TEST_F(UpdateChecks, RefusesBadRequestsAndASecondDownloadOfOneUpdate)
{
    route("/slow.exe", [&](HttpTestConnection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(signedInstaller.size()) + "\r\n\r\n" +
                signedInstaller.substr(0, 1000));
        c.waitForRelease();
    });
    AppUpdateChecker checker;
    AppUpdateItem offered = item("/slow.exe", sha256Hex(signedInstaller));

    AppUpdateItem noPath = offered;
    noPath.file_path.clear();
    EXPECT_THROW(checker.downloadAndCheckUpdate(noPath), std::logic_error);
    AppUpdateItem shortDigest = offered;
    shortDigest.sha256 = String(std::string(31, 'a'));
    try {
        checker.downloadAndCheckUpdate(shortDigest);
        ADD_FAILURE() << "accepted";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(L"Update did not have sha256 field set", e.message());
    }
    AppUpdateItem badAddress = offered;
    badAddress.installer = L"setup.exe";
    EXPECT_THROW(checker.downloadAndCheckUpdate(badAddress), orvo::WinApiException);
    EXPECT_FALSE(checker.isDownloading(offered.sha256));

    auto first = checker.downloadAndCheckUpdate(offered);
    std::vector<AppUpdateItem> finished;
    first->finished.connect([&](const AppUpdateItem& i) { finished.push_back(i); });
    try {
        checker.downloadAndCheckUpdate(offered);
        ADD_FAILURE() << "accepted twice";
    } catch (const orvo::AppUpdateAlreadyInProgressException& e) {
        EXPECT_EQ(L"An update for version 4.5.0.1 is already in progress.", e.message());
        EXPECT_EQ(offered.sha256, e.item().sha256);
    }
    ASSERT_TRUE(runLoopUntil([&] { return first->snapshot().bytesReceived == 1000; }));
    first->cancel();
    ASSERT_TRUE(runLoopUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(L"Request error: The operation has been canceled", finished[0].error);
    EXPECT_FALSE(std::filesystem::exists(orvo::ToUtf8(offered.file_path)));
    EXPECT_FALSE(checker.isDownloading(offered.sha256));
    server.release();

    // 32 characters are enough for a key.
    offered.sha256 = String(std::string(32, 'b'));
    serveFile("/slow.exe", signedInstaller);
    EXPECT_EQ(L"The downloaded installer does not match the SHA-256 digest of the update.",
              download(checker, offered).finished.at(0).error);
}

} // namespace
