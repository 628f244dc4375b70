#include "orvocom/orvocom_globals.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "orvo/orvo_settings.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_portoptions.h"

namespace {

TEST(EcuCoreGlobals, StartUpValues)
{
    EXPECT_EQ(orvo::String(L"Software\\ORVO\\Orvocom"), orvocom::settingsRegistryKey);
    EXPECT_EQ(orvo::String("ORVO"), orvocom::vendorName());
    EXPECT_EQ(orvo::String("ecudef"), orvocom::definitionArchiveExtension());
    EXPECT_EQ("127.0.0.1", orvocom::defaultEthernetEndpoint.host);
    EXPECT_EQ(37373, orvocom::defaultEthernetEndpoint.port);
    EXPECT_EQ(orvocom::Var::Double, orvocom::varOne.type);
    double one = 0;
    std::memcpy(&one, &orvocom::varOne.payload, 8);
    EXPECT_EQ(1.0, one);
    EXPECT_EQ(0u, orvocom::varZero.payload);
    EXPECT_TRUE(orvocom::emptyUnit.isEmpty());
}

TEST(EcuCoreGlobals, VendorNameIsReplacedWhole)
{
    orvocom::setVendorName(orvo::String("Maker"));
    EXPECT_EQ(orvo::String("Maker"), orvocom::vendorName());
    orvocom::setVendorName(orvo::String("ORVO"));
}

TEST(EcuCoreGlobals, AnnouncementLockIsRecursiveAndExclusive)
{
    orvo::CriticalSection& lock = orvocom::ethernetAnnouncementLock();
    orvo::CriticalSection::Scope outer(lock);
    orvo::CriticalSection::Scope inner(lock);
    EXPECT_EQ(2u, lock.depth());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = lock.isHeldByCurrentThread(); }).join();
    EXPECT_FALSE(otherGotIt);
}

TEST(PortOptions, MissingKeysGiveStartUpValuesAndStoredOnesWin)
{
    orvo::Settings settings;
    orvocom::PortOptions::load(settings);
    EXPECT_TRUE(orvocom::PortOptions::hotplug());
    EXPECT_TRUE(orvocom::PortOptions::highBaud());
    EXPECT_FALSE(orvocom::PortOptions::highBaudOnCom());
    EXPECT_TRUE(orvocom::PortOptions::commsThrottling());

    settings.setValueForKey(orvo::String("port/hotplug"), orvo::Variant(false));
    settings.setValueForKey(orvo::String("port/high_baud_on_com"), orvo::Variant(true));
    orvocom::PortOptions::load(settings);
    EXPECT_FALSE(orvocom::PortOptions::hotplug());
    EXPECT_TRUE(orvocom::PortOptions::highBaudOnCom());

    orvocom::PortOptions::load(orvo::Settings());
    EXPECT_TRUE(orvocom::PortOptions::hotplug());
    EXPECT_EQ(0u, orvocom::PortOptions::directDispatch.load());
}

TEST(EcuIdentity, NameAndVersionGiveThreeEntriesKindLast)
{
    const orvocom::EcuIdentity identity(orvo::String("M1 Race"), orvo::String(L"01.02\u00e9"));
    ASSERT_EQ(3u, identity.size());
    EXPECT_EQ("Name", identity.entries()[0].key);
    EXPECT_EQ("Version", identity.entries()[1].key);
    EXPECT_EQ("DefinitionType", identity.entries()[2].key);
    EXPECT_EQ("01.02\xc3\xa9", identity.entries()[1].value.stringValue());
    EXPECT_EQ(orvo::String("kiv"), identity.getString("DefinitionType"));
    EXPECT_EQ(orvo::String(), identity.getString("Path"));
}

} // namespace
