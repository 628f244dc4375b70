#include "orvo/orvo_exception.h"
#include "orvo/orvo_visitor.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_nullcalibration.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_typedisplayname.h"
#include "orvocom/orvocom_userscalar.h"
#include "orvocom_test_calibrated.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using orvocom::EcuComCode;
using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::LookupOptions;
using KivPtr = orvo::RefCountedGuardedPtr<Kiv>;

template <class T>
T* add(Kiv& kiv, const wchar_t* name)
{
    return static_cast<T*>(kiv.addItem(std::make_unique<T>(&kiv, name)));
}

TEST(Kiv, StartsWithItsBuiltInObjectsAndPaddedIdentityTexts)
{
    KivPtr kiv(new Kiv);
    EXPECT_EQ(kiv->endianMode(), 2);
    EXPECT_EQ(kiv->changeCounter(), 1);
    EXPECT_EQ(kiv->fileVersion, 35);
    EXPECT_EQ(kiv->timings[6], 500);
    EXPECT_EQ(kiv->ecuName(), L"        ");
    kiv->setEcuName(L"M1");
    kiv->setEcuVersion(L"1.02");
    EXPECT_EQ(kiv->ecuName(), L"M1      ");
    EXPECT_EQ(kiv->ecuVersion(), L"1.02 ");
    const wchar_t* registers[] = {L"PCTL", L"PACK", L"STAT1", L"SCMD1", L"SCMD2", L""};
    for (std::int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(kiv->getRegister(i)->getName(), registers[i]);
        EXPECT_EQ(kiv->getRegister(i)->getIndex(), i);
        EXPECT_EQ(kiv->getSecurityChar(i)->getName(), orvo::String(L"Security") + orvo::IntToString(i));
    }
    EXPECT_EQ(kiv->getRegister(6), nullptr);
    EXPECT_EQ(kiv->getSecurityChar(-1), nullptr);
    EXPECT_EQ(kiv->getFixedString(orvocom::TitleId)->getName(), L"Title");
    EXPECT_EQ(kiv->getFixedString(orvocom::FeatureCtrlId)->getName(), L"Feature Ctrl");
    EXPECT_EQ(kiv->getFixedString(orvocom::MapId), nullptr);
    EXPECT_EQ(kiv->getDataStream(), nullptr);
    EXPECT_EQ(kiv->defaultProtocol().index(), 0);
}

TEST(Kiv, ItemsAreCountedAndFoundByKindIndexAndName)
{
    KivPtr kiv(new Kiv);
    auto* rpm = add<orvocom::Parameter>(*kiv, L"RPM_Limit");
    auto* speed = add<orvocom::Parameter>(*kiv, L"Speed");
    auto* fuel = add<orvocom::Map>(*kiv, L"Fuel");
    auto* trim = add<orvocom::Table>(*kiv, L"Trim");
    auto* mode = add<orvocom::Option>(*kiv, L"Mode");
    auto* modes = add<orvocom::Enumeration>(*kiv, L"Modes");
    auto* group = add<orvocom::Category>(*kiv, L"Engine");
    auto* profile = add<orvocom::Profile>(*kiv, L"Base");
    auto* list = add<orvocom::ParameterTable>(*kiv, L"Logged");
    auto* scalar = add<orvocom::UserScalar>(*kiv, L"Percent");
    auto* text = add<orvocom::EcuString>(*kiv, L"SERIAL_OEM");
    auto* logMap = add<orvocom::LogMap>(*kiv, L"Lambda");

    EXPECT_EQ(kiv->table(orvocom::ParameterId)->count(), 2);
    EXPECT_EQ(kiv->getParameter(1), speed);
    EXPECT_EQ(kiv->getParameter(2), nullptr);
    EXPECT_EQ(kiv->getParameter(-1), nullptr);
    EXPECT_EQ(rpm->getKiv(), kiv.get());

    const LookupOptions exact{true, true};
    EXPECT_EQ(kiv->findParameter(L"rpm_limit"), rpm);
    EXPECT_EQ(kiv->findParameter(L"rpm_limit", exact), nullptr);
    struct Case
    {
        std::int32_t kind;
        const wchar_t* name;
        orvocom::MetaObject* expected;
    } cases[] = {
        {orvocom::OptionId, L"MODE", mode},         {orvocom::ParameterId, L"speed", speed},
        {orvocom::TableId, L"trim", trim},          {orvocom::MapId, L"fuel", fuel},
        {orvocom::StringId, L"serial_oem", text},   {orvocom::UserScalarId, L"percent", scalar},
        {orvocom::EnumerationId, L"modes", modes},  {orvocom::ParameterTableId, L"logged", list},
        {orvocom::ProfileId, L"base", profile},     {orvocom::LogMapId, L"lambda", logMap},
        {orvocom::CategoryId, L"engine", group},    {orvocom::LogMapTargetId, L"Lambda", logMap->getTarget()},
        {orvocom::EcuRegisterId, L"PCTL", nullptr}, {orvocom::MapId, L"Speed", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orvo::String(c.name).ToStdString());
        EXPECT_EQ(kiv->findObject(c.kind, c.name), c.expected);
    }
    EXPECT_EQ(kiv->getSerialNumberObject(), text);
    EXPECT_EQ(kiv->getLogMapTarget(0), logMap->getTarget());
    EXPECT_EQ(kiv->getLogMapTarget(1), nullptr);

    // Regions have no kind of their own and are not found by name.
    auto* region = kiv->createRegion();
    EXPECT_EQ(kiv->getRegion(0), region);
    EXPECT_THROW(kiv->addItem(std::make_unique<orvocom::EcuRegister>(kiv.get(), L"r")), orvo::Exception);
}

TEST(Kiv, RenamesOldNamesAndSharedNames)
{
    KivPtr kiv(new Kiv);
    auto* a = add<orvocom::Parameter>(*kiv, L"Boost");
    EXPECT_EQ(kiv->findParameter(L"Boost"), a);
    a->setName(L"BoostTarget");
    EXPECT_EQ(kiv->findParameter(L"Boost"), nullptr);
    EXPECT_EQ(kiv->findParameter(L"BoostTarget"), a);
    a->addOldName(L"Boost");
    EXPECT_EQ(kiv->findParameter(L"boost"), a);
    EXPECT_EQ(kiv->findParameter(L"boost", LookupOptions{false, false}), nullptr);

    // Two channels of one name: the one with the higher index.
    add<orvocom::Parameter>(*kiv, L"Twin");
    auto* second = add<orvocom::Parameter>(*kiv, L"Twin");
    EXPECT_EQ(kiv->findParameter(L"Twin"), second);
}

TEST(Kiv, DisplayNamesFollowAnOptionWhileSwitchedOn)
{
    orvocom::test::Calibrated c;
    Kiv& kiv = *c.kiv;
    auto* names = add<orvocom::Enumeration>(kiv, L"names");
    names->addItem(L"Boost Target", orvocom::Var::fromDouble(0));
    names->addItem(L"-", orvocom::Var::fromDouble(1));
    names->addItem(L"", orvocom::Var::fromDouble(2));
    auto* selector = add<orvocom::Option>(kiv, L"selector");
    selector->setDataRef(EcuDataRef{0x1000, 1, 0});
    selector->setEnumerationIndex(0);
    auto* item = add<orvocom::Map>(kiv, L"Map 1");
    item->setDynamicNameOption(selector->getIndex());
    c.bind();

    EXPECT_EQ(item->getDisplayName(), L"Map 1"); // switched off: the plain name
    kiv.setDynamicNamesEnabled(true);
    EXPECT_EQ(item->getDisplayName(), L"Boost Target");
    EXPECT_EQ(kiv.findMap(L"boost target"), item);
    c.poke(0x1000, {1});
    EXPECT_EQ(item->getDisplayName(), L"Map 1");
    c.poke(0x1000, {2});
    EXPECT_EQ(item->getDisplayName(), L"Map 1");
    c.poke(0x1000, {9});
    EXPECT_EQ(item->getDisplayName(), L"Map 1"); // no item: the enumeration's "-"
    EXPECT_EQ(item->getDependency(0), selector);
}

TEST(Kiv, InsertedChannelsRenumberTheReferencesBehindThem)
{
    KivPtr kiv(new Kiv);
    for (const wchar_t* name : {L"a", L"b", L"c"})
        add<orvocom::Parameter>(*kiv, name);
    auto* toC = add<orvocom::LogMap>(*kiv, L"toC");
    toC->setLogParamIndex(2);
    auto* toA = add<orvocom::LogMap>(*kiv, L"toA");
    toA->setLogParamIndex(0);
    auto* none = add<orvocom::LogMap>(*kiv, L"none");

    auto* first = kiv->insertParameter(std::make_unique<orvocom::Parameter>(nullptr, L"new"), 0);
    EXPECT_EQ(first->getIndex(), 0);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(kiv->getParameter(i)->getIndex(), i);
    EXPECT_EQ(kiv->getParameter(3)->getName(), L"c");
    EXPECT_EQ(toC->logParamIndex(), 3);
    EXPECT_EQ(toA->logParamIndex(), 1);
    EXPECT_EQ(none->logParamIndex(), -1);

    // Inserted after a channel, the reference to that channel stays; appending moves nothing.
    kiv->insertParameter(std::make_unique<orvocom::Parameter>(nullptr, L"mid"), 2);
    EXPECT_EQ(toA->logParamIndex(), 1);
    EXPECT_EQ(toC->logParamIndex(), 4);
    kiv->insertParameter(std::make_unique<orvocom::Parameter>(nullptr, L"end"), -1);
    EXPECT_EQ(kiv->getParameter(5)->getName(), L"end");
    EXPECT_EQ(toC->logParamIndex(), 4);
    EXPECT_EQ(none->logParamIndex(), -1);
}

TEST(Kiv, AdjustedCommunicationCodesOfByteFields)
{
    struct Case
    {
        std::int32_t endian;
        std::uint8_t mask;
        std::uint32_t size;
        std::uint32_t address;
        const char* error;
    } cases[] = {
        {2, 0b0110, 2, 0x1001, ""}, {1, 0b0110, 2, 0x1001, ""}, {2, 0b0011, 2, 0x1002, ""},
        {1, 0b0011, 2, 0x1000, ""}, {2, 0b0111, 3, 0x1001, ""}, {2, 0b11111, 0, 0, "Kiv::adjustComCode: Invalid byte count."},
        {3, 0b0011, 0, 0, "Kiv::adjustComCode: Unsupported Endian Mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mask));
        KivPtr kiv(new Kiv);
        kiv->setEndianMode(c.endian);
        const EcuComCode code = EcuComCode::fromDataRef(EcuDataRef{0x1000, 4, 0});
        try {
            const EcuComCode adjusted = kiv->adjustComCode(c.mask, code);
            EXPECT_STREQ("", c.error);
            EXPECT_EQ(adjusted.byteSize(), c.size);
            EXPECT_EQ(adjusted.address(), c.address);
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(e.message().ToStdString(), c.error);
        }
    }
}

TEST(Kiv, MetaEntriesBlobsConstantsAndConnections)
{
    KivPtr kiv(new Kiv);
    EXPECT_EQ(kiv->getPinConfig(), L"");
    EXPECT_FALSE(kiv->hasPinConfig());
    kiv->metaEntries() = {{L"pin_config", L"M150"},
                          {L"BLOB", L"boot", L"12", L"34"},
                          {L"BLOB", L"short", L"1"},
                          {L"SYSTEM_CONSTANTS", L"A", L"1", L"B", L"2", L"odd"}};
    EXPECT_EQ(kiv->getPinConfig(), L"M150");
    const auto blobs = kiv->getBlobs();
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_EQ(blobs[0].name, L"boot");
    EXPECT_EQ(blobs[0].second, 34);
    std::vector<std::pair<orvo::String, orvo::String>> constants;
    kiv->addSystemConstants([&](const orvo::String& n, const orvo::String& v) { constants.emplace_back(n, v); });
    EXPECT_EQ(constants.size(), 2u);
    EXPECT_EQ(constants[1].second, L"2");

    add<orvocom::Parameter>(*kiv, L"Analog 07");
    EXPECT_NE(kiv->findAnalogInput(7), nullptr);
    EXPECT_EQ(kiv->findAnalogInput(70), nullptr);

    Kiv::ConnectionRecord xcp{L"xcp", 1, {}, orvocom::ProtocolSelection::fromIndex(2)};
    Kiv::ConnectionRecord invalid{L"bad", 2, {}, orvocom::ProtocolSelection::fromIndex(-1)};
    kiv->connections() = {xcp, invalid};
    EXPECT_EQ(kiv->getConnectionProtocol(xcp).index(), 2);
    EXPECT_EQ(kiv->getConnectionProtocol(invalid).index(), 0); // the default protocol
    EXPECT_EQ(kiv->getConnectionProtocol(Kiv::ConnectionRecord{L"other", 0, {}, {}}).index(), 0);
    EXPECT_FALSE(kiv->hasSerialNumber());
}

TEST(Kiv, AddressQueriesOverRegionsAndUnsecurePages)
{
    KivPtr kiv(new Kiv);
    auto* cal = kiv->createRegion();
    cal->setStart(EcuDataRef{0x1000, 1, 0});
    cal->setChecksumLocation(EcuDataRef{0x1FFE, 2, 0});
    cal->deriveLength();
    auto* ram = kiv->createRegion();
    ram->setStart(EcuDataRef{0x8000, 1, 0});
    ram->setChecksumLocation(EcuDataRef{0x8100, 0, 0});
    ram->deriveLength();
    ram->setMemoryType(5);
    kiv->unsecurePages() = {EcuDataRef{0x9000, 0x10, 0}};

    EXPECT_TRUE(kiv->isInCalibrationRegion(EcuDataRef{0x1FFF, 1, 0}));
    EXPECT_FALSE(kiv->isInCalibrationRegion(EcuDataRef{0x2000, 1, 0}));
    EXPECT_EQ(kiv->findRegion(EcuDataRef{0x1500, 1, 0}), cal);
    EXPECT_FALSE(kiv->isWritableRange(EcuDataRef{0x1500, 4, 0}));
    EXPECT_TRUE(kiv->isWritableRange(EcuDataRef{0x8010, 4, 0}));
    EXPECT_TRUE(kiv->isWritableRange(EcuDataRef{0x4000, 4, 0}));
    EXPECT_TRUE(kiv->isInUnsecurePages(EcuDataRef{0x900F, 4, 0}));
    EXPECT_FALSE(kiv->isInUnsecurePages(EcuDataRef{0x9010, 4, 0}));

    auto* p = add<orvocom::Parameter>(*kiv, L"p");
    p->setDataRef(EcuDataRef{0x1500, 2, 0});
    EXPECT_TRUE(p->isInCalibrationRegion());
    EXPECT_EQ(kiv->findObjectsOverlapping(EcuDataRef{0x1501, 1, 0}), std::vector<orvocom::EcuObject*>{p});
    // Moving an object drops the index; the next query sees the move.
    p->setDataRef(EcuDataRef{0x1600, 2, 0});
    EXPECT_TRUE(kiv->findObjectsOverlapping(EcuDataRef{0x1501, 1, 0}).empty());
}

TEST(Kiv, BindingTellsEveryObjectAndADestroyedCalibrationUnbinds)
{
    KivPtr kiv(new Kiv);
    auto* p = add<orvocom::Parameter>(*kiv, L"p");
    p->setDataRef(EcuDataRef{0x10, 2, 0});
    {
        orvo::RefCountedGuardedPtr<orvocom::Calibration> cal = orvocom::Calibration::create(kiv.get());
        kiv->setCalibration(cal.get());
        EXPECT_EQ(kiv->getCalibration(), cal.get());
        EXPECT_EQ(kiv->calibrationData(), cal.get());
        EXPECT_EQ(p->getCalibration(), cal.get());
        std::int32_t status = -1;
        p->readRaw(orvocom::Axes::empty(), &status, nullptr);
        EXPECT_NE(status, 7);
    }
    EXPECT_EQ(kiv->getCalibration(), nullptr);
    EXPECT_EQ(kiv->calibrationData(), nullptr);
    std::int32_t status = -1;
    EXPECT_EQ(p->readRaw(orvocom::Axes::empty(), &status, nullptr).type, orvocom::Var::Undefined);
    EXPECT_EQ(status, 7);

    // Another implementation binds without calibration data of its own.
    orvocom::NullCalibration null;
    kiv->setCalibration(&null);
    EXPECT_EQ(kiv->calibrationData(), nullptr);
    kiv->setCalibration(nullptr);
}

TEST(Kiv, CopiesCloneEveryItemAndPointThemAtTheCopy)
{
    KivPtr kiv(new Kiv);
    add<orvocom::Parameter>(*kiv, L"p")->setDataRef(EcuDataRef{0x10, 2, 0});
    add<orvocom::Map>(*kiv, L"m");
    kiv->setDataStream(std::make_unique<orvocom::DataStream>(nullptr, L"stream"));
    kiv->metaEntries() = {{L"pin_config", L"X"}};
    orvocom::NullCalibration null;
    kiv->setCalibration(&null);

    KivPtr copy(new Kiv(*kiv));
    EXPECT_NE(copy->getParameter(0), kiv->getParameter(0));
    EXPECT_EQ(copy->getParameter(0)->getKiv(), copy.get());
    EXPECT_EQ(copy->getParameter(0)->dataRef(), kiv->getParameter(0)->dataRef());
    EXPECT_EQ(copy->findMap(L"m")->getKiv(), copy.get());
    EXPECT_EQ(copy->getDataStream()->getKiv(), copy.get());
    EXPECT_EQ(copy->getRegister(0)->getKiv(), copy.get());
    EXPECT_EQ(copy->getSecurityChar(5)->getKiv(), copy.get());
    EXPECT_EQ(copy->getPinConfig(), L"X");
    EXPECT_EQ(copy->getCalibration(), nullptr);
    kiv->setCalibration(nullptr);
}

TEST(Kiv, DescriptionsComeFromItsFileOnce)
{
    char folder[] = "/tmp/orvocom-kiv-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/descriptions.xml";
    {
        std::ofstream out(path);
        out << R"(<?xml version="1.0" encoding="UTF-8"?><descriptions>)"
            << R"(<param name="Boost" tip="Pressure">Manifold pressure</param>)"
            << R"(<map name="boost">no: case differs</map><unknown name="Boost">x</unknown>)"
            << R"(<logtarget name="Lambda">Targets</logtarget></descriptions>)";
    }
    KivPtr kiv(new Kiv);
    auto* boost = add<orvocom::Parameter>(*kiv, L"Boost");
    auto* map = add<orvocom::Map>(*kiv, L"Boost");
    auto* logMap = add<orvocom::LogMap>(*kiv, L"Lambda");
    kiv->setDescriptionsPath(orvo::String(path.c_str()));
    kiv->loadDescriptions();
    EXPECT_EQ(boost->longDescription(), L"Manifold pressure");
    EXPECT_EQ(boost->tip(), L"Pressure");
    EXPECT_EQ(map->longDescription(), L"");
    EXPECT_EQ(logMap->getTarget()->longDescription(), L"Targets");
    EXPECT_TRUE(kiv->descriptionsLoaded());

    // Once only; a missing or malformed file is no error.
    boost->setLongDescription(L"kept");
    kiv->loadDescriptions();
    EXPECT_EQ(boost->longDescription(), L"kept");
    std::remove(path.c_str());
    for (const char* text : {"", "<other/>", "<descriptions><param name=\"Boost\">"}) {
        KivPtr other(new Kiv);
        add<orvocom::Parameter>(*other, L"Boost");
        std::ofstream(path) << text;
        other->setDescriptionsPath(orvo::String(path.c_str()));
        EXPECT_NO_THROW(other->loadDescriptions());
        EXPECT_TRUE(other->descriptionsLoaded());
    }
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(Kiv, LoaderIdentityAndMatchingCalibrations)
{
    const orvocom::EcuIdentity wanted(L"M1", L"1.02");
    EXPECT_FALSE(Kiv::loadKivForIdentity(wanted));
    KivPtr stored(new Kiv);
    stored->setIdentity(wanted);
    Kiv::setLoader([&](const orvocom::EcuIdentity& id) { return id.compare(stored->identity()) ? stored : KivPtr(); });
    EXPECT_EQ(Kiv::loadKivForIdentity(wanted).get(), stored.get());
    EXPECT_FALSE(Kiv::loadKivForIdentity(orvocom::EcuIdentity(L"M2", L"1")));
    Kiv::setLoader(nullptr);

    EXPECT_EQ(stored->getVersion(), L"1.02");
    EXPECT_EQ(stored->getVersionSuffix(), L".1.02");
    EXPECT_EQ(stored->getIdentityDescription(), "M1-1.02");

    orvo::RefCountedGuardedPtr<orvocom::Calibration> cal = orvocom::Calibration::create(stored.get());
    EXPECT_TRUE(stored->matchesCalibration(cal.get()));
    KivPtr other(new Kiv);
    other->setIdentity(orvocom::EcuIdentity(L"M1", L"1.03"));
    EXPECT_FALSE(other->matchesCalibration(cal.get()));
    EXPECT_FALSE(other->matchesCalibration(nullptr));

    orvo::GuardedPtr<Kiv> watched(other.get());
    EXPECT_EQ(orvocom::definitionIdentity(watched).getVersion(), L"1.03");
    other.reset();
    EXPECT_THROW(orvocom::definitionIdentity(watched), orvo::Exception);
}

TEST(KivItem, KindsTypeNamesAndVisitors)
{
    EXPECT_EQ(orvocom::objectTypeFromName(L"Parameter"), orvocom::ParameterId);
    EXPECT_EQ(orvocom::objectTypeFromName(L"Channel"), orvocom::ParameterId);
    EXPECT_EQ(orvocom::objectTypeName(8), L"Channel");
    EXPECT_EQ(orvocom::objectTypeName(40), L"Undefined");

    const orvocom::DataStream stream;
    EXPECT_EQ(stream.getObjectType(), orvocom::UndefinedId);
    EXPECT_EQ(orvocom::typeDisplayName(stream), L"Data Stream");
    EXPECT_EQ(orvocom::typeDisplayName(orvocom::Parameter()), L"Channel");
    EXPECT_EQ(orvocom::typeDisplayName(orvocom::PulseWidthScalar()), L"PulseWidthScalar");
    EXPECT_EQ(orvocom::typeDisplayName(typeid(orvocom::Security)), L"Security");
    EXPECT_EQ(orvocom::Region().getText(2), L"Region");

    // The most specific target a visitor has gets the object.
    struct Visitor : orvo::Visitor, orvo::VTarget<orvocom::KivItem>, orvo::VTarget<orvocom::ComType>
    {
        int visit(orvocom::KivItem&) override { return 1; }
        int visit(orvocom::ComType&) override { return 2; }
    } visitor;
    orvocom::Parameter channel;
    orvocom::Category category;
    EXPECT_EQ(channel.accept(visitor), 2);
    EXPECT_EQ(category.accept(visitor), 1);
    struct Nothing : orvo::Visitor
    {
    } nothing;
    EXPECT_THROW(category.accept(nothing), std::bad_cast);
}

} // namespace
