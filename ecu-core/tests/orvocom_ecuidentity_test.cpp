#include "orvocom/orvocom_ecuidentity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvocom::EcuIdentity;

EcuIdentity fromJson(const std::string& json)
{
    EcuIdentity id;
    EXPECT_TRUE(id.parseJson(json)) << json;
    return id;
}

TEST(EcuIdentity, VersionsAndDescriptions)
{
    struct Case
    {
        const char* json;
        const wchar_t* version;
        const wchar_t* description;
    } cases[] = {
        {R"({"ProjectName":"Engine_v1_2_v3"})", L"v3", L"Engine_v1_2_v3"},
        {R"({"ProjectName":"ZQ1_Cal","ModuleName":"ZQ1"})", L"Cal", L"ZQ1_Cal"},
        {R"({"ProjectName":"Cal"})", L"", L"Cal"},
        {R"({"Name":" ZQ1 ","Version":"1.02"})", L"1.02", L"ZQ1-1.02"},
        {R"({"Name":"ZQ1","Version":"1.02","ModelVersion":[{"n":"b","v":"3"},{"n":"a","v":"7"},{"n":1}]})", L"1.02",
         L"ZQ1-1.02 SL-7/3"},
        {R"({"Name":"ZQ1","Version":"1.02","VirtualVersion":"V9","AccessLevel":"Dealer"})", L"V9", L"ZQ1-V9 - Dealer"},
        {R"({"Name":"ZQ1"})", L"", L"ZQ1"},
        {R"({"EPK":"E1","FileName":"f"})", L"", L"f"},
        {R"({"Other":1})", L"", L"Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const EcuIdentity id = fromJson(c.json);
        EXPECT_EQ(id.getVersion(), c.version);
        EXPECT_EQ(id.getDescription(), c.description);
    }
}

TEST(EcuIdentity, KindsOfDefinitions)
{
    struct Case
    {
        const char* json;
        bool kiv;
        bool a2l;
    } cases[] = {
        {R"({"DefinitionType":"kiv"})", true, false},
        {R"({"DefinitionType":"A2L","Path":"/x/e.A2L"})", false, false},
        {R"({"DefinitionType":"A2L","Path":"/x/e.a2l"})", false, true},
        {R"({"Path":"/x/e.kiv"})", true, false},
        {R"({"Path":"/x/e.bin","Version":"1"})", false, false},
        {R"({"Version":"1"})", true, false},
        {R"({"Name":"n"})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const EcuIdentity id = fromJson(c.json);
        EXPECT_EQ(id.isKiv(), c.kiv);
        EXPECT_EQ(id.isA2l(), c.a2l);
    }
}

TEST(EcuIdentity, ComparisonRules)
{
    struct Case
    {
        const char* name;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"same name and version", R"({"Name":"M1 ","Version":"1.0","DefinitionType":"kiv"})",
         R"({"Name":"M1","Version":"1.0","DefinitionType":"kiv"})", true},
        {"builds differ", R"({"Name":"M1","Version":"1","DefinitionType":"kiv","ModelBuildID":"a"})",
         R"({"Name":"M1","Version":"1","DefinitionType":"kiv","ModelBuildID":"b"})", false},
        {"builds differ in a legacy identity",
         R"({"Name":"M1","Version":"1","DefinitionType":"kiv","ModelBuildID":"a","LegacyIdentity":true})",
         R"({"Name":"M1","Version":"1","DefinitionType":"kiv","ModelBuildID":"b"})", true},
        {"versions differ but builds agree", R"({"Name":"M1","Version":"1","DefinitionType":"kiv","ModelBuildID":"a"})",
         R"({"Name":"M1","Version":"2","DefinitionType":"kiv","ModelBuildID":"a"})", true},
        {"definition against description", R"({"Name":"M1","Version":"1","DefinitionType":"kiv"})",
         R"({"Name":"M1","Version":"1","DefinitionType":"A2L"})", false},
        {"equal digests", R"({"DefinitionType":"A2L","FileSha1":"ab","Name":"x"})",
         R"({"DefinitionType":"A2L","FileSha1":"ab","Name":"y"})", true},
        {"module versions differ", R"({"DefinitionType":"A2L","ProjectName":"P","ModuleVersion":"1"})",
         R"({"DefinitionType":"A2L","ProjectName":"P","ModuleVersion":"2"})", false},
        {"equal project names", R"({"DefinitionType":"A2L","ProjectName":"P"})",
         R"({"DefinitionType":"A2L","ProjectName":"P"})", true},
        {"file names only", R"({"DefinitionType":"A2L","FileName":"f"})", R"({"DefinitionType":"A2L","FileName":"f"})",
         true},
        {"nothing in common", R"({"DefinitionType":"A2L","FileName":"f"})", R"({"DefinitionType":"A2L","FileName":"g"})",
         false},
        {"forced", R"({"DefinitionType":"A2L","ForceMatch":true})", R"({"DefinitionType":"A2L"})", true},
        {"connected ECU by station", R"({"DefinitionType":"A2L","EPK":"S7"})",
         R"({"DefinitionType":"A2L","IsXcpConnect":true,"XcpStationID":"S7"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EcuIdentity a = fromJson(c.a), b = fromJson(c.b);
        EXPECT_EQ(a.compare(b), c.same);
        EXPECT_EQ(b.compare(a), c.same);
    }
}

TEST(EcuIdentity, EntriesJsonFormsAndDescriptionsOfOtherMakers)
{
    EcuIdentity id(L"M1", L"1.02");
    EXPECT_EQ(id.toJson(), R"({"Name":"M1","Version":"1.02","DefinitionType":"kiv"})");
    EXPECT_FALSE(id.isNameOnly());
    id.setNumber("HasCalBlockTransfer", 64);
    EXPECT_EQ(id.getCalBlockTransfer(8), 64);
    EXPECT_FALSE(id.hasCalBlockTransfer());
    id.setString("ModelBuildID", L"b1");
    id.setString("VirtualVersion", L"v");
    EXPECT_EQ(id.getBuildText(), L"b1");
    const EcuIdentity plain = id.withoutBuildDetails();
    EXPECT_FALSE(plain.has("ModelBuildID"));
    EXPECT_FALSE(plain.has("VirtualVersion"));
    EXPECT_EQ(plain.getBuildText(), L"1.02");

    // Malformed text and a root that is no object keep the content.
    EXPECT_FALSE(id.parseJson("[1,2]"));
    EXPECT_FALSE(id.parseJson("{\"a\":"));
    EXPECT_EQ(id.getName(), L"M1");
    EXPECT_TRUE(fromJson(id.toText()).compare(id));

    orvocom::A2lDescriptionSummary d;
    d.hasProject = true;
    d.projectName = "Proj";
    d.projectVersion = "3";
    d.hasModule = true;
    d.moduleName = "Mod";
    d.epk = "E-1";
    d.epkAddress = 4096;
    const EcuIdentity a2l = EcuIdentity::fromA2lFile(L"/defs/engine.a2l", d, "abc");
    EXPECT_EQ(a2l.getString("FileSha1"), L"a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(a2l.getString("FileName"), L"engine");
    EXPECT_EQ(a2l.getName(), L"Mod");
    EXPECT_EQ(a2l.getNumber("ADDR_EPK", 0), 4096);
    EXPECT_EQ(a2l.getVersion(), L"3");
    EXPECT_TRUE(a2l.isA2l());
    EXPECT_EQ(a2l.entries().back().key, "Name");
}

} // namespace
