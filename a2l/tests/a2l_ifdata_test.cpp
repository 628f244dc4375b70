#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "a2l_test_support.h"

namespace {

using a2ltest::CollectingReporter;
using a2ltest::inModule;

TEST(A2lIfData, GenericBlocksHoldTypedNumbers)
{
    const std::string text = inModule(
        "/begin IF_DATA XCP 10 4294967295 4294967296 -1 -2147483647 -2147483648 -4294967296 0x10 1.5 1e3 0x1E "
        "\"s\" /begin PROTOCOL_LAYER 1 /begin INNER x /end INNER /end PROTOCOL_LAYER /end IF_DATA");
    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, text), 0);
    const A2L::IF_DATA& d = a2ltest::module(f).IF_DATA[0];
    EXPECT_TRUE(d.isGeneric());
    EXPECT_EQ(d.name(), "XCP");
    const std::vector<std::uint16_t> kinds = {0x0001, 0x1204, 0x1204, 0x1208, 0x1004, 0x1004, 0x1008, 0x1008,
                                              0x1204, 0x1408, 0x1408, 0x1204, 0x0002, 0x5000};
    ASSERT_EQ(d.generic.items.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.generic.items[i]->kind(), kinds[i]);
    }
    const A2L::DynamicBlock* layer = d.generic.findBlock("PROTOCOL_LAYER");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->asBlock(1), nullptr);
    EXPECT_EQ(layer->asBlock(1)->name.text(), "INNER");
    EXPECT_EQ(f.writeText(), text);
}

TEST(A2lIfData, PunctuationInAGenericBlockIsReportedAndPassed)
{
    A2L::File f;
    CollectingReporter r;
    const std::string text = inModule("/begin IF_DATA XCP 1 ; 2 /end IF_DATA");
    a2ltest::parse(f, text, &r);
    EXPECT_TRUE(r.has(1001));
    EXPECT_EQ(a2ltest::module(f).IF_DATA[0].generic.items.size(), 3u);
    EXPECT_EQ(f.writeText(), text);
}

const char* kA2ml = R"(    /begin A2ML
      enum Mode { "OFF", "ON" = 5, "AUTO", "OFF" = 9 };
      struct Seg { uint; char[4]; uint[2][3]; };
      taggedstruct Opt { "FLAG"; "NUM" ulong; block "BLK" struct { uchar; }; ("REP" uint)*; };
      block "IF_DATA" taggedunion Top {
        "XCP" struct { enum Mode; taggedstruct Opt; };
        "SEG" struct Seg;
      };
    /end A2ML
)";

TEST(A2lIfData, TypedInstancesFollowTheDeclarations)
{
    const std::string text = inModule(std::string(kA2ml) +
                                      "    /begin IF_DATA XCP ON REP 1 NUM 7 FLAG REP 2 /begin BLK 3 /end BLK /end IF_DATA\n"
                                      "    /begin IF_DATA SEG 1 \"toolong\" 1 2 3 4 5 6 /end IF_DATA");
    A2L::File f;
    f.setA2mlOption(true);
    CollectingReporter r;
    a2ltest::parse(f, text, &r);
    ASSERT_EQ(r.messages.size(), 1u) << r.messages.front().text;
    EXPECT_EQ(r.messages[0].code, 4009);
    EXPECT_EQ(r.messages[0].text, "max: 4");

    const A2L::MODULE& m = a2ltest::module(f);
    ASSERT_TRUE(m.A2ML);
    const A2L::A2ML& a = *m.A2ML;
    ASSERT_NE(a.ifDataDefinition(), nullptr);
    const auto* mode = static_cast<A2L::AmlEnumerator*>(a.root.members[0].get());
    ASSERT_TRUE(mode->enumClass);
    EXPECT_EQ(mode->enumClass->find("OFF"), 0);
    EXPECT_EQ(mode->enumClass->find("ON"), 5);
    EXPECT_EQ(mode->enumClass->find("AUTO"), 6);
    const auto* seg = a.root.members[1].get();
    EXPECT_EQ(seg->members[1]->amlKind(), A2L::AmlClass::CharArray);
    ASSERT_EQ(seg->members[2]->amlKind(), A2L::AmlClass::ArrayKind);
    EXPECT_EQ(static_cast<A2L::AmlArray*>(seg->members[2].get())->count.value(), 3u);
    EXPECT_EQ(static_cast<A2L::AmlArray*>(seg->members[2]->memberType())->count.value(), 2u);

    const A2L::IF_DATA& xcp = m.IF_DATA[0];
    EXPECT_FALSE(xcp.isGeneric());
    EXPECT_EQ(xcp.name(), "IF_DATA");
    const A2L::AmlInstance& top = *xcp.typed.children[0];
    ASSERT_EQ(top.children.size(), 1u);
    const A2L::AmlInstance& member = *top.children[0]; // the "XCP" member
    EXPECT_EQ(member.name, "XCP");
    const A2L::AmlInstance& body = *member.children[0];
    ASSERT_EQ(body.children.size(), 2u);
    const auto* e = static_cast<const A2L::Enum*>(body.children[0]->value.get());
    EXPECT_EQ(e->value(), 5);
    EXPECT_EQ(body.children[1]->children.size(), 5u); // a taggedstruct reads in any order, repeatedly

    const A2L::AmlInstance& segTop = *m.IF_DATA[1].typed.children[0]->children[0]->children[0];
    ASSERT_EQ(segTop.children.size(), 3u);
    EXPECT_EQ(segTop.children[2]->children.size(), 3u); // three arrays of two
    EXPECT_EQ(f.writeText(), text);
}

TEST(A2lIfData, A2mlProblems)
{
    struct Case {
        const char* name;
        std::string a2ml;
        int code;
    };
    const std::vector<Case> cases = {
        {"no declaration", "", 2002},
        {"empty body", "struct S { };", 1001},
        {"use before the definition", "struct Later; struct Later { uint; };", 2006},
        {"deep nesting", std::string(300, '(') , 2002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A2L::File f;
        f.setA2mlOption(true);
        CollectingReporter r;
        const std::string text = inModule("/begin A2ML\n" + c.a2ml + "\n/end A2ML");
        a2ltest::parse(f, text, &r);
        ASSERT_FALSE(r.messages.empty());
        EXPECT_EQ(r.messages.front().code, c.code) << r.messages.front().text;
        EXPECT_GT(r.messages.front().location.line, 0);
        EXPECT_EQ(f.writeText(), text);
    }
    std::string nested = "block \"IF_DATA\" ";
    for (int i = 0; i < 200; ++i)
        nested += "struct { ";
    A2L::File f;
    f.setA2mlOption(true);
    CollectingReporter r;
    a2ltest::parse(f, inModule("/begin A2ML\n" + nested + "\n/end A2ML"), &r);
    EXPECT_TRUE(r.has(1000));
}

TEST(A2lIfData, WithoutA2mlTheBlockIsKept)
{
    const std::string text = inModule("    /begin IF_DATA XCP 1 /begin X 2 /end X /end IF_DATA");
    A2L::File f;
    f.setA2mlOption(true);
    CollectingReporter r;
    a2ltest::parse(f, text, &r);
    EXPECT_TRUE(r.has(4008));
    EXPECT_EQ(f.writeText(), text);
}

} // namespace
