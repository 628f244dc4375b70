#include "orvo/orvo_settings.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_signalchannel.h"

#include <gtest/gtest.h>

#include "orvo_test_tempfolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using orvo::Settings;
using orvo::String;
using orvo::Variant;

class SettingsTest : public orvo::test::TempFolderTest
{
protected:
    SettingsTest() : TempFolderTest("orvo_settings_") {}
};

TEST_F(SettingsTest, KeysValuesAndModification)
{
    Settings s;
    EXPECT_FALSE(s.isModified());
    EXPECT_TRUE(s.setValueForKey(L"Key", Variant(1)));
    EXPECT_TRUE(s.setValueForKey(L"key", Variant(2)));
    EXPECT_EQ(s.valueForKey(L"Key", Variant()).toInt(), 1);
    EXPECT_EQ(s.valueForKey(L"key", Variant()).toInt(), 2);
    EXPECT_TRUE(s.isModified());

    Settings fresh;
    fresh.setValueForKey(L"a", Variant(String(L"x")));
    Settings same;
    EXPECT_FALSE(same.setValueForKey(L"absent", Variant()));
    EXPECT_FALSE(same.isModified());
    same.setValueForKey(L"a", Variant(String(L"x")));
    same.saveTo(path("same.xml"));
    EXPECT_FALSE(same.setValueForKey(L"a", Variant(String(L"x"))));
    EXPECT_FALSE(same.isModified());

    EXPECT_TRUE(s.setValueForKey(L"Key", Variant()));
    EXPECT_FALSE(s.contains(L"Key"));
    EXPECT_EQ(s.valueForKey(L"Key", Variant(9)).toInt(), 9);
    EXPECT_THROW(s.getLastFolder(), orvo::Exception);
}

TEST_F(SettingsTest, SavesAndLoadsTheFile)
{
    const String file = path("user_settings.xml");
    {
        Settings s;
        s.setValueForKey(L"b", Variant(String(L"caf\u00e9 ]]> <x>")));
        s.setValueForKey(L"a", Variant(2.5));
        s.setValueForKey(L"c", Variant(true));
        s.saveTo(file);
        EXPECT_FALSE(s.isModified());
    }
    EXPECT_EQ(contents(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><settings><kvp><![CDATA[{\"a\":", 0), 0u)
        << contents(file);
    Settings back(file);
    EXPECT_EQ(back.valueForKey(L"b", Variant()).toString(), String(L"caf\u00e9 ]]> <x>"));
    EXPECT_DOUBLE_EQ(back.valueForKey(L"a", Variant()).toDouble(), 2.5);
    EXPECT_TRUE(back.valueForKey(L"c", Variant()).toBool());
    EXPECT_FALSE(back.isModified());
}

TEST_F(SettingsTest, DamagedFilesRaiseArchiveErrorsAndKeepTheValues)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"truncated xml", "<?xml version=\"1.0\"?><settings><kvp><![CDATA[{\"a\":1}"},
        {"bad json", "<settings><kvp><![CDATA[{\"a\":]]></kvp></settings>"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String file = path("damaged.xml");
        std::ofstream(std::filesystem::path(file.toStdWString()), std::ios::binary) << c.text;
        Settings s;
        s.setValueForKey(L"default", Variant(1));
        if (std::string(c.text).empty()) {
            EXPECT_NO_THROW(s.loadFrom(file)); // nothing to read: the store is empty, not damaged
            continue;
        }
        EXPECT_THROW(s.loadFrom(file), orvo::ArchiveException);
        EXPECT_EQ(s.valueForKey(L"default", Variant()).toInt(), 1);
    }
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileAndTheStoreModified)
{
    const String file = path("s.xml");
    Settings s;
    s.setValueForKey(L"v", Variant(1));
    s.saveTo(file);
    const std::string before = contents(file);
    s.setValueForKey(L"v", Variant(2));
    orvo::ArchiveXml::failNextFlushForTesting();
    EXPECT_THROW(s.saveTo(file), orvo::ArchiveException);
    EXPECT_EQ(contents(file), before);
    EXPECT_TRUE(s.isModified());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);
}

TEST_F(SettingsTest, PerUserFileOverridesTheSharedOne)
{
    {
        Settings shared;
        shared.setValueForKey(L"both", Variant(String(L"shared")));
        shared.setValueForKey(L"only_shared", Variant(1));
        shared.saveTo(path("shared.xml"));
        Settings user;
        user.setValueForKey(L"both", Variant(String(L"user")));
        user.saveTo(path("user.xml"));
    }
    Settings s;
    s.setSharedFilePath(path("shared.xml"));
    s.setFilePath(path("user.xml"));
    s.load();
    EXPECT_EQ(s.valueForKey(L"both", Variant()).toString(), String(L"user"));
    EXPECT_EQ(s.valueForKey(L"only_shared", Variant()).toInt(), 1);
    EXPECT_EQ(s.filePath(), path("user.xml"));
}

TEST_F(SettingsTest, ABurstOfChangesSchedulesOneSave)
{
    Settings s;
    s.setFilePath(path("burst.xml"));
    int saved = 0;
    s.savedSignal().connect([&] { ++saved; });
    const std::size_t before = orvo::SignalChannel::instance().pendingCount();
    for (int i = 0; i < 10; ++i)
        s.setValueForKey(L"k", Variant(i + 1));
    EXPECT_EQ(orvo::SignalChannel::instance().pendingCount(), before + 1);
    s.saveNotifier().emit(); // what the GUI thread does when it takes the queue
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(s.isModified());
    Settings back(path("burst.xml"));
    EXPECT_EQ(back.valueForKey(L"k", Variant()).toInt(), 10);
}

TEST_F(SettingsTest, ApplyChangesReplaysSetsAndRemovals)
{
    Settings s;
    s.setValueForKey(L"gone", Variant(1));
    s.saveTo(path("x.xml"));
    s.loadFrom(path("x.xml"));
    s.setValueForKey(L"new", Variant(2));
    s.clearValueForKey(L"gone");
    Settings target;
    target.setValueForKey(L"gone", Variant(1));
    s.applyChangesTo(target);
    EXPECT_EQ(target.valueForKey(L"new", Variant()).toInt(), 2);
    EXPECT_FALSE(target.contains(L"gone"));
}

TEST_F(SettingsTest, RecentFilesKeepTenMostRecentAndRoundTrip)
{
    const String file = path("recent_files.xml");
    {
        orvo::RecentFiles r(file);
        for (int i = 0; i < 11; ++i)
            r.add(String(L"f") + String(std::to_wstring(i)));
        r.add(L"f5");
        EXPECT_EQ(r.count(), 10u);
        EXPECT_EQ(r.at(0), String(L"f5"));
        EXPECT_EQ(r.at(1), String(L"f10"));
        EXPECT_EQ(r.at(9), String(L"f1"));
        EXPECT_EQ(r.at(10), String());
    }
    Settings s;
    orvo::RecentFiles& back = s.recentFiles(L"calibration", file);
    EXPECT_EQ(back.count(), 10u);
    EXPECT_EQ(back.at(0), String(L"f5"));
    EXPECT_EQ(back.lastFile(), String(L"f5"));

    const String empty = path("empty.xml");
    {
        orvo::ArchiveXml ar(empty, orvo::Archive::Save);
        orvo::ArchiveElementScope r(ar, L"recent_files");
        String none;
        ar.serializeAttribute(String(L"last_file"), none);
        orvo::ArchiveElementScope f(ar, L"files");
    }
    orvo::RecentFiles e;
    e.load(empty);
    EXPECT_EQ(e.count(), 0u);
}

TEST(SettingsPropertiesTest, LoadAndSaveInOrder)
{
    Settings s;
    s.setValueForKey(L"A", Variant(1));
    s.setValueForKey(L"C", Variant(3));
    std::vector<std::string> calls;
    int a = 0, c = 0;
    orvo::SettingsProperties props;
    props.addProperty(
        L"A", [&] { calls.push_back("getA"); return Variant(a); },
        [&](const Variant& v) { calls.push_back("setA"); a = v.toInt(); });
    props.addProperty(
        L"B", [&] { calls.push_back("getB"); return Variant(); },
        [&](const Variant&) { calls.push_back("setB"); });
    props.addProperty(
        L"C", [&] { calls.push_back("getC"); return Variant(c + 1); },
        [&](const Variant& v) { calls.push_back("setC"); c = v.toInt(); });
    props.load(s);
    EXPECT_EQ(calls, (std::vector<std::string>{"setA", "setC"}));
    EXPECT_EQ(a, 1);
    calls.clear();
    s.setValueForKey(L"B", Variant(5));
    props.save(s);
    EXPECT_EQ(calls, (std::vector<std::string>{"getA", "getB", "getC"}));
    EXPECT_FALSE(s.contains(L"B"));
    EXPECT_EQ(s.valueForKey(L"C", Variant()).toInt(), 4);

    orvo::SettingsPropertyLambda broken(L"x", nullptr, nullptr);
    EXPECT_THROW(broken.set(Variant(1)), std::bad_function_call);
}

} // namespace
