#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "orvo_test_tempfolder.h"

namespace {

using Ext = orvocom::EcuDefExtension;

std::shared_ptr<Ext> loaded(std::initializer_list<const char*> files)
{
    auto ext = Ext::create();
    for (const char* f : files)
        ext->load(f, L"test.orvoedx");
    return ext;
}

const Ext::Pin& onlyPin(const Ext& ext)
{
    return *ext.connectors().at(0)->sections.at(0)->pins.at(0);
}

std::string pinFile(const char* members)
{
    return std::string(R"({"connectors": {"id": "J1", "sections": [{"id": "A", "pins": [{"id": "1")") + members +
           "}]}]}}";
}

TEST(EcuDefExtension, DefaultsOfAnEmptyExtension)
{
    auto ext = Ext::create();
    EXPECT_EQ(ext->defaultPinSize(), (Ext::Size{1.0, 1.0}));
    EXPECT_EQ(ext->defaultPinShape(), Ext::Circle);
    EXPECT_TRUE(ext->connectors().empty());
    EXPECT_EQ(Ext::fileFilter(), orvo::String(L"ECU Definition Extension Files (*.orvoedx)|*.orvoedx;*.?*edx"));
}

TEST(EcuDefExtension, LaterFilesMergeByIdIntoEarlierOnes)
{
    auto ext = loaded({R"({"ecu_family": "M1", "connectors": [{"id": "J1", "part": "P-1", "comment": "first",
                           "sections": {"id": "A", "pins": [{"id": "1", "func": "IGN"}]}}],
                          "timers": [{"id": 2, "name": "T2"}], "default_pin": {"size": [2, 3], "shape": "rect"}})",
                       R"({"connectors": [{"id": "J1", "comment": "second",
                           "sections": [{"id": "A", "pins": [{"id": "2"}], "diagram": {"shape": "circle"}}]},
                          {"id": "J2"}], "timers": {"id": 2.0, "channels": ["a", "b"]}, "unknown": 5})"});
    ASSERT_EQ(ext->connectors().size(), 2u);
    const auto& j1 = *ext->connectors()[0];
    EXPECT_EQ(j1.part, "P-1");
    EXPECT_EQ(j1.comment, "second");
    ASSERT_EQ(j1.sections.size(), 1u);
    const auto& section = j1.sections[0];
    ASSERT_EQ(section->pins.size(), 2u);
    EXPECT_EQ(section->pins[0]->func, "IGN");
    EXPECT_EQ(section->connector.lock().get(), &j1);
    EXPECT_EQ(section->pins[1]->section.lock(), section);
    ASSERT_EQ(section->diagram.size(), 1u);
    EXPECT_EQ(section->diagram[0]->shape, Ext::Circle);
    EXPECT_EQ(section->diagram[0]->strokeWidth, 1.0);
    ASSERT_EQ(ext->timers().size(), 1u);
    EXPECT_EQ(ext->timers()[0]->name, "T2");
    EXPECT_EQ(ext->timers()[0]->channels, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ext->timers()[0]->valid);
    EXPECT_EQ(ext->ecuFamily(), "M1");
    EXPECT_EQ(ext->defaultPinSize(), (Ext::Size{2, 3}));
    EXPECT_EQ(ext->defaultPinShape(), Ext::Rect);
}

TEST(EcuDefExtension, PinFields)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::function<void(const Ext::Pin&)> check;
    };
    const Case cases[] = {
        {"a2d 0 makes an input", {pinFile(R"(, "a2d": 0)")}, [](const Ext::Pin& p) { EXPECT_EQ(p.dir, Ext::Input); }},
        {"pwm 0 decides nothing", {pinFile(R"(, "pwm": 0)")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.dir, Ext::NoDirection); }},
        {"out pin makes an output", {pinFile(R"(, "out_pin": 3, "a2d": 1)")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.dir, Ext::Output); }},
        {"given direction stays", {pinFile(R"(, "dir": "io", "pwm": 4)")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.dir, Ext::InputOutput); }},
        {"array and object points agree", {pinFile(R"(, "pos": [12, 5.5], "size": {"w": 3, "h": 4})")},
         [](const Ext::Pin& p) {
             EXPECT_EQ(p.pos, (Ext::Point{12, 5.5}));
             EXPECT_EQ(p.size, (Ext::Size{3, 4}));
         }},
        {"object point and long size keys", {pinFile(R"(, "pos": {"x": 12, "y": 5.5}, "size": {"width": 3, "height": 4})")},
         [](const Ext::Pin& p) {
             EXPECT_EQ(p.pos, (Ext::Point{12, 5.5}));
             EXPECT_EQ(p.size, (Ext::Size{3, 4}));
         }},
        {"null clears an earlier index", {pinFile(R"(, "pwm": 5)"), pinFile(R"(, "pwm": null)")},
         [](const Ext::Pin& p) {
             EXPECT_FALSE(p.pwm.set);
             EXPECT_EQ(p.dir, Ext::Output);
         }},
        {"wire", {pinFile(R"(, "wire": {"pattern": "d", "colour": ["#102030", 5, "#80102030", "bad"], "widths": [1, "x", 2.5], "text": "w"})")},
         [](const Ext::Pin& p) {
             EXPECT_EQ(p.wire.pattern, Ext::Diagonal);
             ASSERT_EQ(p.wire.colours.size(), 4u);
             EXPECT_EQ(p.wire.colours[0], (orvo::ColourRgba{0x10, 0x20, 0x30, 255}));
             EXPECT_EQ(p.wire.colours[1], (orvo::ColourRgba{0, 0, 0, 0}));
             EXPECT_EQ(p.wire.colours[2], (orvo::ColourRgba{0x10, 0x20, 0x30, 0x80}));
             EXPECT_EQ(p.wire.colours[3], (orvo::ColourRgba{0, 0, 0, 0}));
             EXPECT_EQ(p.wire.widths, (std::vector<double>{1, 0, 2.5}));
             EXPECT_EQ(p.wire.text, "w");
         }},
        {"colours are replaced", {pinFile(R"(, "wire": {"colour": ["#010203", "#040506"]})"), pinFile(R"(, "wire": {"colour": "#070809"})")},
         [](const Ext::Pin& p) {
             ASSERT_EQ(p.wire.colours.size(), 1u);
             EXPECT_EQ(p.wire.colours[0].red, 7);
         }},
        {"unknown shape keeps the shape", {pinFile(R"(, "shape": "Round_Rect")"), pinFile(R"(, "shape": "hexagon")")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.shape, Ext::RoundRect); }},
        {"wrong types are ignored", {pinFile(R"(, "func": "F", "pullup": 10)"), pinFile(R"(, "func": 3, "pullup": "x", "comment": [])")},
         [](const Ext::Pin& p) {
             EXPECT_EQ(p.func, "F");
             EXPECT_EQ(p.pullup, 10);
         }},
        {"used_if appends", {pinFile(R"(, "used_if": {"func": "a"})"), pinFile(R"(, "used_if": [{"expr": "b", "option": "c"}, 7])")},
         [](const Ext::Pin& p) {
             ASSERT_EQ(p.usedIf.size(), 3u);
             EXPECT_EQ(p.usedIf[0].func, "a");
             EXPECT_EQ(p.usedIf[1].option, "c");
             EXPECT_TRUE(p.usedIf[2].expr.empty() && p.usedIf[2].option.empty()) << "no object: an empty entry";
         }},
        {"a short point changes nothing", {pinFile(R"(, "pos": [3, 4], "size": [5, 6])"), pinFile(R"(, "pos": [1], "size": [])")},
         [](const Ext::Pin& p) {
             EXPECT_EQ(p.pos, (Ext::Point{3, 4}));
             EXPECT_EQ(p.size, (Ext::Size{5, 6}));
         }},
        {"a size object with w and height", {pinFile(R"(, "size": {"w": 3, "height": 4})")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.size, (Ext::Size{3, 4})); }},
        {"another kind keeps the index present with its value",
         {pinFile(R"(, "a2d": 4)"), pinFile(R"(, "a2d": null)"), pinFile(R"(, "a2d": "x")")},
         [](const Ext::Pin& p) { EXPECT_EQ(p.a2d, (Ext::OptionalInt{true, 4})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ext = Ext::create();
        for (const std::string& f : c.files)
            ext->load(f, L"pins.orvoedx");
        c.check(onlyPin(*ext));
    }
}

TEST(EcuDefExtension, MalformedFileIsReportedAndChangesNothing)
{
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"root array", "[1, 2]", "Expected object at root of file"},
        {"syntax", R"({"ecu_family": )", ""},
        {"timer without id", R"({"ecu_family": "X", "timers": [{"id": 1}, {"name": "n"}]})",
         "id not found in object, file offset 42"},
        {"fractional alias", R"({"timers": {"id": 1, "tc_alias": 2.5}})",
         "int __cdecl orvo::narrow_cast<int,double>(double) failed"},
        {"alias below range", R"({"timers": {"id": 1, "tc_alias": -4294967296}})",
         "int __cdecl orvo::narrow_cast<int,__int64>(__int64) failed"},
        {"alias above range", R"({"timers": {"id": 1, "tc_alias": 4294967296}})",
         "int __cdecl orvo::narrow_cast<int,unsigned __int64>(unsigned __int64) failed"},
        {"unknown wire pattern", pinFile(R"(, "wire": {"pattern": "zigzag"})"), "Unknown wire pattern zigzag"},
        {"unknown direction", pinFile(R"(, "dir": "X")"), "Unknown pin direction X"},
        {"point of texts", pinFile(R"(, "pos": ["a", "b"])"), "JsonInvalidType"},
        {"size of texts", pinFile(R"(, "size": [1, "b"])"), "JsonInvalidType"},
        {"fractional timer id", R"({"timers": {"id": 1.5}})", "int __cdecl orvo::narrow_cast<int,double>(double) failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ext = loaded({R"({"ecu_family": "M1", "connectors": {"id": "J1", "part": "kept"}, "pwm_options": "PWM$N"})"});
        std::string message;
        try {
            ext->load(c.text, L"bad.orvoedx");
            ADD_FAILURE() << "no error";
        } catch (const orvo::parsers::ErrorException& e) {
            EXPECT_NE(e.record().code, 0);
            message = "";
        } catch (const orvo::Exception& e) {
            message = orvo::ToUtf8(e.message());
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(ext->ecuFamily(), "M1");
        ASSERT_EQ(ext->connectors().size(), 1u);
        EXPECT_EQ(ext->connectors()[0]->part, "kept");
        EXPECT_TRUE(ext->connectors()[0]->sections.empty());
        EXPECT_TRUE(ext->timers().empty());
        EXPECT_EQ(ext->optionGroup(Ext::PwmOptions).includePatterns.size(), 1u);
    }
}

TEST(EcuDefExtension, SourceKeyIsTheDigestOfThePath)
{
    const auto source = orvocom::ExtensionFileSource::fromText(L"abc", "{}");
    EXPECT_EQ(source->key, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(source->flag);
    const auto named = orvocom::ExtensionFileSource::fromText(L"/defs/m1/pins.v2.orvoedx", "{}");
    EXPECT_EQ(named->fileName, L"pins.v2.orvoedx");
    EXPECT_EQ(named->key, orvocom::ExtensionFileSource::keyOf(L"/defs/m1/pins.v2.orvoedx"));
    EXPECT_EQ(orvo::GetFileStemAll(named->fileName), L"pins");

    orvo::test::ScratchFolder scratch("orvo-ext-source-");
    const std::filesystem::path file = scratch.dir / "pins.orvoedx";
    std::ofstream(file, std::ios::binary) << R"({"ecu_family": "F"})";
    const auto read = orvocom::ExtensionFileSource::fromFile(orvo::FromUtf8(file.string()));
    EXPECT_EQ(read->text, R"({"ecu_family": "F"})");
    EXPECT_EQ(read->key, orvocom::ExtensionFileSource::keyOf(orvo::FromUtf8(file.string())));
    EXPECT_THROW(orvocom::ExtensionFileSource::fromFile(L"/nonexistent/folder/x.orvoedx"), orvo::Exception);
}

TEST(EcuDefExtension, FindsTheFirstPinWithANumber)
{
    auto ext = loaded({R"({"connectors": [
        {"id": "J1", "sections": {"id": "A", "pins": [{"id": "1", "a2d": 0}, {"id": "2", "pwm": 3, "out_pin": 3}]}},
        {"id": "J2", "sections": {"id": "B", "pins": [{"id": "9", "a2d": 0, "swt": 4}]}}]})"});
    EXPECT_EQ(ext->findPinByA2D(0)->id, "1");
    EXPECT_EQ(ext->findPinByPwm(3)->id, "2");
    EXPECT_EQ(ext->findPinByOutPin(3)->id, "2");
    EXPECT_EQ(ext->findPinBySwitch(4)->id, "9");
    EXPECT_EQ(ext->findPinBySwitch(3), nullptr);
    EXPECT_EQ(ext->findPinByA2D(1), nullptr);
}

TEST(EcuDefExtension, IsOptionByNamesAndSameAddressObjects)
{
    auto ext = loaded({R"({"pwm_options": ["PWM$N_DUTY", "OUT$*"], "pwm_options_exclude": "$*_TEST"})"});
    // Objects of one definition; those at one address stand in for each other.
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    auto add = [&](const wchar_t* name, std::uint32_t address, std::vector<orvo::String> oldNames = {}) {
        auto* p = kiv->createParameter();
        p->setName(name);
        p->setOldNames(std::move(oldNames));
        p->setDataRef(orvocom::EcuDataRef{address, 1, 0});
        return p;
    };
    const auto* plain = add(L"Boost", 0x10);
    const auto* excludedNeighbour = add(L"Out3_test", 0x10);
    const auto* included = add(L"pwm2_duty", 0x10);
    const auto* excludedButSharing = add(L"OUT_TEST", 0x10);
    const auto* byOldName = add(L"Other", 0x20, {L"Out1"});
    const auto* lonely = add(L"Lonely", 0x30);
    add(L"Out4_test", 0x30);

    EXPECT_TRUE(ext->isOption(*included, Ext::PwmOptions));
    EXPECT_FALSE(ext->isOption(*excludedButSharing, Ext::PwmOptions));
    EXPECT_FALSE(ext->isOption(*excludedNeighbour, Ext::PwmOptions));
    EXPECT_TRUE(ext->isOption(*byOldName, Ext::PwmOptions));
    EXPECT_TRUE(ext->isOption(*plain, Ext::PwmOptions));
    EXPECT_FALSE(ext->isOption(*lonely, Ext::PwmOptions));
    EXPECT_FALSE(ext->isOption(*included, Ext::TimerOptions));

    // Another file recompiles the sets from the longer lists.
    ext->load(R"({"pwm_options": "Lonely"})", L"more.orvoedx");
    EXPECT_TRUE(ext->isOption(*lonely, Ext::PwmOptions));
}

} // namespace
