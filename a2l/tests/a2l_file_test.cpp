#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "a2l/a2l_parsecontext.h"
#include "a2l_test_support.h"

namespace {

using a2ltest::CollectingReporter;
using a2ltest::inModule;

void collectKinds(A2L::Object* o, std::set<std::uint16_t>& kinds)
{
    if (!o)
        return;
    kinds.insert(A2L::Kind::isWrapper(o->kind()) ? 0 : o->kind());
    if (o->kind() == A2L::AmlClass::kKind)
        return;
    for (std::uint32_t i = 0; i < 4096; ++i) {
        A2L::Object* c = o->child(i);
        if (!c)
            break;
        collectKinds(c, kinds);
    }
    for (std::uint32_t j = 0; j < 64; ++j) {
        A2L::Object* c = o->child(A2L::kSubKeyword | j);
        if (!c)
            break;
        collectKinds(c, kinds);
    }
}

TEST(A2lFile, EveryKeywordParsesAndWritesBackByteForByte)
{
    const std::string text = a2ltest::readFile(a2ltest::dataFile("all_keywords.a2l"));
    ASSERT_FALSE(text.empty());
    A2L::File f;
    CollectingReporter reporter;
    f.setReporter(&reporter);
    EXPECT_EQ(a2ltest::parse(f, text), 0);
    for (const auto& m : reporter.messages)
        ADD_FAILURE() << m.code << " " << m.text << " at " << m.location.line << "," << m.location.column;

    std::set<std::uint16_t> kinds;
    collectKinds(&f, kinds);
    for (std::uint16_t k = 0x4001; k <= 0x4086; ++k)
        EXPECT_TRUE(kinds.count(k)) << A2L::keywordName(k);
    for (std::uint16_t k = 0x5001; k <= 0x503E; ++k)
        EXPECT_TRUE(kinds.count(k)) << A2L::keywordName(k);
    for (std::uint16_t k = 0x3002; k <= 0x3005; ++k)
        EXPECT_TRUE(kinds.count(k)) << std::hex << k;

    const std::size_t tokens = f.tokens().count();
    EXPECT_EQ(f.writeText(), text);
    EXPECT_EQ(f.tokens().count(), tokens); // nothing inserted
    EXPECT_EQ(f.writeText(), text);

    // CR LF endings are kept and detected.
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    A2L::File g;
    EXPECT_EQ(a2ltest::parse(g, crlf), 0);
    EXPECT_EQ(g.tokens().lineEnding(), "\r\n");
    EXPECT_EQ(g.writeText(), crlf);
}

TEST(A2lFile, ReadsTheFixtureIntoTheModel)
{
    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, a2ltest::readFile(a2ltest::dataFile("all_keywords.a2l"))), 0);
    const A2L::MODULE& m = a2ltest::module(f);
    const A2L::CHARACTERISTIC* kf = m.CHARACTERISTIC.findByName("KF_ign");
    ASSERT_NE(kf, nullptr);
    EXPECT_EQ(kf->Type.valueName(), "MAP");
    EXPECT_EQ(kf->Address.value(), 0x20000u);
    EXPECT_EQ(kf->UpperLimit.value(), 60.0);
    EXPECT_EQ(kf->AXIS_DESCR.size(), 4u);
    EXPECT_EQ(kf->ECU_ADDRESS_EXTENSION->Extension.value(), -2);
    const A2L::MEASUREMENT& n = m.MEASUREMENT[0];
    EXPECT_EQ(n.BIT_MASK->Mask.value(), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(n.MATRIX_DIM->Dimensions.size(), 4u);
    EXPECT_EQ(n.ANNOTATION[0].ANNOTATION_TEXT->AnnotationText[1].text(), "line \"two\"");
    const A2L::COMPU_VTAB& vt = m.COMPU_VTAB[0];
    EXPECT_EQ(vt.NumberValuePairs.value(), 3u);
    ASSERT_EQ(vt.Values.size(), 4u); // the count does not bound the run
    EXPECT_EQ(vt.Values[3].OutVal.text(), "extra");
    const A2L::RECORD_LAYOUT& rl = m.RECORD_LAYOUT[0];
    EXPECT_EQ(rl.RESERVED.size(), 2u);
    EXPECT_EQ(rl.SRC_ADDR_X->Position.value(), 10u);
    EXPECT_EQ(rl.SHIFT_OP_X->Position.value(), 9u);
    EXPECT_EQ(m.MOD_PAR->MEMORY_SEGMENT[0].Offset[4].value(), -1);
    EXPECT_EQ(m.MOD_PAR->SYSTEM_CONSTANT.findByName("CYLINDERS")->Value.text(), "4");
    EXPECT_EQ(m.IF_DATA[0].name(), "XCP");
    EXPECT_TRUE(m.A2ML->skipped());
    EXPECT_EQ(f.ASAP2_VERSION->UpgradeNo.value(), 71);
}

TEST(A2lFile, ChildIndexesAndKeywordNames)
{
    A2L::CHARACTERISTIC c(nullptr);
    EXPECT_EQ(c.child(0), &c.Name);
    EXPECT_EQ(c.child(8), &c.UpperLimit);
    EXPECT_EQ(c.child(9), nullptr);
    EXPECT_EQ(c.child(A2L::kSubKeyword | 26), &c.VIRTUAL_CHARACTERISTIC);
    EXPECT_EQ(c.child(A2L::kSubKeyword | 27), nullptr);
    EXPECT_EQ(c.VIRTUAL_CHARACTERISTIC.child(0), nullptr);
    EXPECT_EQ(c.VIRTUAL_CHARACTERISTIC.child(1), nullptr);
    EXPECT_THROW(c.FORMAT.get(), A2L::NullOptionalError);
    c.ANNOTATION.add();
    EXPECT_EQ(c.ANNOTATION.child(1), nullptr);
    EXPECT_EQ(c.ANNOTATION.child(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(A2L::keywordName(c.AXIS_DESCR), "AXIS_DESCR");
    EXPECT_EQ(A2L::keywordName(c.FORMAT), "FORMAT");
    EXPECT_EQ(A2L::keywordName(c.Name), "");
    EXPECT_EQ(A2L::keywordName(c.Type), "");
    EXPECT_EQ(c.FORMAT.kindWord(), 0x40406003u);
    A2L::PROJECT p(nullptr);
    EXPECT_EQ(p.MODULE.kindWord(), 0x50216002u);
    A2L::RECORD_LAYOUT rl(nullptr);
    EXPECT_EQ(rl.child(A2L::kSubKeyword | 7), &rl.AXIS_PTS_X);
    c.FORMAT.create();
    try {
        c.FORMAT.create();
        FAIL();
    } catch (const A2L::ObjectAlreadyCreatedError& e) {
        EXPECT_STREQ(e.what(), "A2L::ObjectAlreadyCreatedError: FORMAT");
    }
}

// Sub-keyword slots keep their parent, content and own token in one word; every state of it
// must answer like a full object.
TEST(A2lFile, SlotsKeepParentContentAndTokenInEveryState)
{
    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, a2ltest::inModule("    /begin MEASUREMENT m \"\" UBYTE NO_COMPU_METHOD 0 0 0 1\n"
                                                   "      FORMAT \"%4.1\"\n    /end MEASUREMENT\n")),
              0);
    A2L::MEASUREMENT& m = a2ltest::module(f).MEASUREMENT[0];
    A2L::Token* token = m.ownToken();
    ASSERT_NE(token, nullptr);

    // Empty, holding, and holding with a token of its own.
    EXPECT_EQ(m.ECU_ADDRESS.parent(), &m);
    EXPECT_EQ(m.ECU_ADDRESS.ownToken(), nullptr);
    EXPECT_EQ(m.FORMAT.parent(), &m);
    EXPECT_EQ(m.FORMAT->parent(), &m);
    A2L::FORMAT* format = m.FORMAT.pointer();
    m.FORMAT.setOwnToken(token);
    EXPECT_EQ(m.FORMAT.ownToken(), token);
    EXPECT_EQ(m.FORMAT.pointer(), format);
    EXPECT_EQ(m.FORMAT.parent(), &m);
    EXPECT_EQ(m.FORMAT.child(0), format);
    m.FORMAT.reset();
    EXPECT_FALSE(m.FORMAT);
    EXPECT_EQ(m.FORMAT.ownToken(), token);
    EXPECT_EQ(m.FORMAT.create()->parent(), &m);
    m.FORMAT.setOwnToken(nullptr);
    EXPECT_EQ(m.FORMAT.ownToken(), nullptr);
    m.ECU_ADDRESS.create()->Address.setValue(0x10);
    m.ECU_ADDRESS.reset();
    EXPECT_EQ(m.ECU_ADDRESS.parent(), &m);
    EXPECT_EQ(m.ECU_ADDRESS.child(0), nullptr);

    EXPECT_EQ(m.ANNOTATION.parent(), &m);
    EXPECT_TRUE(m.ANNOTATION.empty());
    EXPECT_EQ(a2ltest::module(f).CHARACTERISTIC.findByName("m"), nullptr);
    EXPECT_EQ(m.ANNOTATION.begin(), m.ANNOTATION.end());
    m.ANNOTATION.remove(0); // nothing to remove
    m.ANNOTATION.setOwnToken(token);
    EXPECT_EQ(m.ANNOTATION.ownToken(), token);
    EXPECT_TRUE(m.ANNOTATION.empty());
    EXPECT_EQ(m.ANNOTATION.add()->parent(), &m);
    EXPECT_EQ(m.ANNOTATION.parent(), &m);
    m.ANNOTATION.remove(0);
    EXPECT_EQ(m.ANNOTATION.size(), 0u);
    m.ANNOTATION.setOwnToken(nullptr);

    // The changed slots write back.
    m.FORMAT->FormatString.setText("%8.3");
    EXPECT_NE(f.writeText().find("FORMAT \"%8.3\""), std::string::npos);

    // A slot moved away from keeps its parent and is empty.
    A2L::Ptr<A2L::FORMAT> from(&m);
    from.create();
    A2L::Ptr<A2L::FORMAT> to(std::move(from));
    EXPECT_TRUE(to);
    EXPECT_FALSE(from);
    EXPECT_EQ(from.parent(), &m);
    EXPECT_EQ(to.parent(), &m);
}

TEST(A2lFile, BadInputIsReportedWithItsPosition)
{
    struct Case {
        const char* name;
        std::string text;
        int code;  // first message
        int line;
        int result; // with a reporter that returns
    };
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 200; ++i)
            s += "/begin X" + std::to_string(i) + "\n";
        return s;
    }();
    const std::vector<Case> cases = {
        {"block closed by another name", inModule("/begin MEASUREMENT a \"\" UBYTE NO_COMPU_METHOD 0 0 0 1\n/end MODULE"),
         1000, 5, 1000},
        {"unclosed block", "/begin PROJECT P \"p\"\n", 1001, 2, 1000},
        {"space and comment before a block name", "/begin /* c */ PROJECT P \"\" /end PROJECT", 1001, 1, 1000},
        {"unknown keyword", inModule("    UNKNOWN 1"), 1001, 4, 1001},
        {"keyword in the wrong block", inModule("/begin CHARACTERISTIC c \"\" VALUE 0 RL 0 CM 0 1\n ROOT\n/end CHARACTERISTIC"),
         1001, 5, 1001},
        {"lower-case keyword", inModule("/begin CHARACTERISTIC c \"\" VALUE 0 RL 0 CM 0 1\n format \"x\"\n/end CHARACTERISTIC"),
         1001, 5, 1001},
        {"simple keyword written as a block",
         inModule("/begin CHARACTERISTIC c \"\" VALUE 0 RL 0 CM 0 1\n /begin FORMAT \"x\" /end FORMAT\n/end CHARACTERISTIC"),
         1001, 5, 1001},
        {"repeated single keyword",
         inModule("/begin CHARACTERISTIC c \"\" VALUE 0 RL 0 CM 0 1\n FORMAT \"x\"\n FORMAT \"y\"\n/end CHARACTERISTIC"),
         3009, 6, 3009},
        {"unknown enumeration value", inModule("/begin MEASUREMENT a \"\" ubyte NO_COMPU_METHOD 0 0 0 1 /end MEASUREMENT"),
         2003, 4, 2003},
        {"missing parameter", inModule("/begin MEASUREMENT a \"\" UBYTE NO_COMPU_METHOD /end MEASUREMENT"), 1001, 4, 1001},
        {"huge number", inModule("/begin MEASUREMENT a \"\" UBYTE NO_COMPU_METHOD 99999999999999999999999 0 0 1 /end MEASUREMENT"),
         4003, 4, 4003},
        {"deep nesting", deep, 1000, 66, 1000},
        {"byte zero", "ASAP2_VERSION 1 \0", 1001, 1, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A2L::File f;
        CollectingReporter reporter;
        const int result = a2ltest::parse(f, c.text, &reporter);
        ASSERT_FALSE(reporter.messages.empty());
        const A2L::Message& m = reporter.messages.front();
        EXPECT_EQ(m.code, c.code) << m.text;
        EXPECT_EQ(m.location.file, "test.a2l");
        EXPECT_EQ(m.location.line, c.line) << m.text;
        EXPECT_GT(m.location.column, 0);
        EXPECT_EQ(result, c.result);
        // The default reporter throws for every error and ignores warnings.
        A2L::File g;
        if (A2L::isError(c.code))
            EXPECT_THROW(a2ltest::parse(g, c.text), A2L::Error);
        else
            EXPECT_NO_THROW(a2ltest::parse(g, c.text));
    }
}

TEST(A2lFile, TopLevelOrderAndStrayEnds)
{
    struct Case {
        const char* name;
        std::string text;
        bool project;
        bool version;
    };
    const std::vector<Case> cases = {
        {"project first", "/begin PROJECT P \"\" /end PROJECT\nASAP2_VERSION 1 71\n", true, true},
        {"stray end stops the list", "ASAP2_VERSION 1 71\n/end X\n/begin PROJECT P \"\" /end PROJECT\n", false, true},
        {"other name ends the parse", "ASAP2_VERSION 1 71\nOTHER\n/begin PROJECT P \"\" /end PROJECT\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A2L::File f;
        EXPECT_EQ(a2ltest::parse(f, c.text), 0);
        EXPECT_EQ(static_cast<bool>(f.PROJECT), c.project);
        EXPECT_EQ(static_cast<bool>(f.ASAP2_VERSION), c.version);
        EXPECT_EQ(f.writeText(), c.text);
    }
}

TEST(A2lFile, ErrorsAfterAWarningStillFailTheParse)
{
    A2L::File f;
    CollectingReporter reporter;
    const int r = a2ltest::parse(
        f, inModule("/begin MEASUREMENT a \"\" bad NO_COMPU_METHOD 70000 0 0 1 /end MEASUREMENT"), &reporter);
    EXPECT_TRUE(reporter.has(2003));
    EXPECT_TRUE(reporter.has(4003));
    EXPECT_EQ(r, 2003);
}

TEST(A2lFile, NewObjectsAreWrittenInPlace)
{
    A2L::File f;
    const std::string text = inModule("    /begin MOD_COMMON \"\"\n    /end MOD_COMMON");
    ASSERT_EQ(a2ltest::parse(f, text), 0);
    A2L::MODULE& m = a2ltest::module(f);
    A2L::CHARACTERISTIC* c = m.CHARACTERISTIC.add();
    c->Name.setIdentifier("K1");
    c->Type.setValue(8);
    c->Deposit.setIdentifier("RL");
    c->Address.setFormat(A2L::Symbol::hex);
    c->Address.setValue(0x1234);
    A2L::MEASUREMENT* n = m.MEASUREMENT.add();
    n->Name.setIdentifier("M1");
    n->DataType.setValue(1);
    n->UpperLimit.setValue(3.14159265);
    A2L::RECORD_LAYOUT* rl = m.RECORD_LAYOUT.add();
    rl->Name.setIdentifier("RL");
    rl->SHIFT_OP_X.create()->DataType.setValue(1);
    rl->SRC_ADDR_X.create()->DataType.setValue(5);
    m.MOD_COMMON->BYTE_ORDER.create()->ByteOrder.setValue(2);
    A2L::COMPU_METHOD* cm = m.COMPU_METHOD.add();
    cm->Name.setIdentifier("CM");
    cm->ConversionType.setValue(4);
    cm->COEFFS.create()->F.setValue(1);
    A2L::UNIT* u = m.UNIT.add();
    u->Name.setIdentifier("U");
    u->Type.setValue(1);
    u->UNIT_CONVERSION.create()->Gradient.setValue(60);

    const std::string out = f.writeText();
    EXPECT_EQ(n->Conversion.text(), "NO_COMPU_METHOD");
    const auto at = [&](const char* s) { return out.find(s); };
    // Record layouts, then measurements, then characteristics, right after MOD_COMMON.
    EXPECT_LT(at("/end MOD_COMMON"), at("/begin RECORD_LAYOUT"));
    EXPECT_LT(at("/begin RECORD_LAYOUT"), at("/begin MEASUREMENT"));
    EXPECT_LT(at("/begin MEASUREMENT"), at("/begin CHARACTERISTIC"));
    EXPECT_LT(at("SRC_ADDR_X"), at("SHIFT_OP_X"));
    EXPECT_NE(at("BYTE_ORDER BIG_ENDIAN"), std::string::npos);
    // New values go one to a line; a first parameter marked so follows the keyword.
    EXPECT_NE(at("/begin CHARACTERISTIC K1\n      \"\"\n      VALUE\n      0x00001234\n"), std::string::npos) << out;
    EXPECT_NE(at("3.14159265"), std::string::npos) << out;
    EXPECT_NE(at("COEFFS 0 0 0 0 0 1"), std::string::npos) << out;
    EXPECT_NE(at("UNIT_CONVERSION 60"), std::string::npos) << out;
    EXPECT_NE(at("SRC_ADDR_X\n"), std::string::npos) << out; // its position on a new line

    // The written text reads again into the same tree, and writing again changes nothing.
    A2L::File g;
    ASSERT_EQ(a2ltest::parse(g, out), 0) << out;
    EXPECT_EQ(a2ltest::module(g).CHARACTERISTIC[0].Address.value(), 0x1234u);
    EXPECT_EQ(a2ltest::module(g).MEASUREMENT[0].UpperLimit.value(), 3.14159265);
    EXPECT_EQ(f.writeText(), out);
}

TEST(A2lFile, IdentifierAndStringEdits)
{
    A2L::File f;
    ASSERT_EQ(a2ltest::parse(f, inModule("/begin UNIT U \"old\" \"x\" DERIVED /end UNIT")), 0);
    A2L::UNIT& u = a2ltest::module(f).UNIT[0];
    u.LongIdentifier.setText("new \"quoted\"");
    u.Name.setIdentifier("U2");
    EXPECT_THROW(u.Name.setIdentifier(""), A2L::IllegalIdentifierError);
    EXPECT_THROW(u.Name.setIdentifier("a b"), A2L::IllegalIdentifierError);
    const std::string out = f.writeText();
    EXPECT_NE(out.find("/begin UNIT U2 \"new \\\"quoted\\\"\" \"x\" DERIVED /end UNIT"), std::string::npos) << out;
    A2L::MEASUREMENT fresh(nullptr);
    EXPECT_EQ(fresh.Name.text(), "");
}

} // namespace
