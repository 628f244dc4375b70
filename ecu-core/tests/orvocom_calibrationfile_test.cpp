#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationaspect.h"
#include "orvocom/orvocom_calibrationfilereader.h"

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_ecudef.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_definition.h"
#include "orvocom_test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvocom::Calibration;
using orvocom::EcuDataRef;
using orvocom::Kiv;
using Messages = orvocom::ICalibration::Messages;
using Bytes = std::vector<std::uint8_t>;

using orvocom::test::Scratch;

orvocom::Region* addRegion(Kiv& kiv, const wchar_t* name, std::uint32_t start, std::uint32_t length, std::uint16_t tag = 0)
{
    orvocom::Region* r = kiv.createRegion();
    r->KivItem::setName(name);
    r->setStart(EcuDataRef{start, 1, tag});
    r->setKind(3); // no checksum: the bytes round-trip untouched
    r->setChecksumLocation(EcuDataRef{start + length - 1, 1, tag});
    r->deriveLength();
    return r;
}

orvo::RefCountedGuardedPtr<Kiv> definition(const wchar_t* version = L"1.4")
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setEcuName(L"SPRINT");
    kiv->setEcuVersion(version);
    kiv->setIdentity(orvocom::EcuIdentity(L"SPRINT", version));
    addRegion(*kiv, L"main", 0x8000, 0x1000);
    addRegion(*kiv, L"tagged", 0x1234, 0x10, 1);
    auto base = std::make_unique<orvocom::test::GridMap>(nullptr, L"Fuel", EcuDataRef{0x8000, 2, 0});
    base->setShape({3, 4});
    kiv->addItem(std::move(base));
    auto* logMap = static_cast<orvocom::LogMap*>(kiv->addItem(std::make_unique<orvocom::LogMap>(nullptr, L"Lambda")));
    logMap->setMapBaseIndex(0);
    logMap->setUseModifierMap(true);
    return kiv;
}

using orvocom::test::Loader;

Bytes sessionImage(Corvane5::LegacySession& session);

Bytes image(Calibration& cal)
{
    Bytes bytes;
    Messages m;
    EXPECT_EQ(cal.saveToBuffer(bytes, m), 0);
    return bytes;
}

TEST(CalibrationFile, EverythingRoundTrips)
{
    auto kiv = definition();
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    Bytes main(0x1000);
    for (std::size_t i = 0; i < main.size(); ++i)
        main[i] = std::uint8_t(i * 13);
    Bytes states(0x1000, 0);
    states[5] = 0xC1; // locked, never supplied and a caller's mark
    cal->writeBytesWithStates(EcuDataRef{0x8000, 0x1000, 0}, main.data(), states.data(), false);
    cal->writeBytes(EcuDataRef{0x1234, 3, 1}, main.data(), 0, false);
    const orvocom::LogMap* logMap = kiv->getLogMap(0);
    cal->setLogMapCell(logMap, 2, 3, 1.5f, 0.25f, 4);
    ASSERT_TRUE(cal->setLogMapTarget(logMap, 1, 1, orvocom::Var(0x1234, orvocom::Var::UInt16)));
    orvocom::Var before;
    cal->getLogMapTarget(logMap, 1, 1, before);
    ASSERT_EQ(before.payload, 0x1234u);
    cal->setLogMapModifier(logMap, 0, 2, 2.5f);
    cal->setNotes(L"Notes \u00e9\u4e2d");
    cal->setFileText(L"free text");
    cal->setProperty(L"Tuner", L"A. N. Other");
    cal->setProperty(L"Car", L"Blue");
    cal->setValueForKey(L"zoom", orvo::Variant(3));
    cal->setLayoutText(L"<layout/>");
    cal->setExtensionSources({orvocom::ExtensionFileSource::fromText(L"pins.json", R"({"pins":[]})")});

    Scratch dir;
    Messages m;
    ASSERT_EQ(cal->save(dir.file("a.cal"), m), 0) << (m.empty() ? "" : orvo::ToUtf8(m[0]));
    Loader loader;
    loader.known.push_back(kiv);
    orvo::RefCountedGuardedPtr<Kiv> found;
    Messages warnings;
    auto back = Calibration::loadFile(dir.file("a.cal"), found, warnings);
    ASSERT_TRUE(back);
    EXPECT_EQ(found.get(), kiv.get());
    EXPECT_TRUE(warnings.empty()) << orvo::ToUtf8(warnings[0]);
    EXPECT_TRUE(back->hasSameData(*cal));
    EXPECT_EQ(back->regionStates(0), cal->regionStates(0)) << "the high state bits survive";
    EXPECT_EQ(back->regionStates(0)[5], 0xC1);
    EXPECT_EQ(back->loadedData(0), back->regionData(0));
    float value = 0, weight = 0;
    std::uint8_t state = 0;
    ASSERT_TRUE(back->getLogMapCell(logMap, 2, 3, value, weight, &state));
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(weight, 0.25f);
    EXPECT_EQ(state, 4);
    orvocom::Var target;
    back->getLogMapTarget(logMap, 1, 1, target);
    EXPECT_EQ(target.payload, 0x1234u);
    back->getLogMapModifier(logMap, 0, 2, value);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(back->getNotes(), cal->getNotes());
    EXPECT_EQ(back->getFileText(), L"free text");
    EXPECT_EQ(back->getPropertyCount(), 2);
    EXPECT_EQ(back->findProperty(L"Tuner"), L"A. N. Other");
    EXPECT_EQ(back->valueForKey(L"zoom", orvo::Variant()).toInt(), 3);
    EXPECT_EQ(back->layoutText(), "<layout/>");
    ASSERT_EQ(back->extensionSources().size(), 1u);
    EXPECT_EQ(back->extensionSources()[0]->text, R"({"pins":[]})");
    EXPECT_EQ(back->extensionSources()[0]->fileName, L"pins.json");
    EXPECT_EQ(back->getName(), dir.file("a.cal"));
    EXPECT_EQ(back->producerVendor(), orvocom::vendorName());
    EXPECT_EQ(orvocom::readCalibrationNotes(dir.file("a.cal")), cal->getNotes());

    // A bare calibration writes none of the optional items.
    orvo::RefCountedGuardedPtr<Calibration> bare = Calibration::create(kiv.get());
    Corvane5::LegacySession session;
    bare->writeToSession(session, m);
    CV5_Item* root = CV5_getRoot(session.handle());
    for (std::uint16_t tid : {138, 148, 194, 187, 171, 139, 113})
        EXPECT_EQ(CV5_getItemCount(root, tid), 0u) << tid;
    EXPECT_EQ(Corvane5::getString(root, 2014), L"cal");
}

TEST(CalibrationFile, RegionsReadByAddressIntoMovedRegions)
{
    // The file's region spans 0x8000..0x8FFF; the definition now holds it at 0x8100..0x90FF.
    auto older = definition();
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(older.get());
    Bytes main(0x1000);
    for (std::size_t i = 0; i < main.size(); ++i)
        main[i] = std::uint8_t(i >> 4);
    cal->writeBytes(EcuDataRef{0x8000, 0x1000, 0}, main.data(), 0, false);
    const Bytes file = image(*cal);

    orvo::RefCountedGuardedPtr<Kiv> moved(new Kiv);
    moved->setIdentity(older->identity());
    addRegion(*moved, L"main", 0x8100, 0x1000);
    addRegion(*moved, L"tagged", 0x1234, 0x10, 1);
    Messages m;
    auto back = Calibration::loadFromMemoryForDefinition(file.data(), file.size(), *moved, m);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back->regionData(0).begin(), back->regionData(0).begin() + 0xF00),
              Bytes(main.begin() + 0x100, main.end()));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], L"Region data missing (uninitialized) for address range [x9000..x9100). 256 bytes.");
    EXPECT_EQ(m[1], L"Un-assigned (dropped) calibration data for address range [x8000..x8100). 256 bytes.");
}

TEST(CalibrationFile, MessagesNameRangesWithTheirTag)
{
    auto kiv = definition();
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    const Bytes file = image(*cal);
    orvo::RefCountedGuardedPtr<Kiv> without(new Kiv);
    without->setIdentity(kiv->identity());
    addRegion(*without, L"main", 0x8000, 0x1000);
    Messages m;
    Calibration::loadFromMemoryForDefinition(file.data(), file.size(), *without, m);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], L"Un-assigned (dropped) calibration data for address range [x0001000000001234..x0001000000001244). 16 bytes.");
}

TEST(CalibrationFile, ByIndexFilesAndBadLogMapSizes)
{
    // A file of the older layout: regions by index, a region blob 16 bytes too long, a log map
    // of the wrong size and one the definition lacks.
    auto kiv = definition();
    Corvane5::LegacySession session;
    CV5_Item* root = CV5_getRoot(session.handle());
    CV5_Item* id = Corvane5::appendItem(root, 170);
    CV5_setUtf8(id, 1002, "SPRINT");
    CV5_setValue(id, 1003, "1.4\0\0", 5);
    CV5_Item* r = Corvane5::appendItem(root, 146);
    Corvane5::setUtf16(r, 1002, orvo::String(L"renamed"));
    Bytes bytes(0x1010, 0x5A);
    Corvane5::insertData(Corvane5::appendItem(r, 135), bytes.data(), std::uint32_t(bytes.size()));
    CV5_Item* lm = Corvane5::appendItem(root, 168);
    Corvane5::setUtf16(lm, 1002, orvo::String(L"Lambda"));
    Corvane5::insertData(Corvane5::appendItem(lm, 135), bytes.data(), 8);
    CV5_Item* stranger = Corvane5::appendItem(root, 168);
    Corvane5::setUtf16(stranger, 1002, orvo::String(L"Elsewhere"));
    Corvane5::setUtf16(stranger, 1135, orvo::String(L"<logmap name=\"Elsewhere\"/>"));
    Bytes file;
    {
        CV5_Options o;
        o.flags = CV5_FLAG_MEMORY;
        file.resize(std::size_t(CV5_saveSize(session.handle(), &o)));
        o.size = file.size();
        o.source = file.data();
        ASSERT_EQ(CV5_save(session.handle(), &o), CV5_OK);
    }
    Messages m;
    auto back = Calibration::loadFromMemoryForDefinition(file.data(), file.size(), *kiv, m);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->regionData(0), Bytes(0x1000, 0x5A));
    const std::vector<orvo::String> want = {
        L"Region name mismatch (renamed vs main)",
        L"Region #0 size in calibration file does not match size defined in KIV.",
        L"Log Map Lambda: Data size in calibration file does not match ECU definition file.",
    };
    EXPECT_EQ(m, want);

    orvocom::CalibrationFileReader reader(file.data(), file.size());
    EXPECT_EQ(reader.identity().getName(), L"SPRINT");
    EXPECT_EQ(reader.identity().getString("Version"), L"1.4");
    EXPECT_EQ(reader.kind(), L"cal");
}

TEST(CalibrationFile, RecognitionIdentityAndVendors)
{
    Loader loader;
    auto kiv = definition();
    auto other = definition(L"2.0");
    loader.known = {kiv, other};
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    Scratch dir;
    Messages m;
    ASSERT_EQ(cal->save(dir.file("a.cal"), m), 0);
    std::ofstream(dir.path + "/short.cal") << "CORVANE ";
    std::ofstream(dir.path + "/text.cal") << "just some text, not a calibration";

    struct Case
    {
        const char* file;
        const char* message;
    } cases[] = {
        {"short.cal", "Failed to read file - size is too small to be a valid calibration file: "},
        {"text.cal", "This file does not appear to be a Teskv4 calibration file"},
        {"missing.cal", "Failed to open file \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        orvo::RefCountedGuardedPtr<Kiv> none;
        try {
            Calibration::loadFile(dir.file(c.file), none, m);
            ADD_FAILURE() << "loaded";
        } catch (const orvocom::BadCalibration& e) {
            EXPECT_EQ(orvo::ToUtf8(e.message()).rfind(c.message, 0), 0u) << orvo::ToUtf8(e.message());
        }
    }

    // Another version of the definition is identified as such.
    try {
        Calibration::loadForDefinition(dir.file("a.cal"), *other, m);
        ADD_FAILURE() << "loaded";
    } catch (const orvocom::IncorrectCalibration& e) {
        EXPECT_EQ(e.message(), L"Incorrect Calibration: loading " + kiv->identity().getDescription() + L" for " +
                                   other->identity().getDescription());
    }
    EXPECT_FALSE(Calibration::loadIfMatching(dir.file("a.cal"), *other, m));
    EXPECT_TRUE(Calibration::loadIfMatching(dir.file("a.cal"), *kiv, m));
    orvocom::EcuIdentity id;
    EXPECT_TRUE(Calibration::readFileIdentity(dir.file("a.cal"), &id));
    EXPECT_TRUE(id.compare(kiv->identity()));
    EXPECT_FALSE(Calibration::readFileIdentity(dir.file("text.cal"), nullptr));
    auto opened = Calibration::open(dir.file("a.cal"), m);
    ASSERT_TRUE(opened);
    EXPECT_EQ(kiv->getCalibration(), opened.get());
    kiv->setCalibration(nullptr);

    struct Vendor
    {
        std::vector<orvo::String> accepted;
        const wchar_t* vendor;
        bool ok;
    } vendors[] = {
        {{L"*"}, L"Anyone", true},           {{L"Partner"}, L"Partner", true}, {{L"Partner"}, L"Third", false},
        {{L"Partner"}, L"ORVO", true},       {{}, L"ORVO", true},              {{}, L"Other", false},
        {{}, L"", true},
    };
    const orvo::String ownVendor = orvocom::vendorName();
    for (const auto& v : vendors) {
        SCOPED_TRACE(orvo::ToUtf8(v.vendor));
        Calibration::setAcceptedVendors(v.accepted);
        EXPECT_EQ(Calibration::isVendorAccepted(v.vendor), v.ok || v.vendor == ownVendor);
    }
    Calibration::setAcceptedVendors({L"Partner"});
    orvocom::setVendorName(L"Third");
    ASSERT_EQ(cal->save(dir.file("third.cal"), m), 0);
    orvocom::setVendorName(ownVendor);
    EXPECT_THROW(Calibration::loadForDefinition(dir.file("third.cal"), *kiv, m), orvocom::CalibrationException);
    Calibration::setAcceptedVendors({});
}

TEST(CalibrationFile, SaveResultsNotesAndKinds)
{
    auto kiv = definition();
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    cal->setNotes(L"hello");
    Scratch dir;
    Messages m;
    std::ofstream(dir.path + "/ro.cal") << "x";
    std::filesystem::permissions(dir.path + "/ro.cal", std::filesystem::perms::owner_read);
    struct Case
    {
        const char* name;
        orvo::String path;
        std::int32_t result;
    } cases[] = {
        {"written", dir.file("ok.cal"), 0},
        {"a folder", orvo::FromUtf8(dir.path), 5},
        {"no such folder", dir.file("none/x.cal"), 5},
        {"read-only", dir.file("ro.cal"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cal->save(c.path, m), c.result);
    }
    EXPECT_TRUE(cal->saveFile(dir.file("plain.cal")));

    std::ofstream(dir.path + "/text.txt") << "no calibration here";
    struct Notes
    {
        orvo::String path;
        orvo::String text;
    } notes[] = {
        {orvo::String(), orvo::String()},
        {dir.file("ok.cal"), L"hello"},
        {dir.file("missing.cal"), L"Cannot read from file."},
        {dir.file("text.txt"), orvo::String()},
    };
    for (const auto& n : notes) {
        SCOPED_TRACE(orvo::ToUtf8(n.path));
        EXPECT_EQ(orvocom::readCalibrationNotes(n.path), n.text);
    }

    // The calibration of a partial calibration says so; an older file without the kind value
    // is told by its items.
    orvocom::CalibrationAspect aspect;
    cal->setAspect(&aspect);
    Corvane5::LegacySession session;
    cal->writeToSession(session, m);
    cal->setAspect(nullptr);
    CV5_Item* root = CV5_getRoot(session.handle());
    EXPECT_EQ(Corvane5::getString(root, 2014), L"aspect");
    CV5_deleteValue(root, 2014);
    const Bytes file = sessionImage(session);
    orvocom::CalibrationFileReader reader(file.data(), file.size());
    EXPECT_EQ(reader.kind(), L"aspect");
}

TEST(CalibrationFile, EncipheredFormRoundTrips)
{
    Loader loader;
    auto kiv = definition();
    loader.known = {kiv};
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
    const Bytes some = {1, 2, 3, 4, 5};
    cal->writeBytes(EcuDataRef{0x8010, 5, 0}, some.data(), 0, false);
    Scratch dir;
    Messages m;
    const Bytes key = {'s', 'e', 'c', 'r', 'e', 't'};
    ASSERT_TRUE(cal->saveEncrypted(dir.file("e.cal"), key, m));
    const auto size = std::filesystem::file_size(dir.path + "/e.cal");
    EXPECT_EQ(size % 8, 0u);
    EXPECT_EQ(size, (image(*cal).size() + 7) / 8 * 8);
    auto back = Calibration::loadEncrypted(dir.file("e.cal"), key, m);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hasSameData(*cal));
    try {
        Calibration::loadEncrypted(dir.file("e.cal"), Bytes{'w', 'r', 'o', 'n', 'g'}, m);
        ADD_FAILURE() << "loaded";
    } catch (const orvocom::BadCalibration& e) {
        EXPECT_EQ(e.message(), L"Not a valid corvane file");
    }
    std::ofstream(dir.path + "/tiny.cal") << "12345678";
    EXPECT_THROW(Calibration::loadEncrypted(dir.file("tiny.cal"), key, m), orvocom::BadCalibration);
}

} // namespace

namespace {

void writeTo(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes sessionImage(Corvane5::LegacySession& session)
{
    CV5_Options o;
    o.flags = CV5_FLAG_MEMORY;
    Bytes out(std::size_t(CV5_saveSize(session.handle(), &o)));
    o.size = out.size();
    o.source = out.data();
    CV5_save(session.handle(), &o);
    return out;
}

} // namespace

// Writes the seed corpora of the calibration, archive and profile fuzz targets under
// $CORPUS_ROOT/<target>/:
// ./ecu_core_tests --gtest_also_run_disabled_tests --gtest_filter=CalibrationFile.DISABLED_WriteFuzzCorpora
TEST(CalibrationFile, DISABLED_WriteFuzzCorpora)
{
    const char* rootEnv = std::getenv("CORPUS_ROOT");
    ASSERT_NE(rootEnv, nullptr);
    const std::string root = rootEnv;
    // Calibrations: plain, with everything, by index, of a moved definition.
    {
        const std::string dir = root + "/calibrationfile_fuzz/";
        orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new Kiv);
        kiv->setEcuName(L"SPRINT");
        kiv->setEcuVersion(L"1.4");
        addRegion(*kiv, L"a", 0x8000, 0x100);
        addRegion(*kiv, L"b", 0x9000, 0x100);
        kiv->addItem(std::make_unique<orvocom::LogMap>(nullptr, L"Lambda"));
        orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv.get());
        writeTo(dir + "plain.cal", image(*cal));
        Bytes some(0x100, 0x42);
        cal->writeBytes(EcuDataRef{0x8000, 0x100, 0}, some.data(), 0x81, false);
        cal->setNotes(L"notes");
        cal->setFileText(L"text");
        cal->setProperty(L"k", L"v");
        cal->setValueForKey(L"s", orvo::Variant(1));
        cal->setLayoutText(L"<l/>");
        cal->setExtensionSources({orvocom::ExtensionFileSource::fromText(L"p.json", R"({"pins":[]})")});
        writeTo(dir + "full.cal", image(*cal));
        Messages m;
        cal->saveEncrypted(orvo::FromUtf8(dir + "enciphered.cal"), Bytes{'k', 'e', 'y'}, m);
        Corvane5::LegacySession session;
        CV5_Item* r = CV5_getRoot(session.handle());
        CV5_Item* id = Corvane5::appendItem(r, 170);
        CV5_setUtf8(id, 1002, "SPRINT");
        CV5_setValue(id, 1003, "1.4\0\0", 5);
        CV5_Item* region = Corvane5::appendItem(r, 146);
        Corvane5::insertData(Corvane5::appendItem(region, 135), some.data(), 0x80);
        CV5_Item* lm = Corvane5::appendItem(r, 168);
        Corvane5::setUtf16(lm, 1002, orvo::String(L"Other"));
        Corvane5::setUtf16(lm, 1135, orvo::String(L"<logmap name=\"Other\" base=\"x\"/>"));
        writeTo(dir + "byindex.cal", sessionImage(session));
        writeTo(dir + "text.cal", Bytes{'C', 'O', 'R', 'V', 'A', 'N', 'E', ' ', 'v', '5', '\n'});
    }
    // Archives: each version and option.
    {
        const std::string dir = root + "/ecudefarchive_fuzz/";
        int n = 0;
        for (std::int32_t version : {1, 2, 3})
            for (std::uint16_t encryption : {0, 1})
                for (std::uint16_t compression : {0, 1}) {
                    if (version == 1 && (encryption || !compression))
                        continue;
                    orvo::TStdStringStream s;
                    orvocom::EcuDef writer(s, orvocom::EcuIdentity(L"SPRINT", L"1.4"), version);
                    orvocom::EcuDefEntry e;
                    e.type = 2;
                    e.compression = compression;
                    e.encryption = encryption;
                    e.hmac = encryption;
                    e.passwordHash = encryption;
                    e.attributes = version > 1 ? R"({"a":1})" : "";
                    orvo::TStdStringStream payload(std::string(300, 'p'));
                    writer.addEntry(e, payload, encryption ? "secret" : "");
                    if (version > 1) {
                        orvocom::EcuDefEntry f;
                        f.type = 3;
                        f.compression = 0;
                        orvo::TStdStringStream more("firmware");
                        writer.addEntry(f, more, "");
                    }
                    writeTo(dir + "archive" + std::to_string(n++) + ".ecudef", Bytes(s.str().begin(), s.str().end()));
                }
    }
    // Profile files.
    {
        const std::string dir = root + "/profilefile_fuzz/";
        for (int variant = 0; variant < 3; ++variant) {
            Corvane5::LegacySession session;
            CV5_Item* r = CV5_getRoot(session.handle());
            Corvane5::setUtf16(r, 1002, orvo::String(L"SPRINT"));
            CV5_setValue(r, 1003, "1.4\0\0", 5);
            if (variant == 2)
                CV5_setUtf8(r, 1135, R"({"Name":"SPRINT","Version":"1.4"})");
            CV5_Item* section = Corvane5::appendItem(r, 208);
            CV5_Item* notes = Corvane5::appendItem(Corvane5::appendItem(section, 138), 135);
            Corvane5::insertData(notes, "notes", 5);
            for (const wchar_t* p : {L"base", L"__GLOBAL_PROFILE__", L"missing"})
                Corvane5::setUtf16(Corvane5::appendItem(section, 208), 1002, orvo::String(p));
            Bytes bytes(variant == 1 ? 0x300 : 0x80, 0x33);
            Corvane5::insertData(Corvane5::appendItem(Corvane5::appendItem(r, 146), 135), bytes.data(),
                                 std::uint32_t(bytes.size()));
            writeTo(dir + "profile" + std::to_string(variant) + ".orvpr", sessionImage(session));
        }
    }
}
