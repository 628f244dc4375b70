// The META keys a definition reads itself, the identity section and its fast scan.

#include "orvocom/orvocom_kiv.h"

#include "orvo/orvo_stringtoint.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;
using orvocom::KivArchive;

TEST(KivMeta, ValuesAndTheirReadingRules)
{
    Kiv kiv;
    kiv.setMetaValue(L"MIN_COPRO_VERSION", L"1.2");
    kiv.metaEntries().push_back({L"MIN_COPRO_VERSION", L"9.9"});
    EXPECT_EQ(kiv.getMinCoproVersion(), L"1.2");
    kiv.metaEntries()[0].push_back(L"extra");
    kiv.setMetaValue(L"MIN_COPRO_VERSION", L"2.0");
    EXPECT_EQ(kiv.metaEntries()[0], (Kiv::MetaEntry{L"MIN_COPRO_VERSION", L"2.0"}));

    struct Case { Kiv::MetaEntry entry; std::int32_t optimize; };
    const Case optimize[] = {{{}, 0}, {{L"COMMS_READ_OPTIMIZE"}, 1}, {{L"COMMS_READ_OPTIMIZE", L"yes"}, 1},
                             {{L"COMMS_READ_OPTIMIZE", L"false"}, 2}};
    for (const Case& c : optimize) {
        Kiv k;
        if (!c.entry.empty())
            k.metaEntries().push_back(c.entry);
        EXPECT_EQ(k.getCommsReadOptimize(), c.optimize);
    }
    Kiv bad;
    bad.metaEntries().push_back({L"COMMS_READ_OPTIMIZE", L"maybe"});
    EXPECT_THROW(bad.getCommsReadOptimize(), orvo::BadStringConversion);

    EXPECT_EQ(kiv.getCoproIspMaxSize(), 0x62000u);
    kiv.setMetaValue(L"COPRO_ISP_MAX_SIZE_BYTES", L"1024");
    EXPECT_EQ(kiv.getCoproIspMaxSize(), 1024u);

    EXPECT_FALSE(kiv.isCoproBootloader());
    kiv.setEcuName(L" ABCPB");
    EXPECT_TRUE(kiv.isCoproBootloader());

    const std::pair<Kiv::MetaEntry, bool> customer[] = {{{L"CUSTOMER_KIV"}, true},
                                                        {{L"CUSTOMER_KIV", L"no"}, false},
                                                        {{L"CUSTOMER_KIV", L"garbage"}, true}};
    for (const auto& [entry, expected] : customer) {
        Kiv k;
        EXPECT_FALSE(k.isCustomerDefinition());
        k.metaEntries().push_back(entry);
        EXPECT_EQ(k.isCustomerDefinition(), expected);
    }

    kiv.setSystemConstant(L"a", L"1");
    kiv.setSystemConstant(L"b", L"2");
    kiv.setSystemConstant(L"a", L"3");
    EXPECT_EQ(*kiv.getSystemConstants(), (Kiv::MetaEntry{L"SYSTEM_CONSTANTS", L"a", L"3", L"b", L"2"}));

    kiv.metaEntries().push_back({L"BLOB_RW_SIZE", L"", L"16", L"0"});
    kiv.metaEntries().push_back({L"BLOB_RW_SIZE", L"Cal", L"64", L"32"});
    kiv.metaEntries().push_back({L"BLOB_RW_SIZE", L"", L"8", L"4"});
    kiv.metaEntries().push_back({L"BLOB_RW_SIZE", L"other", L"1", L"1"});
    std::int32_t r = -1, w = -1;
    kiv.getBlobReadWriteSize(L"cal", r, w);
    EXPECT_EQ(r, 64);
    EXPECT_EQ(w, 32);
    kiv.getBlobReadWriteSize(L"unknown", r, w);
    EXPECT_EQ(r, 16);
    EXPECT_EQ(w, 4);

    kiv.metaEntries().push_back({L"UNSECURE_PAGES", L"0x12", L"junk", L"3"});
    kiv.rebuildUnsecurePages();
    ASSERT_EQ(kiv.unsecurePages().size(), 2u);
    EXPECT_TRUE(kiv.isInUnsecurePages(EcuDataRef{0x12FF, 1, 0}));
    EXPECT_FALSE(kiv.isInUnsecurePages(EcuDataRef{0x1300, 1, 0}));
    EXPECT_TRUE(kiv.isInUnsecurePages(EcuDataRef{0x300, 1, 0}));

    kiv.metaEntries().push_back({L"pin_config", L"J1"});
    kiv.erasePinConfig();
    EXPECT_FALSE(kiv.hasPinConfig());
}

std::vector<std::uint8_t> saved(const Kiv& kiv)
{
    KivArchive ar;
    ar.startMemoryWrite(31);
    const_cast<Kiv&>(kiv).serialize(ar);
    return ar.content();
}

TEST(KivMeta, IdentityIsCompletedOnReadingAndFoundByTheScan)
{
    Kiv kiv;
    kiv.setEcuName(L"ECU9");
    kiv.setEcuVersion(L"1.1");
    kiv.metaEntries().push_back({L"CUSTOMER_KIV"});
    kiv.identity().setString("Market", L"EU");
    kiv.setIdentity(kiv.identity());
    const std::vector<std::uint8_t> bytes = saved(kiv);

    KivArchive in;
    in.startMemoryRead(bytes);
    Kiv back;
    back.serialize(in);
    EXPECT_EQ(back.identity().getString("Name"), L"ECU9    ");
    EXPECT_EQ(back.identity().getString("Market"), L"EU");
    EXPECT_EQ(back.identity().getString("DefinitionType"), L"kiv");
    EXPECT_TRUE(back.identity().getBool("RestrictedAccess"));
    // Completing again changes nothing.
    const auto entries = back.metaEntries();
    back.completeIdentity();
    EXPECT_EQ(back.metaEntries(), entries);

    // The scan finds the stored identity of this name and version, not another one.
    struct Case { const wchar_t* name; const wchar_t* version; bool found; };
    const Case cases[] = {{L"ECU9", L"1.1", true}, {L"ECU9", L"1.2", false}, {L"OTHER", L"1.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivArchive ar;
        ar.startMemoryRead(bytes);
        Kiv k;
        k.setEcuName(c.name);
        k.setEcuVersion(c.version);
        EXPECT_EQ(k.scanIdentity(ar), c.found);
        EXPECT_EQ(k.identity().getString("Market"), c.found ? L"EU" : L"");
    }
}

TEST(KivMeta, OneFamilyGetsItsInputsCompleted)
{
    for (const wchar_t* name : {L"VYK94", L"VYK95"}) {
        SCOPED_TRACE(name);
        Kiv kiv;
        kiv.setEcuName(name);
        for (std::int32_t n : {3, 15}) {
            orvocom::Parameter* p = kiv.createParameter();
            p->KivItem::setName(orvo::String::Format(L"Analog %02d", int(n)));
        }
        kiv.findParameter(L"Analog 15")->setAttribute(L"pullup", L"1");
        kiv.addItem(std::make_unique<orvocom::Option>(&kiv, L"MAP source", EcuDataRef{0x10, 2, 0}));
        kiv.setEndianMode(2);
        const std::vector<std::uint8_t> bytes = saved(kiv);
        KivArchive in;
        in.startMemoryRead(bytes);
        Kiv back;
        back.serialize(in);
        const bool family = name == std::wstring(L"VYK94");
        const orvocom::Parameter* oxygen = back.findParameter(L"Analog 03");
        EXPECT_EQ(oxygen->getAttribute(L"input_name"), family ? L"Oxygen 2" : L"");
        EXPECT_EQ(oxygen->getAttribute(L"pullup"), family ? L"47000" : L"");
        const orvocom::Parameter* spare = back.findParameter(L"Analog 15");
        EXPECT_FALSE(spare->hasAttribute(L"input_name"));
        EXPECT_EQ(spare->getAttribute(L"pullup"), L"1");
        const orvocom::Option* source = back.findOption(L"MAP source");
        const std::vector<std::uint8_t> expected = family ? std::vector<std::uint8_t>{0, 5} : std::vector<std::uint8_t>();
        EXPECT_EQ(source->defaultValues(), expected);
        EXPECT_EQ(source->getAttribute(L"a2d_in"), family ? L"1" : L"");
    }
}

} // namespace
