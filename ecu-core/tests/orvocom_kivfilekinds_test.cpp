// The kinds without memory of their own in the definition file: each version's form, the fields
// it leaves out with their warnings.

#include "orvocom/orvocom_kivfile.h"

#include "orvocom/orvocom_accesscontrol.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;
using orvocom::UserScalar;

std::unique_ptr<Kiv> roundTrip(const Kiv& kiv, std::int32_t v, std::vector<orvo::String>& warnings)
{
    KivArchive out;
    out.startMemoryWrite(v);
    const_cast<Kiv&>(kiv).serialize(out);
    warnings = out.warnings();
    KivArchive in;
    if (v >= KivArchive::FirstVerifiedVersion) {
        static const std::uint8_t key[] = {'k'};
        in.fromPackageData(key, out.toPackageData(key));
    } else {
        in.startMemoryRead(out.content());
    }
    auto back = std::make_unique<Kiv>();
    back->serialize(in);
    EXPECT_EQ(in.remaining(), 0u);
    return back;
}

bool holds(const std::vector<orvo::String>& texts, const wchar_t* text)
{
    return std::find(texts.begin(), texts.end(), orvo::String(text)) != texts.end();
}

TEST(KivFileKinds, UserScalarsMoveInTheFormOfTheirVersion)
{
    Kiv kiv;
    kiv.addItem(std::make_unique<orvocom::Option>(&kiv, L"gain", EcuDataRef{0x100, 1, 0}));
    auto* base = static_cast<UserScalar*>(kiv.addItem(std::make_unique<UserScalar>(&kiv, L"base")));
    base->setFixedScaling(orvocom::Var::fromDouble(2.5), orvocom::Var::fromDouble(-1));
    auto* scaled = static_cast<UserScalar*>(kiv.addItem(std::make_unique<UserScalar>(&kiv, L"by option")));
    scaled->setScalarOptionIndex(0);
    scaled->setScalarParam(orvocom::Var::fromDouble(0.5));
    scaled->setScalarMultiplies(false);
    scaled->setChainedScalarIndex(0);
    scaled->setDynamicScalarOptionIndex(0);
    scaled->setFormatText(L"%.2f");
    scaled->setHidden(true);
    scaled->setActive(false);
    orvocom::FunctionTable table;
    table.lowRaw = orvocom::Var::fromInt32(0);
    table.highRaw = orvocom::Var::fromInt32(10);
    table.lowReal = orvocom::Var::fromDouble(0);
    table.highReal = orvocom::Var::fromDouble(1);
    base->setFunctionTable(&table);
    orvocom::Parameter* rpm = kiv.createParameter();
    rpm->KivItem::setName(L"rpm");
    rpm->setUserScalarIndex(1);

    for (std::int32_t v : {7, 10, 14, 16, 27, 28, 29, 30, 31, 33, 34, 35}) {
        SCOPED_TRACE(v);
        std::vector<orvo::String> warnings;
        auto back = roundTrip(kiv, v, warnings);
        ASSERT_EQ(back->table(orvocom::UserScalarId)->count(), 2);
        const auto* b = static_cast<const UserScalar*>(back->table(orvocom::UserScalarId)->at(0));
        const auto* s = static_cast<const UserScalar*>(back->table(orvocom::UserScalarId)->at(1));
        EXPECT_EQ(b->getName(), L"base");
        EXPECT_DOUBLE_EQ(b->fixedScalar().toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(b->fixedOffset().toDouble(), -1.0);
        ASSERT_NE(b->getFunctionTable(), nullptr);
        EXPECT_DOUBLE_EQ(b->getFunctionTable()->highReal.toDouble(), 1.0);
        EXPECT_EQ(back->getParameter(0)->userScalarIndex(), 1);
        // Every scalar read is active.
        EXPECT_TRUE(s->isActive());
        const bool full = v != 7;
        EXPECT_EQ(s->scalarOptionIndex(), full ? 0 : -1);
        EXPECT_EQ(s->scalarMultiplies(), !full);
        EXPECT_EQ(s->chainedScalarIndex(), full ? 0 : -1);
        EXPECT_EQ(s->dynamicScalarOptionIndex(), v >= 28 ? 0 : -1);
        EXPECT_EQ(s->getFormatText(), v >= 30 ? L"%.2f" : L"");
        EXPECT_EQ(s->hidden(), v >= 34);
        EXPECT_EQ(holds(warnings, L"Dynamic user scalar units cannot be stored in Kiv file versions < 3.27"), v < 28);
        EXPECT_EQ(holds(warnings, L"by option: Format strings cannot be stored for User Scalars in Kiv file versions < 3.29"),
                  v < 30);
        EXPECT_EQ(holds(warnings, L"User Scalar Hidden flag not supported in Kiv file versions < 3.33"), v < 34);
    }
}

TEST(KivFileKinds, LogMapsAndChannelTablesFromTheirFirstVersions)
{
    Kiv kiv;
    for (const wchar_t* name : {L"rpm", L"load", L"lambda"}) {
        orvocom::Parameter* p = kiv.createParameter();
        p->KivItem::setName(name);
    }
    kiv.addItem(std::make_unique<orvocom::Map>(&kiv, L"Fuel", EcuDataRef{0x1300, 1, 0}));
    auto* log = static_cast<orvocom::LogMap*>(kiv.addItem(std::make_unique<orvocom::LogMap>(&kiv, L"fuel trim")));
    log->setMapBaseIndex(0);
    log->setLogParamIndex(2);
    log->setRemoveTimeMs(150);
    log->setSecondaryParamIndex(1);
    log->setSecondaryWindow(10, 90);
    log->setSiteAccuracyPercent(60);
    log->setFilterType(orvocom::LogMapFilterType::BellShaped);
    log->setMaxPercentChangeNegative(12.5);
    auto* plain = static_cast<orvocom::LogMap*>(kiv.addItem(std::make_unique<orvocom::LogMap>(&kiv, L"no secondary")));
    plain->setLogParamIndex(0);
    auto* group = static_cast<orvocom::ParameterTable*>(
        kiv.addItem(std::make_unique<orvocom::ParameterTable>(&kiv, L"sensors")));
    const std::int16_t indices[] = {2, -1, 0};
    group->setChannels(3, indices);
    group->axis().setStepValue(orvocom::Var::fromDouble(1.0));

    for (std::int32_t v : {7, 10, 13, 14, 16, 23, 24, 35}) {
        SCOPED_TRACE(v);
        std::vector<orvo::String> warnings;
        auto back = roundTrip(kiv, v, warnings);
        const bool logMaps = v >= 9;
        const bool tables = v >= 14;
        ASSERT_EQ(back->table(orvocom::LogMapId)->count(), logMaps ? 2 : 0);
        EXPECT_EQ(holds(warnings, L"Log maps cannot be saved in kiv files before version 3.08"), !logMaps);
        EXPECT_EQ(holds(warnings, L"Channel tables cannot be saved in kiv files before version 3.13"), !tables);
        if (logMaps) {
            const orvocom::LogMap* l = back->getLogMap(0);
            EXPECT_EQ(l->getName(), L"fuel trim");
            EXPECT_EQ(l->logParamIndex(), 2);
            EXPECT_EQ(l->removeTimeMs(), 150);
            EXPECT_TRUE(l->secondaryEnabled());
            EXPECT_EQ(l->secondaryParamIndex(), 1);
            EXPECT_DOUBLE_EQ(l->secondaryMaximum(), 90.0);
            EXPECT_EQ(l->siteAccuracyPercent(), 60);
            EXPECT_EQ(l->filterType(), orvocom::LogMapFilterType::BellShaped);
            EXPECT_DOUBLE_EQ(l->maxPercentChangeNegative(), 12.5);
            EXPECT_FALSE(back->getLogMap(1)->secondaryEnabled());
            EXPECT_EQ(back->getLogMap(1)->secondaryParamIndex(), -1);
        }
        ASSERT_EQ(back->table(orvocom::ParameterTableId)->count(), tables ? 1 : 0);
        if (tables) {
            const orvocom::ParameterTable* t = back->getParameterTable(0);
            EXPECT_EQ(t->getName(), L"sensors");
            EXPECT_EQ(t->channelIndices(), (std::vector<std::int16_t>{2, -1, 0}));
            EXPECT_EQ(t->channelAt(2), back->getParameter(0));
            EXPECT_EQ(t->axis().getPointCount(), 3);
            EXPECT_DOUBLE_EQ(t->axis().getFixedStep().toDouble(), 1.0);
        }
    }

    // A V3.22 channel table: fixed name, start, step, count, wide channel word, the indexes.
    KivArchive ar;
    ar.startMemoryWrite(23);
    group->serialize(ar);
    EXPECT_EQ(ar.content().size(), 64u + 8 + 8 + 2 + 4 + 6);

    // One byte counts the log maps.
    for (int i = 0; i < 255; ++i)
        kiv.addItem(std::make_unique<orvocom::LogMap>(&kiv, orvo::String::Format(L"more %d", i)));
    KivArchive out;
    out.startMemoryWrite(35);
    EXPECT_THROW(kiv.serialize(out), orvo::ArchiveWriteFailException);
}

TEST(KivFileKinds, AccessListsKeepTheirEntriesUnderFreshIdentifiers)
{
    Kiv kiv;
    orvocom::AccessControlEntry a;
    a.timeStamp = 1700000000123;
    a.accountNumber = 42;
    a.staff = true;
    a.text = "licence \xC3\xA9";
    orvocom::AccessControlEntry b;
    kiv.accessLists[0] = {a, b};
    kiv.accessLists[1] = {b};
    std::vector<orvo::String> warnings;
    std::vector<std::uint8_t> first, second;
    for (std::vector<std::uint8_t>* bytes : {&first, &second}) {
        KivArchive out;
        out.startMemoryWrite(35);
        kiv.serialize(out);
        *bytes = out.content();
        auto back = roundTrip(kiv, 35, warnings);
        EXPECT_EQ(back->accessLists, kiv.accessLists);
        EXPECT_EQ(Kiv(*back).accessLists, kiv.accessLists);
    }
    EXPECT_NE(first, second);

    // Stored form: the count, a 32-digit identifier, the JSON text padded to 16 bytes.
    KivArchive ar;
    ar.startMemoryWrite(35);
    std::vector<orvocom::AccessControlEntry> one = {b};
    serializeAccessList(ar, one);
    const std::string json = orvocom::toJson(b);
    const std::size_t padded = (json.size() + 15) / 16 * 16;
    ASSERT_EQ(ar.content().size(), 4u + 4 + 32 + 4 + padded);
    const std::string stored(ar.content().end() - std::ptrdiff_t(padded), ar.content().end());
    EXPECT_EQ(stored.substr(0, json.size()), json);
    EXPECT_EQ(stored.find_first_not_of(' ', json.size()), std::string::npos);

    struct Case { std::string json; bool ok; };
    const Case cases[] = {
        {R"({"ts":"5","cid":7,"staff":false,"lk":"x"})", true},
        {R"({"ts":"5","cid":7,"staff":false,"lk":"x"}      )", true},
        {R"({"ts":"5","cid":7,"lk":"x"})", false},
        {R"({"ts":5,"cid":7,"staff":false,"lk":"x"})", false},
        {R"({"ts":"5x","cid":7,"staff":false,"lk":"x"})", false},
        {R"(["ts"])", false},
        {"{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        orvocom::AccessControlEntry e;
        EXPECT_EQ(orvocom::fromJson(c.json, e), c.ok);
        // As the file holds it: a good entry reads, a bad one is a corrupted list.
        KivArchive w;
        w.startMemoryWrite(35);
        std::uint32_t count = 1;
        w.moveCount(count);
        const std::string id(32, 'A');
        for (const std::string* t : {&id, &c.json}) {
            std::uint32_t n = std::uint32_t(t->size());
            w.moveCount(n);
            w.writeBytes(t->data(), t->size());
        }
        KivArchive r;
        r.startMemoryRead(w.content(), 35);
        std::vector<orvocom::AccessControlEntry> list;
        if (c.ok) {
            serializeAccessList(r, list);
            EXPECT_EQ(list.size(), 1u);
        } else {
            try {
                serializeAccessList(r, list);
                ADD_FAILURE();
            } catch (const orvo::ArchiveException& e) {
                EXPECT_STREQ(e.what(), "Corrupted access control list");
            }
        }
    }
    // A count beyond the limit is refused before any entry.
    KivArchive w;
    w.startMemoryWrite(35);
    std::uint32_t count = 0x100001;
    w.moveCount(count);
    KivArchive r;
    r.startMemoryRead(w.content(), 35);
    std::vector<orvocom::AccessControlEntry> list;
    EXPECT_THROW(serializeAccessList(r, list), orvo::ArchiveException);
}

TEST(KivFileKinds, UserUnitsTextIsTheUnitsElement)
{
    Kiv kiv;
    std::vector<orvo::String> warnings;
    KivArchive out;
    out.startMemoryWrite(34);
    kiv.serialize(out);
    const std::string bytes(out.content().begin(), out.content().end());
    EXPECT_NE(bytes.find("units"), std::string::npos) << "an empty model is an empty units element";
    // Read back it is no user units at all: an older version loses nothing.
    auto back = roundTrip(kiv, 34, warnings);
    EXPECT_TRUE(back->userUnitsText.empty());
    roundTrip(*back, 33, warnings);
    EXPECT_FALSE(holds(warnings, L"User defined units can't be stored in KIV file versions prior to 3.33"));
    // A text the units model cannot read is carried as it is.
    back->userUnitsText = L"not xml";
    EXPECT_EQ(roundTrip(*back, 35, warnings)->userUnitsText, L"not xml");
    roundTrip(*back, 33, warnings);
    EXPECT_TRUE(holds(warnings, L"User defined units can't be stored in KIV file versions prior to 3.33"));
}

} // namespace
