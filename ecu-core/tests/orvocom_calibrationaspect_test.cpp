#include "orvocom/orvocom_calibrationaspect.h"

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibrationconverter.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom_test_files.h"
#include "orvocom_test_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orvocom;
using namespace orvocom::test;
using Aspect = CalibrationAspect;

TEST(CalibrationAspect, ItemsStartEmptyAndAreShared)
{
    const auto item = orvocom::CalibrationAspect::createItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->name.empty());
    EXPECT_TRUE(item->attributes.empty());
    EXPECT_TRUE(item->values.empty());
    EXPECT_TRUE(item->texts.empty());
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_NE(orvocom::CalibrationAspect::createItem(), item) << "a new item each time";
}

/// An item of the dims whose elements are the texts, numbers where they read as one.
Aspect::ItemPtr itemOf(std::vector<std::int32_t> dims, std::vector<std::string> texts)
{
    auto item = Aspect::createItem();
    item->name = L"item";
    item->dims = std::move(dims);
    item->texts = std::move(texts);
    for (const std::string& t : item->texts)
        item->values.push_back(Var::fromString(orvo::FromUtf8(t)));
    return item;
}

std::string readFile(const orvo::String& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const orvo::String& path, const std::string& text)
{
    std::ofstream(path.utf8_string(), std::ios::binary) << text;
}

TEST(CalibrationAspect, ValuesTextsRoundTrip)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> dims;
        std::vector<std::string> texts;
        const char* text;
    } cases[] = {
        {"a scalar alone", {}, {"-3"}, "-3"},
        {"a quoted text", {}, {"\""}, R"("\"")"},
        {"one axis", {3}, {"1", "2.5", "-5.5"}, "[ 1 2.5 -5.5 ]"},
        {"three by two", {3, 2}, {"1", "2", "3", "4", "5", "-5.5"}, "[ 1 2 3;\n  4 5 -5.5 ]"},
        {"two blocks", {2, 1, 2}, {"1", "2", "3", "4"}, "[ 1 2 ]\n[ 3 4 ]"},
        {"escapes", {2}, {"a\\b\t\n\r\x01", "\xC3\xA9\xF0\x9F\x98\x80"}, R"([ "a\\b\t\n\r\x0001" "\x00E9\xD83D\xDE00" ])"},
        {"texts and numbers", {2}, {"Off", "1e3"}, "[ \"Off\" 1e3 ]"},
        {"no elements", {0}, {}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto item = itemOf(k.dims, k.texts);
        const std::string text = Aspect::valuesText(*item);
        EXPECT_EQ(text, k.text);
        auto back = itemOf(k.dims, {});
        Aspect::parseValuesText(*back, text);
        EXPECT_EQ(back->texts, item->texts);
        ASSERT_EQ(back->values.size(), item->values.size());
        for (std::size_t i = 0; i < item->values.size(); ++i)
            EXPECT_EQ(back->values[i], item->values[i]) << i;
    }
    EXPECT_EQ(itemOf({}, {"-5.5"})->values[0].toDouble(), -5.5);
    EXPECT_THROW(itemOf({2}, {"1"})->valueTextEscaped(1), orvo::Exception);
}

TEST(CalibrationAspect, ValuesTextsThatDoNotReadNameTheirPosition)
{
    struct Case
    {
        const char* text;
        const char* error; // empty: reads
    } cases[] = {
        {"[ 1 2 , 3 ]", "fuel (1,7): "},
        {"[ 1 2;\n  3 - ]", "fuel (2,7): "},
        {"[ 1 2", "fuel (1,6): "},
        {"- \"x\"", "fuel (1,3): "},
        {"[ 1 2 ] junk", ""},
        {"[ 1 2 3 4 5 6 7 ; 8 ; 9 ]", ""},
        {"", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        auto item = itemOf({2, 2}, {});
        item->name = L"fuel";
        try {
            Aspect::parseValuesText(*item, k.text);
            EXPECT_STREQ(k.error, "");
            EXPECT_EQ(item->texts.size(), 4u);
        } catch (const orvo::Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, std::string(k.error).size()), k.error) << message;
            EXPECT_NE(message.find("Unexpected symbol"), std::string::npos) << message;
            EXPECT_STRNE(k.error, "");
        }
    }
}

struct Definition
{
    Definition(const wchar_t* version = L"1.0")
    {
        c.kiv->setEcuName(L"SPRINT");
        c.kiv->setEcuVersion(version);
        c.kiv->setIdentity(EcuIdentity(L"SPRINT", version));
    }
    Calibrated c{0x1000, 0x2000};
};

TEST(CalibrationAspect, TakesObjectsWithTheirShapeUnitsOldNamesAndShortestTexts)
{
    Definition d;
    Option* lambda = addOption(d.c, L"lambda", 0x1000, 2, Scaling{0.001, 0, true});
    Option* boost = addOption(d.c, L"boost", 0x1002, 2, Scaling{0.1, 0, true});
    Option* big = addOption(d.c, L"big", 0x1004, 4, Scaling{0.1, 0, true});
    Option* mode = addOption(d.c, L"mode", 0x1008);
    mode->setEnumerationIndex(addEnumeration(d.c, L"modes", {{L"Off", 0}, {L"On", 1}})->getIndex());
    Map* fuel = addMap(d.c, L"fuel", 0x1100, 3, 2);
    fuel->addOldName(L"fuel old");
    fuel->setUnits(orvo::units::UnitID(L"mV", L"voltage"));
    d.c.bind();
    setReal(*lambda, 0.5);
    setReal(*boost, 12.3);
    setReal(*big, 123456.7);
    setReal(*mode, 1);
    for (int i = 0; i < 6; ++i)
        setReal(*fuel, 10 + i, Axes{i % 3, i / 3});

    Aspect aspect;
    struct Case
    {
        const MetaObject* object;
        std::vector<std::int32_t> dims;
        std::string values;
        bool numeric;
    } cases[] = {
        {lambda, {}, "0.5", true},
        {boost, {}, "12.300", true}, // three significant digits, as decimals
        {big, {}, "123456.7", true},
        {mode, {}, "\"On\"", false},
        {fuel, {3, 2}, "[ 10 11 12;\n  13 14 15 ]", true},
    };
    for (const auto& k : cases) {
        const auto item = aspect.addObject(*k.object, *d.c.calibration);
        SCOPED_TRACE(item->name.utf8_string());
        EXPECT_EQ(item->dims, k.dims);
        EXPECT_EQ(Aspect::valuesText(*item), k.values);
        EXPECT_EQ(!item->values.front().isUndefined(), k.numeric);
        EXPECT_EQ(aspect.findItem(*k.object), item);
    }
    const auto fuelItem = aspect.findItem(*fuel);
    EXPECT_EQ(fuelItem->oldNames, std::vector<orvo::String>{L"fuel old"});
    EXPECT_EQ(fuelItem->units, orvo::units::UnitID(L"mV", L"voltage"));
    EXPECT_EQ(aspect.itemCount(), 5u);

    // Taking an object again replaces its item; removing it forgets its old names too.
    aspect.addObject(*fuel, *d.c.calibration);
    EXPECT_EQ(aspect.itemCount(), 5u);
    aspect.removeItem(MapId, aspect.findItem(*fuel).get());
    EXPECT_FALSE(aspect.containsObject(*fuel));
    fuel->setName(L"fuel old");
    EXPECT_FALSE(aspect.containsObject(*fuel));
}

TEST(CalibrationAspect, AppliesByNameOrOldNameConvertingUnits)
{
    Definition d;
    Option* idle = addOption(d.c, L"idle", 0x1000, 2);
    Option* volts = addOption(d.c, L"sensor", 0x1002, 2, Scaling{0.001, 0, true});
    volts->setUnits(orvo::units::UnitID(L"V", L"voltage"));
    Option* mode = addOption(d.c, L"mode", 0x1004);
    mode->setEnumerationIndex(addEnumeration(d.c, L"modes", {{L"Off", 0}, {L"On", 1}})->getIndex());
    mode->setUnits(orvo::units::UnitID(L"V", L"voltage"));
    Map* fuel = addMap(d.c, L"fuel", 0x1100, 2, 2);
    Table* axis = addTable(d.c, L"fuel axis", 0x1200, 2);
    d.c.bind();

    Aspect aspect;
    auto add = [&](std::int32_t kind, const wchar_t* name, std::vector<std::int32_t> dims,
                   std::vector<std::string> texts, std::vector<orvo::String> oldNames = {}, const wchar_t* units = nullptr) {
        auto item = itemOf(std::move(dims), std::move(texts));
        item->name = name;
        item->oldNames = std::move(oldNames);
        if (units)
            item->units = orvo::units::UnitID(units, L"voltage");
        aspect.addItem(kind, item);
    };
    add(OptionId, L"idle speed", {}, {"850"}, {L"idle (old)", L"idle"});
    add(OptionId, L"sensor", {}, {"2500"}, {}, L"mV");
    add(OptionId, L"mode", {}, {"On"}, {}, L"mV");
    add(MapId, L"fuel", {3, 3}, {"1", "2", "9", "3", "4", "9", "9", "9", "9"});
    add(TableId, L"fuel axis", {2}, {"5", "6"});
    add(OptionId, L"nowhere", {}, {"1"});

    aspect.applyTo(*d.c.calibration);
    EXPECT_EQ(real(*idle), 850) << "by its second old name";
    EXPECT_DOUBLE_EQ(real(*volts), 2.5) << "millivolts into volts";
    EXPECT_EQ(real(*mode), 1) << "an enumerated item goes by its text";
    const double expected[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(real(*fuel, Axes{i % 2, i / 2}), expected[i]) << "elements beyond the map are left out";
    EXPECT_EQ(real(*axis, Axes{1}), 6);
}

/// An aspect taken from a calibration of definition 1.0, with every part the files hold.
struct Taken
{
    Taken()
    {
        loader.known.push_back(d.c.kiv);
        idle = addOption(d.c, L"idle", 0x1000, 2);
        idle->addOldName(L"idle rpm");
        idle->addOldName(L"tick over");
        idle->setUnits(orvo::units::UnitID(L"rpm", L"speed"));
        limit = addOption(d.c, L"limit", 0x1002, 2);
        warm = addTable(d.c, L"warm  up", 0x1010, 3, 1, Scaling{0.5, 0, true});
        fuel = addMap(d.c, L"fuel", 0x1100, 3, 2, 2, Scaling{0.01, -100, true});
        d.c.bind();
        setReal(*idle, 800);
        setReal(*limit, 6500);
        for (int i = 0; i < 3; ++i)
            setReal(*warm, 1.5 * i, Axes{i});
        for (int i = 0; i < 6; ++i)
            setReal(*fuel, -5.5 + i, Axes{i % 3, i / 3});
        aspect.setIdentity(d.c.kiv->identity());
        aspect.setNotes(L"for the  track\nday");
        aspect.setLayout("<page a=\"1\"/>");
        for (const MetaObject* o : {static_cast<const MetaObject*>(idle), static_cast<const MetaObject*>(warm),
                                    static_cast<const MetaObject*>(fuel)})
            aspect.addObject(*o, *d.c.calibration);
    }
    /// The values taken, written into the definition's own calibration as 0 first.
    void clearValues()
    {
        d.c.bind();
        setReal(*idle, 0);
        for (int i = 0; i < 3; ++i)
            setReal(*warm, 0, Axes{i});
        for (int i = 0; i < 6; ++i)
            setReal(*fuel, 0, Axes{i % 3, i / 3});
    }
    void expectValues(ICalibration& cal) const
    {
        EXPECT_EQ(idle->readReal(Axes::empty(), nullptr, &cal).toDouble(), 800);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(warm->readReal(Axes{i}, nullptr, &cal).toDouble(), 1.5 * i);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(fuel->readReal(Axes{i % 3, i / 3}, nullptr, &cal).toDouble(), -5.5 + i);
    }

    orvocom::test::Loader loader;
    Definition d;
    Scratch scratch;
    Option* idle = nullptr;
    Option* limit = nullptr;
    Table* warm = nullptr;
    Map* fuel = nullptr;
    Aspect aspect;
    std::vector<orvo::String> messages;
};

void expectSameItems(const Aspect& a, const Aspect& b)
{
    EXPECT_EQ(a.itemCount(), b.itemCount());
    for (std::int32_t kind : Aspect::StoredKinds) {
        const auto* items = a.items(kind);
        if (!items)
            continue;
        for (const auto& [name, item] : *items) {
            SCOPED_TRACE(name.utf8_string());
            const auto* other = b.items(kind);
            ASSERT_NE(other, nullptr);
            const auto found = other->find(name);
            ASSERT_NE(found, other->end());
            EXPECT_EQ(found->second->units, item->units);
            EXPECT_EQ(found->second->oldNames, item->oldNames);
            EXPECT_EQ(found->second->dims, item->dims);
            EXPECT_EQ(found->second->texts, item->texts);
            EXPECT_EQ(found->second->values, item->values);
        }
    }
}

TEST(CalibrationAspect, XmlFilesRoundTrip)
{
    Taken t;
    auto text = itemOf({}, {"two  spaces"});
    text->name = L"label";
    t.aspect.addItem(StringId, text);
    const orvo::String path = t.scratch.file("set.aspectx");
    t.aspect.save(path, t.messages);
    EXPECT_TRUE(t.messages.empty());
    const std::string xml = readFile(path);
    EXPECT_NE(xml.find("dims=\"[3]\"><values>[ 0 1.50 3 ]</values>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("alt=\"idle rpm;tick over\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("[ -5.5 -4.5 -3.5;\n  -2.5 -1.5 -0.5 ]"), std::string::npos) << xml;

    Aspect back;
    back.load(path, t.messages);
    EXPECT_TRUE(t.messages.empty());
    expectSameItems(t.aspect, back);
    EXPECT_EQ(back.notes(), t.aspect.notes());
    EXPECT_EQ(back.layout(), t.aspect.layout());
    EXPECT_TRUE(back.identity().compare(t.aspect.identity()));
    EXPECT_EQ(back.findItem(*t.idle)->attributes.at(L"units"), t.aspect.findItem(*t.idle)->units.toString());

    t.clearValues();
    back.applyTo(*t.d.c.calibration);
    t.expectValues(*t.d.c.calibration);
    EXPECT_EQ(real(*t.limit), 6500) << "outside the aspect";
}

TEST(CalibrationAspect, LegacyFilesRoundTripThroughTheirDefinition)
{
    Taken t;
    const orvo::String path = t.scratch.file("set.aspect");
    t.aspect.save(path, t.messages);
    ASSERT_NE(t.aspect.calibration(), nullptr);
    t.expectValues(*t.aspect.calibration());

    Aspect back;
    back.load(path, t.messages);
    ASSERT_NE(back.calibration(), nullptr);
    EXPECT_EQ(back.calibration()->getAspect(), &back);
    expectSameItems(t.aspect, back);
    EXPECT_EQ(back.notes(), t.aspect.notes());
    EXPECT_EQ(back.layout(), t.aspect.layout());
    t.expectValues(*back.calibration());

    struct Case
    {
        const char* name;
        const char* file;
        std::string content;
        const char* error;
    } cases[] = {
        {"another extension", "set.cal", "", "CalibrationAspect::save: target file extension not handled"},
        {"not a partial calibration", "plain.aspect", "not one", "Failed to read file"},
        {"not an aspect element", "other.aspectx", "<other/>", "is not a partial calibration"},
        {"malformed XML", "broken.aspectx", "<aspect><objects>", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const orvo::String file = t.scratch.file(k.file);
        try {
            if (k.content.empty()) {
                back.save(file, t.messages);
            } else {
                writeFile(file, k.content);
                back.load(file, t.messages);
            }
            ADD_FAILURE() << "no error";
        } catch (const orvo::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(k.error), std::string::npos) << e.what();
        }
        expectSameItems(t.aspect, back);
        EXPECT_EQ(back.notes(), t.aspect.notes());
    }
    EXPECT_FALSE(std::filesystem::exists(t.scratch.file("set.cal").utf8_string()));

    // Without its definition a legacy file cannot be read, and the aspect stays as it was.
    t.loader.known.clear();
    EXPECT_THROW(back.load(path, t.messages), orvo::Exception);
    expectSameItems(t.aspect, back);
    ASSERT_NE(back.calibration(), nullptr);
}

TEST(CalibrationAspect, XmlWarningsSkipTheElementAndSyntaxErrorsChangeNothing)
{
    Taken t;
    const orvo::String path = t.scratch.file("set.aspectx");
    struct Case
    {
        const char* name;
        const char* objects;
        std::vector<std::string> warnings;
        std::size_t items;
        const char* error;
    } cases[] = {
        {"an unknown kind", "<curve name=\"c\"/><option name=\"o\"><values>1</values></option>", {"Unrecognised type: curve"}, 1, nullptr},
        {"no name", "<map dims=\"[2]\"/>", {"Name not specified for object: map"}, 0, nullptr},
        {"bad dims", "<map name=\"m\" dims=\"[2, -1]\"/><map name=\"n\" dims=\"x\"/><map name=\"h\" dims=\"[99999, 99999]\"/>"
         "<map name=\"k\" dims=\"[512, 513]\"/>",
         {"Invalid dimensions \"[2, -1]\" of object: m", "Invalid dimensions \"x\" of object: n",
          "Invalid dimensions \"[99999, 99999]\" of object: h", "Invalid dimensions \"[512, 513]\" of object: k"}, 0, nullptr},
        // The XML reader folds the line break of a text; character data keeps it.
        {"a values syntax error", "<table name=\"t\" dims=\"[2]\"><values>\n[ 1 ; , ]</values></table>", {}, 0, "t (1,8): "},
        {"one in character data", "<table name=\"t\" dims=\"[2]\"><values><![CDATA[\n[ 1 ; , ]]]></values></table>", {}, 0, "t (2,7): "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        writeFile(path, std::string("<aspect><notes>n</notes><objects>") + k.objects + "</objects></aspect>");
        Aspect read;
        read.addItem(OptionId, itemOf({}, {"1"}));
        std::vector<orvo::String> warnings;
        try {
            read.load(path, warnings);
            EXPECT_EQ(k.error, nullptr);
            EXPECT_EQ(read.itemCount(), k.items);
        } catch (const orvo::Exception& e) {
            ASSERT_NE(k.error, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(k.error).size()), k.error) << e.what();
            EXPECT_EQ(read.itemCount(), 1u) << "the aspect as it was";
            EXPECT_EQ(read.notes(), L"");
        }
        std::vector<std::string> got;
        for (const orvo::String& w : warnings)
            got.push_back(w.utf8_string());
        EXPECT_EQ(got, k.warnings);
    }
}

TEST(CalibrationAspect, ConvertingFromAnAspectOfAnotherVersionKeepsToItsObjects)
{
    Taken t;
    t.aspect.ensureCalibrationAndApply();
    ASSERT_NE(t.aspect.calibration(), nullptr);
    Definition next(L"2.0");
    Option* idle = addOption(next.c, L"idle speed", 0x1800, 2);
    idle->addOldName(L"idle");
    Option* limit = addOption(next.c, L"limit", 0x1802, 2);
    Map* fuel = addMap(next.c, L"fuel", 0x1900, 3, 2, 2, Scaling{0.01, -100, true});
    setReal(*limit, 7000);

    CalibrationConverter converter;
    converter.convert(*next.c.calibration, *t.aspect.calibration());
    EXPECT_EQ(real(*idle), 800) << "paired through its old name";
    EXPECT_DOUBLE_EQ(real(*fuel, Axes{2, 1}), -0.5);
    EXPECT_EQ(real(*limit), 7000) << "not in the aspect: left alone";
    EXPECT_FALSE(converter.isConverted(limit));
}

// Seeds for the partial-calibration fuzz targets:
// CORPUS_ROOT=fuzz/corpus ./ecu_core_tests --gtest_also_run_disabled_tests --gtest_filter=CalibrationAspect.DISABLED_WriteFuzzCorpora
TEST(CalibrationAspect, DISABLED_WriteFuzzCorpora)
{
    const char* root = std::getenv("CORPUS_ROOT");
    ASSERT_NE(root, nullptr);
    Taken t;
    auto text = itemOf({2}, {"two  spaces", "\xC3\xA9\xF0\x9F\x98\x80\t\""});
    text->name = L"label";
    t.aspect.addItem(StringId, text);
    t.aspect.save(orvo::FromUtf8(std::string(root) + "/aspectx_fuzz/full.aspectx"), t.messages);
    t.aspect.save(orvo::FromUtf8(std::string(root) + "/aspect_fuzz/full.aspect"), t.messages);
    const std::string image = readFile(orvo::FromUtf8(std::string(root) + "/aspect_fuzz/full.aspect"));
    writeFile(orvo::FromUtf8(std::string(root) + "/aspect_fuzz/cut.aspect"), image.substr(0, image.size() / 2));
    EXPECT_TRUE(t.messages.empty());
}

} // namespace
