#include "orvo/orvo_gui_taggedgridcolumnwidths.h"

#include <gtest/gtest.h>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::String;
using orvo::TaggedGridColumnWidths;
using orvo::gui::wx::ModelGrid;

struct Row
{
    String a, b, c;
};

template <int T0, int T1, int T2>
struct TaggedTraits : orvo::FieldTraits<Row>
{
    TaggedTraits()
    {
        addColumn("A").tag = T0;
        addColumn("B").tag = T1;
        addColumn("C").tag = T2;
    }
};

// Tags 2 and 5, one untagged column between them; and the same columns the other way round.
using Forward = orvo::VectorModel<Row, TaggedTraits<2, -1, 5>>;
using Backward = orvo::VectorModel<Row, TaggedTraits<5, 2, -1>>;
using Untagged = orvo::VectorModel<Row, TaggedTraits<-1, -1, -1>>;

struct TaggedWidthsTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame window{wxSize(500, 200), "tagged"};
    ModelGrid* grid = new ModelGrid(window.frame);

    void widths(float w0, float w1, float w2)
    {
        grid->setColWidth(0, w0);
        grid->setColWidth(1, w1);
        grid->setColWidth(2, w2);
    }
    float width(int column)
    {
        return grid->columnAxis().size(column);
    }
};

TEST_F(TaggedWidthsTest, WidthsFollowTheTagsIntoAnotherColumnOrder)
{
    Forward forward;
    grid->setModel(&forward);
    EXPECT_EQ(2, TaggedGridColumnWidths::tagOf(*grid, 0));
    EXPECT_EQ(-1, TaggedGridColumnWidths::tagOf(*grid, 1));
    EXPECT_EQ(5, TaggedGridColumnWidths::tagOf(*grid, 2));
    widths(120.f, 60.f, 80.f);
    TaggedGridColumnWidths tagged;
    const String text = tagged.toText(*grid);
    EXPECT_NE(String::npos, text.find(L"w=\"2:120,5:80\"")) << text;
    EXPECT_NE(String::npos, text.find(L"total=\"" + orvo::IntToString(grid->columnAxis().totalSize()) + L"\""))
        << text;

    Backward backward;
    grid->setModel(&backward);
    widths(30.f, 30.f, 33.f);
    TaggedGridColumnWidths loaded;
    loaded.fromText(*grid, text);
    EXPECT_FLOAT_EQ(80.f, width(0));
    EXPECT_FLOAT_EQ(120.f, width(1));
    EXPECT_FLOAT_EQ(33.f, width(2)) << "an untagged column keeps its width";

    grid->setModel(nullptr);
    EXPECT_EQ(-1, TaggedGridColumnWidths::tagOf(*grid, 0));
}

TEST_F(TaggedWidthsTest, FractionalWidthsKeepTheirDigits)
{
    Forward forward;
    grid->setModel(&forward);
    TaggedGridColumnWidths tagged;
    tagged.fromText(*grid, L"<tagged_cols total=\"300\" w=\"5:80.5,2:120\"/>");
    EXPECT_EQ((std::map<int, double>{{2, 120.0}, {5, 80.5}}), tagged.widths());
    orvo::ArchiveXml archive(orvo::Archive::Save);
    tagged.serialize(L"tagged_gridcols", *grid, archive);
    String text;
    archive.writeToString(text, false);
    EXPECT_NE(String::npos, text.find(L"<tagged_gridcols total=")) << text;
    EXPECT_NE(String::npos, text.find(L"w=\"2:120,5:80.5\"")) << text;
}

TEST_F(TaggedWidthsTest, NothingStoredOrChangedWithoutTagsOrWithDamagedText)
{
    Untagged untagged;
    grid->setModel(&untagged);
    widths(40.f, 50.f, 60.f);
    TaggedGridColumnWidths none;
    EXPECT_EQ(String::npos, none.toText(*grid).find(L"tagged_cols"));

    Forward forward;
    grid->setModel(&forward);
    struct Case
    {
        const char* name;
        const wchar_t* text;
        float w0, w2;
        std::size_t kept;
    } cases[] = {
        {"empty text", L"", 40.f, 60.f, 0},
        {"no element", L"<r/>", 40.f, 60.f, 0},
        {"not XML", L"<<<", 40.f, 60.f, 0},
        {"entry without a colon is skipped", L"<tagged_cols total=\"300\" w=\"7,2:90,5:70\"/>", 90.f, 70.f, 2},
        {"a bad tag stops the load", L"<tagged_cols total=\"300\" w=\"2:90,x:1,5:70\"/>", 40.f, 60.f, 1},
        {"a bad width stops the load", L"<tagged_cols total=\"300\" w=\"2:90,5:wide\"/>", 40.f, 60.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widths(40.f, 50.f, 60.f);
        TaggedGridColumnWidths tagged;
        tagged.fromText(*grid, c.text);
        EXPECT_FLOAT_EQ(c.w0, width(0));
        EXPECT_FLOAT_EQ(50.f, width(1));
        EXPECT_FLOAT_EQ(c.w2, width(2));
        EXPECT_EQ(c.kept, tagged.widths().size());
    }
}

TEST_F(TaggedWidthsTest, TheSettingCarriesTheWidths)
{
    Forward forward;
    grid->setModel(&forward);
    widths(111.f, 50.f, 77.f);
    auto setting = TaggedGridColumnWidths::settings(L"grid/tagged", *grid);
    EXPECT_EQ(String(L"grid/tagged"), setting->key());
    orvo::Variant stored;
    setting->get(stored);
    widths(10.f, 50.f, 10.f);
    setting->set(stored);
    EXPECT_FLOAT_EQ(111.f, width(0));
    EXPECT_FLOAT_EQ(77.f, width(2));
}

} // namespace
