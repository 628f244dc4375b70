#include "orvocom/orvocom_profilespace.h"

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using orvocom::EcuDataRef;
using orvocom::Kiv;

struct Folder
{
    Folder()
    {
        char pattern[] = "/tmp/profileXXXXXX";
        if (::mkdtemp(pattern))
            path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string path;
};

/// A profile file as the writer of another program lays it out.
void writeProfileFile(const std::string& path, const char* name, const char* version, const std::vector<const wchar_t*>& profiles,
                      const std::vector<std::uint8_t>& region, const char* notes)
{
    Corvane5::LegacySession session;
    CV5_Item* root = CV5_getRoot(session.handle());
    Corvane5::setUtf16(root, 1002, orvo::FromUtf8(name));
    char five[5] = {};
    std::memcpy(five, version, std::min<std::size_t>(5, std::strlen(version)));
    CV5_setValue(root, 1003, five, 5);
    CV5_Item* section = Corvane5::appendItem(root, 208);
    CV5_Item* n = Corvane5::appendItem(Corvane5::appendItem(section, 138), 135);
    Corvane5::insertData(n, notes, std::uint32_t(std::strlen(notes)));
    const std::uint8_t one = 1;
    CV5_setValue(n, 6053, &one, 1);
    for (const wchar_t* p : profiles)
        Corvane5::setUtf16(Corvane5::appendItem(section, 208), 1002, orvo::String(p));
    Corvane5::insertData(Corvane5::appendItem(Corvane5::appendItem(root, 146), 135), region.data(), std::uint32_t(region.size()));
    ASSERT_EQ(session.saveToFile(orvo::FromUtf8(path)), CV5_OK);
}

TEST(ProfileSpace, LoadsBytesProfilesAndNotes)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setEcuName(L"SPRINT");
    kiv->setEcuVersion(L"1.4");
    orvocom::Region* r = kiv->createRegion();
    r->setStart(EcuDataRef{0x100, 1, 0});
    r->setKind(3);
    r->setChecksumLocation(EcuDataRef{0x10F, 1, 0});
    r->deriveLength();
    kiv->addItem(std::make_unique<orvocom::Profile>(kiv.get(), L"base"));
    kiv->addItem(std::make_unique<orvocom::Profile>(kiv.get(), L"race"));
    orvocom::EcuIdentity asked;
    Kiv::setLoader([&](const orvocom::EcuIdentity& id) -> orvo::RefCountedGuardedPtr<Kiv> {
        asked = id;
        return id.getName() == L"SPRINTXX" ? kiv : orvo::RefCountedGuardedPtr<Kiv>();
    });

    Folder dir;
    std::vector<std::uint8_t> region(0x20);
    for (std::size_t i = 0; i < region.size(); ++i)
        region[i] = std::uint8_t(i + 1);
    const std::string path = dir.path + "/p.orvpr";
    writeProfileFile(path, "SPRINTXXYY", "1.4", {L"race", L"__GLOBAL_PROFILE__", L"missing"}, region, "tuned \xc3\xa9");

    orvocom::ProfileSpace space;
    EXPECT_TRUE(space.getProfiles().empty());
    std::uint8_t b = 0xEE;
    EXPECT_TRUE(space.readBytes(EcuDataRef{0x100, 1, 0}, &b, nullptr)) << "an empty space answers, never fails";
    ASSERT_TRUE(space.load(orvo::FromUtf8(path)));
    EXPECT_EQ(asked.getName(), L"SPRINTXX") << "the name is cut to 8 characters";
    EXPECT_EQ(asked.getVersionEntry(), L"1.4  ") << "the version is padded to 5";
    EXPECT_EQ(space.getProfiles(), (std::vector<std::int32_t>{1, -1}));
    ASSERT_EQ(space.messages().size(), 1u);
    EXPECT_EQ(space.messages()[0], L"\"missing\" Profile does not appear to exist");
    EXPECT_EQ(space.getNotes(), L"tuned \u00e9");
    EXPECT_EQ(space.getKiv(), kiv.get());
    EXPECT_EQ(kiv->getCalibration(), &space);
    std::uint8_t bytes[16];
    ASSERT_TRUE(space.readBytes(EcuDataRef{0x100, 16, 0}, bytes, nullptr));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 16), std::vector<std::uint8_t>(region.begin(), region.begin() + 16))
        << "a longer blob is cut to the region";
    EXPECT_EQ(space.getName(), orvo::FromUtf8(path));

    int told = 0;
    space.notesChanged.connect([&] { ++told; });
    EXPECT_TRUE(space.setNotes(L"other"));
    EXPECT_EQ(told, 0);

    // No definition for the identity: false and empty.
    writeProfileFile(dir.path + "/q.orvpr", "NOBODY", "1.0", {}, region, "");
    EXPECT_FALSE(space.load(orvo::FromUtf8(dir.path + "/q.orvpr")));
    EXPECT_TRUE(space.getProfiles().empty());
    EXPECT_EQ(space.getKiv(), nullptr);
    EXPECT_EQ(kiv->getCalibration(), nullptr);
    EXPECT_FALSE(space.load(orvo::FromUtf8(dir.path + "/none.orvpr")));
    Kiv::setLoader({});
}

} // namespace
