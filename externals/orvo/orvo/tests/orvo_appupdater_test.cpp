#include "orvo/orvo_appupdater.h"

#include <openssl/sha.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "httptestserver.h"
#include "orvo/orvo_appupdaterprogress.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_installersignature.h"
#include "orvo/orvo_isettings.h"
#include "orvo/platform/winhttp.h"
#include "orvo_test_eventloop.h"

namespace {

using orvo::AppUpdateInfo;
using orvo::AppUpdateItem;
using orvo::AppUpdateProgressShared;
using orvo::String;
using orvo::Variant;
using orvo::gui::wx::AppUpdater;
using orvo::gui::wx::AppUpdaterProgress;
using orvo::gui::wx::UpdateAnswer;
using orvo::gui::wx::UpdateMessage;
using orvo::gui::wx::UpdateQuestion;
using orvo::test::HttpTestConnection;
using orvo::test::HttpTestRequest;
using orvo::test::HttpTestServer;
using orvo::test::TestPki;

class MapSettings : public orvo::ISettings
{
public:
    bool setValueForKey(const String& key, const Variant& value) override
    {
        values[key] = value;
        return true;
    }
    Variant valueForKey(const String& key, const Variant& defaultValue) const override
    {
        auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void clearValueForKey(const String& key) override
    {
        values.erase(key);
    }
    std::map<String, Variant> values;
};

// Records what the windows would show.
struct FakeView : orvo::gui::wx::AppUpdaterView
{
    void showMessage(const UpdateMessage& m) override
    {
        messages.push_back(m);
    }
    void closeMessages() override
    {
        ++closes;
    }
    UpdateAnswer askUpdateQuestion(const UpdateQuestion& q) override
    {
        questions.push_back(q);
        return answer;
    }
    void showProgress(const AppUpdateItem& item, const std::shared_ptr<AppUpdateProgressShared>& p) override
    {
        progressItems.push_back(item);
        progress = p;
    }
    std::vector<UpdateMessage> messages;
    std::vector<UpdateQuestion> questions;
    std::vector<AppUpdateItem> progressItems;
    std::shared_ptr<AppUpdateProgressShared> progress;
    UpdateAnswer answer;
    int closes = 0;
};

struct FakeLauncher : orvo::gui::wx::InstallerLauncher
{
    void launch(const String& path) override
    {
        launched.push_back(path);
    }
    std::vector<String> launched;
};

std::string updaterSha256Hex(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return orvo::BytesToHex(digest, sizeof digest);
}

class Updater : public orvo::test::EventLoopTest
{
protected:
    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        orvo::platform::WinHttp::instance().setTrustedRoots(TestPki::instance().caPem());
    }
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-updater-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir = pattern;
        TestPki::write((dir / "content").string(), std::string(80000, 'q'));
        TestPki::instance().signFile((dir / "content").string(), (dir / "signed").string());
        installer = TestPki::read((dir / "signed").string());
        settings.setValueForKey(orvo::kInstallerCertificatesKey, Variant(String(TestPki::instance().caPem())));
        ::unsetenv(AppUpdater::kTestingVariable);
    }
    void TearDown() override
    {
        ::unsetenv(AppUpdater::kTestingVariable);
        std::filesystem::remove_all(dir);
    }
    void publish(const std::string& version)
    {
        std::lock_guard<std::mutex> lock(mutex);
        manifest = "<update><name>Tool  Pro!</name><version>" + version + "</version><installer>" +
                   server.url("/setup.exe") + "</installer><sha256>" + updaterSha256Hex(installer) +
                   "</sha256><whats_new><p>New</p></whats_new></update>";
    }
    // Runs the event loop until the checker has reported.
    void waitForCheck(AppUpdater& updater)
    {
        ASSERT_TRUE(runLoopUntil([&] { return !updater.checker().isChecking(); }));
        drainEvents();
    }

    std::filesystem::path dir;
    std::string installer;
    std::mutex mutex;
    std::string manifest;
    MapSettings settings;
    FakeView view;
    HttpTestServer server{[this](const HttpTestRequest& r, HttpTestConnection& c) {
        std::string body;
        {
            std::lock_guard<std::mutex> lock(mutex);
            body = r.target == "/setup.exe" ? installer : manifest;
        }
        if (r.target == "/check/tesk.xml" || r.target == "/check/beta/tesk.xml" || r.target == "/setup.exe")
            c.respond(200, body);
        else
            c.respond(404, "");
    }};
};

TEST_F(Updater, ChoosesTheManifestAddressFromTheSettingsAndTheEnvironment)
{
    AppUpdater updater(view, settings, L"Tool", L"4.5.0.0");
    EXPECT_EQ(L"", updater.updateAddress());
    settings.setValueForKey(AppUpdater::kServerKey, Variant(String(L"https://updates.test/")));
    EXPECT_EQ(L"https://updates.test/check/tesk.xml", updater.updateAddress());
    settings.setValueForKey(AppUpdater::kBetaChannelKey, Variant(true));
    EXPECT_EQ(L"https://updates.test/check/beta/tesk.xml", updater.updateAddress());

    // The test address is a requested check of whatever the variable names.
    publish("4.5.0.0");
    updater.checkForUpdatesTesting();
    EXPECT_FALSE(updater.checker().isChecking());
    ::setenv(AppUpdater::kTestingVariable, server.url("/check/tesk.xml").c_str(), 1);
    EXPECT_EQ(String(server.url("/check/tesk.xml")), AppUpdater::testingAddress());
    updater.checkForUpdatesTesting();
    waitForCheck(updater);
    ASSERT_EQ(1u, view.messages.size());
    EXPECT_EQ(UpdateMessage::Kind::UpToDate, view.messages[0].kind);
    EXPECT_EQ(L"<b>No Updates Available</b><br/>You are already up to date.<br/>Tool 4.5.0.0",
              view.messages[0].notificationText);
    EXPECT_EQ(L"You are already up to date.\n\nTool 4.5.0.0", view.messages[0].toasterText);
    EXPECT_EQ(L"tick.48x48.png", view.messages[0].toasterIcon);
}

TEST_F(Updater, TellsTheUserWhatEachCheckFound)
{
    struct Case
    {
        const char* name;
        std::string version;
        bool manual;
        std::string target;
        bool enabled;
        std::size_t requests;
        std::size_t messages;
        std::size_t questions;
    } cases[] = {
        {"same version, automatic", "4.5.0.0", false, "/check/tesk.xml", true, 1, 0, 0},
        {"same version, asked for", "4.5", true, "/check/tesk.xml", true, 1, 1, 0},
        {"older version, asked for", "4.4.9.9", true, "/check/tesk.xml", true, 1, 1, 0},
        {"newer version, automatic", "4.5.0.1", false, "/check/tesk.xml", true, 1, 1, 0},
        {"newer version, asked for", "4.5.0.1", true, "/check/tesk.xml", true, 1, 0, 1},
        {"disabled automatic check", "4.5.0.1", false, "/check/tesk.xml", false, 0, 0, 0},
        {"failed, automatic", "4.5.0.1", false, "/missing.xml", true, 1, 0, 0},
        {"failed, asked for", "4.5.0.1", true, "/missing.xml", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView v;
        MapSettings s;
        s.setValueForKey(AppUpdater::kEnabledKey, Variant(c.enabled));
        AppUpdater updater(v, s, L"Tool", L"4.5.0.0");
        publish(c.version);
        const std::size_t before = server.requestCount();
        if (c.manual)
            updater.checkForUpdates(String(server.url(c.target)));
        else
            updater.checkForUpdatesAuto(String(server.url(c.target)));
        waitForCheck(updater);
        EXPECT_EQ(before + c.requests, server.requestCount());
        EXPECT_EQ(c.messages, v.messages.size());
        EXPECT_EQ(c.questions, v.questions.size());
    }

    FakeView v;
    AppUpdater updater(v, settings, L"Tool <Pro>", L"4.5.0.0");
    updater.showCheckError(L"Request error: <b>bad</b>");
    ASSERT_EQ(1u, v.messages.size());
    const UpdateMessage& error = v.messages[0];
    EXPECT_EQ(orvo::gui::wx::NotificationKind::Error, error.notificationKind);
    EXPECT_EQ(L"<b>Update Check Error</b><br/>An error occurred whilst checking for updates:<br/>"
              L"Request error: &lt;b&gt;bad&lt;/b&gt;",
              error.notificationText);
    EXPECT_EQ(L"Update Check Error", error.title);
    EXPECT_EQ(L"An error occurred whilst checking for updates:\n\nRequest error: <b>bad</b>", error.toasterText);
    EXPECT_EQ(L"error.48x48.png", error.toasterIcon);
    EXPECT_GE(v.closes, 1); // a new message replaces the one showing
}

TEST_F(Updater, AnOfferAcceptedDownloadsIntoTheDownloadsFolder)
{
    publish("4.5.0.1");
    auto updater = std::make_unique<AppUpdater>(view, settings, L"Tool", L"4.5.0.0");
    updater->setDownloadFolder(String((dir / "Downloads").wstring()));
    updater->checkForUpdatesAuto(String(server.url("/check/tesk.xml")));
    waitForCheck(*updater);
    ASSERT_EQ(1u, view.messages.size());
    const UpdateMessage offer = view.messages[0];
    EXPECT_EQ(orvo::gui::wx::NotificationKind::Custom, offer.notificationKind);
    EXPECT_EQ(L"<b>Update Available</b><br/>Tool version 4.5.0.1 is available to download.", offer.notificationText);
    EXPECT_EQ(L"app-update.png", offer.notificationIcon);
    EXPECT_EQ((std::vector<String>{L"Download & Install Update...", L"Remind Me Later"}), offer.actions);
    EXPECT_EQ(L"Tool version 4.5.0.1 available to download.", offer.toasterText);
    EXPECT_EQ(L"Download & Install Update...", offer.linkLabel);
    EXPECT_EQ(L"app-update.48x48.png", offer.toasterIcon);

    offer.accept();
    ASSERT_EQ(1u, view.progressItems.size());
    const String expectedPath = String((dir / "Downloads" / "Setup Tool Pro 4.5.0.1 Update.exe").wstring());
    EXPECT_EQ(expectedPath, view.progressItems[0].localPath());
    EXPECT_EQ(L"<p>New</p>", view.progressItems[0].whats_new);

    FakeLauncher launcher;
    AppUpdaterProgress dialog(view.progressItems[0], view.progress, launcher);
    EXPECT_FALSE(dialog.accept()); // nothing to install yet
    ASSERT_TRUE(runLoopUntil([&] { return dialog.installEnabled(); }));
    EXPECT_EQ(L"Download completed", dialog.stateLabel());
    EXPECT_EQ(L"Tool Pro! 4.5.0.1 is ready to install", dialog.detailLabel());
    EXPECT_TRUE(dialog.attentionRequested());
    EXPECT_TRUE(dialog.accept());
    EXPECT_EQ(std::vector<String>{expectedPath}, launcher.launched);
    EXPECT_TRUE(installer == TestPki::read(orvo::ToUtf8(expectedPath)));

    // The offer outlives nothing: once the updater is gone, accepting does nothing.
    updater.reset();
    offer.accept();
    EXPECT_EQ(1u, view.progressItems.size());
}

TEST_F(Updater, TheQuestionStoresTheAutomaticCheckChoiceWhateverTheAnswer)
{
    publish("5.0");
    struct Case
    {
        const char* name;
        UpdateAnswer answer;
        bool downloads;
    } cases[] = {
        {"cancel, unticked", {5101, false}, false},
        {"update, ticked", {5103, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView v;
        v.answer = c.answer;
        settings.setValueForKey(AppUpdater::kEnabledKey, Variant(true));
        AppUpdater updater(v, settings, L"Tool", L"4.5.2.7");
        updater.setDownloadFolder(String((dir / "Downloads").wstring()));
        updater.checkForUpdates(String(server.url("/check/tesk.xml")));
        waitForCheck(updater);
        ASSERT_EQ(1u, v.questions.size());
        const UpdateQuestion& q = v.questions[0];
        EXPECT_EQ(L"Tool", q.caption);
        EXPECT_EQ(L"Update Tool?", q.mainInstruction);
        EXPECT_EQ(L"An newer version is available to download.", q.content);
        EXPECT_EQ(L"Update to version 5.0", q.commandLabel);
        EXPECT_EQ(L"You are currently running version 4.5.2", q.commandNote);
        EXPECT_EQ(L"Check for updates automatically", q.verificationText);
        EXPECT_TRUE(q.verificationChecked);
        EXPECT_EQ(c.answer.verificationChecked, settings.valueForKey(AppUpdater::kEnabledKey, Variant()).toBool());
        EXPECT_EQ(c.downloads ? 1u : 0u, v.progressItems.size());
        if (v.progress)
            runLoopUntil([&] { return !updater.checker().isDownloading(v.progressItems[0].sha256); });
    }
}

TEST(UpdaterNames, CleansTheInstallerFileName)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Tool  Pro!", L"Tool Pro"},
        {L"A / B", L"A  B"},
        {L"v4.5.0.1-beta", L"v4.5.0.1beta"},
        {L"caf\u00e9 \u00fcber", L"caf ber"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(c.in));
        EXPECT_EQ(c.out, AppUpdater::cleanFileNamePart(c.in));
    }
    AppUpdateItem item;
    item.name = L"Tool";
    item.version = L"4.5";
    EXPECT_EQ(L"Setup Tool 4.5 Update.exe", AppUpdater::installerFileName(item));
}

TEST(UpdaterProgress, FollowsTheDownloadAndInstallsOnlyWhatPassed)
{
    auto progress = std::make_shared<AppUpdateProgressShared>();
    AppUpdateItem item;
    item.name = L"Tool";
    item.version = L"4.5.0.1";
    item.file_path = L"/downloads/setup.exe";
    FakeLauncher launcher;
    AppUpdaterProgress dialog(item, progress, launcher);
    EXPECT_EQ(L"Update Tool", AppUpdaterProgress::caption(L"Tool"));
    EXPECT_EQ(L"Whats new in 4.5.0.1", dialog.whatsNewLabel());
    EXPECT_EQ(L"Updating to 4.5.0.1", dialog.stateLabel());
    EXPECT_EQ(L"Connecting...", dialog.detailLabel());
    EXPECT_EQ(L"<html><body bgcolor=\"#ffffff\" text=\"#c8c8c8\"><p>x</p></body></html>",
              AppUpdaterProgress::whatsNewPage(L"<p>x</p>", AppUpdaterProgress::htmlColour(255, 255, 255),
                                               AppUpdaterProgress::htmlColour(200, 200, 200)));

    struct Tick
    {
        const char* name;
        AppUpdateProgressShared::Stored stored;
        AppUpdaterProgress::BarState state;
        int value;
        const wchar_t* detail;
    } ticks[] = {
        {"size unknown", {0, 0, false, false, false}, AppUpdaterProgress::BarState::Pulse, 0, L"Connecting..."},
        {"half", {600000, 1200000, false, false, false}, AppUpdaterProgress::BarState::Normal, 500, L"0.57 MB of 1.14 MB"},
        {"finished", {600000, 1200000, true, false, false}, AppUpdaterProgress::BarState::Normal, 1000, L"0.57 MB of 1.14 MB"},
        {"failed", {600000, 1200000, true, true, false}, AppUpdaterProgress::BarState::Error, 1000, L"0.57 MB of 1.14 MB"},
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.name);
        progress->stored = t.stored;
        dialog.onProgressTick();
        EXPECT_EQ(t.state, dialog.barState());
        EXPECT_EQ(t.value, dialog.barValue());
        EXPECT_EQ(t.detail, dialog.detailLabel());
    }

    AppUpdateItem failed = item;
    failed.error = L"The installer is not signed.";
    dialog.onDownloadFinished(failed);
    EXPECT_EQ(L"Download Failed", dialog.stateLabel());
    EXPECT_EQ(L"The installer is not signed.", dialog.detailLabel());
    EXPECT_EQ(L"The installer is not signed.", dialog.detailToolTip());
    EXPECT_EQ(L"Close", dialog.cancelLabel());
    EXPECT_FALSE(dialog.installEnabled());
    EXPECT_FALSE(dialog.accept());
    EXPECT_TRUE(launcher.launched.empty());

    progress->stored.alreadyDownloaded = true;
    dialog.onDownloadFinished(item);
    EXPECT_EQ(L"Installer was already downloaded", dialog.stateLabel());
    EXPECT_TRUE(dialog.accept());
    EXPECT_EQ(std::vector<String>{L"/downloads/setup.exe"}, launcher.launched);
}

} // namespace
