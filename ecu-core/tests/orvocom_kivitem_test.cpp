#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivitem.h"
#include "orvocom/orvocom_parameter.h"

#include <gtest/gtest.h>

namespace {

using orvocom::Kiv;

TEST(KivItem, TextFieldsCategoriesAndAttributes)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    auto* first = static_cast<orvocom::Category*>(kiv->addItem(std::make_unique<orvocom::Category>(kiv.get(), L"a")));
    auto* second = static_cast<orvocom::Category*>(kiv->addItem(std::make_unique<orvocom::Category>(kiv.get(), L"b")));
    orvocom::Parameter p(kiv.get(), L"Boost");
    p.setDescription(L"long text");
    p.setSymbolName(L"sym");
    EXPECT_EQ(p.getText(0), L"Boost");
    EXPECT_EQ(p.getText(1), L"long text");
    EXPECT_EQ(p.getText(2), L"Channel");
    EXPECT_EQ(p.getText(4), L"Boost");
    EXPECT_EQ(p.getText(5), L"sym");
    EXPECT_EQ(p.getText(3), L"");

    p.addCategory(-1);
    p.addCategory(1);
    p.addCategory(1);
    EXPECT_EQ(p.getCategoryCount(), 1);
    EXPECT_EQ(p.getCategory(0), second);
    EXPECT_EQ(p.getCategory(1), nullptr);
    EXPECT_EQ(p.getCategoryIndex(5), -1);
    EXPECT_TRUE(p.isInCategory(second));
    EXPECT_FALSE(p.isInCategory(first));
    p.renumberCategory(1, 0);
    EXPECT_TRUE(p.isInCategory(first));

    p.setSymbolOffset(8);
    EXPECT_EQ(p.getAttribute(L"_voff"), L"8");
    p.setSymbolOffset(0);
    EXPECT_FALSE(p.hasAttribute(L"_voff"));
    EXPECT_EQ(p.getVersionAttribute(), L"sym");
    p.setAttribute(L"convert_lerp", L"");
    EXPECT_TRUE(p.isConvertLerp());
    EXPECT_FALSE(p.isConvertRaw());
    p.setIdentifier(L"ID");
    p.setIdentifier(L"");
    EXPECT_EQ(p.identifier(), L"");
    EXPECT_TRUE(p.matchesProfileFilter({}));
}

TEST(KivItem, SourceFileFromItsAttributeAndTheDefinitionsFileList)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    orvocom::Parameter p(kiv.get(), L"p");
    orvo::String file;
    std::int32_t line = 0;
    p.setAttribute(L"_f", L"1,42");
    EXPECT_FALSE(p.getSourceFile(file, line)); // no file list yet
    kiv->metaEntries() = {{L"_srcfiles", L"a.a2l", L"b.a2l"}};
    struct Case
    {
        const wchar_t* attribute;
        bool found;
        const wchar_t* file;
        std::int32_t line;
    } cases[] = {
        {L"1,42", true, L"b.a2l", 42}, {L"0,x", true, L"a.a2l", -1}, {L"2,1", false, L"", 0},
        {L"-1,1", false, L"", 0},      {L"1", false, L"", 0},        {L"z,1", false, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orvo::String(c.attribute).ToStdString());
        p.setAttribute(L"_f", c.attribute);
        file.clear();
        EXPECT_EQ(p.getSourceFile(file, line), c.found);
        if (c.found) {
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(KivItem, ItemPartTravelsByVersionAndWarnsForWhatAVersionDrops)
{
    orvocom::Category source(nullptr, L"c");
    source.addCategory(3);
    source.setDescription(L"text");
    source.setDynamicNameOption(4);
    source.setIdentifier(L"ID");
    source.setLongIdentifier(L"Long");
    source.setAttribute(L"k", L"v");

    struct Case
    {
        std::int32_t version;
        std::size_t warnings;
        bool categories;
        bool description;
        bool identifiers;
    } cases[] = {{35, 0, true, true, true}, {32, 3, true, true, false}, {24, 3, true, true, false},
                 {23, 3, true, false, false}, {20, 3, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        orvocom::KivArchive out;
        out.startMemoryWrite(c.version);
        const_cast<orvocom::Category&>(source).serializeItemPart(out);
        EXPECT_EQ(out.warnings().size(), c.warnings);
        orvocom::KivArchive in;
        in.startMemoryRead(out.content(), c.version);
        orvocom::Category back(nullptr, L"c");
        back.serializeItemPart(in);
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(back.getCategoryCount() == 1, c.categories);
        EXPECT_EQ(back.description() == L"text", c.description);
        EXPECT_EQ(back.identifier() == L"ID" && back.hasAttribute(L"k"), c.identifiers);
    }
    // An attribute alone in an older file is dropped with one warning.
    orvocom::Category attributeOnly(nullptr, L"a");
    attributeOnly.setAttribute(L"k", L"v");
    orvocom::KivArchive out;
    out.startMemoryWrite(32);
    attributeOnly.serializeItemPart(out);
    ASSERT_EQ(out.warnings().size(), 1u);
    EXPECT_EQ(out.warnings()[0], L"Attributes not supported for objects of type 'Category' in KIV versions prior to 3.32");
}

} // namespace
