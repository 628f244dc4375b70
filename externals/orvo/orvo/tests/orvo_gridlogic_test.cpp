// The grid rules that need no window: stored column widths, selection after presses and drags,
// the validators behind the numeric edits and the scroll bar geometry.

#include <gtest/gtest.h>

#include <vector>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gridcolumns.h"
#include "orvo/orvo_gridselection.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_scrollbarskin.h"
#include "orvo/orvo_validators.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::gui::GridAxisVariable;
using orvo::gui::wx::ScrollBarSkin;
using orvo::gui::wx::Validator;

GridAxisVariable columnsOf(const std::vector<int>& widths)
{
    GridAxisVariable axis;
    axis.setCount(int(widths.size()));
    axis.setSizes(widths.data(), unsigned(widths.size()));
    return axis;
}

std::vector<int> widthsOf(const orvo::gui::GridAxis& axis)
{
    std::vector<int> out;
    for (int i = 0; i < axis.count(); ++i)
        out.push_back(int(axis.size(i)));
    return out;
}

TEST(GridColumnWidths, RoundTripInPixelsAndDevicePixels)
{
    struct Case
    {
        const char* name;
        int savedAt;
        int loadedAt;
        std::vector<int> expected;
    };
    const std::vector<int> saved = {120, 48, 300};
    const Case cases[] = {
        {"same scale", 100, 100, {120, 48, 300}},
        {"0 counts as 100", 0, 100, {120, 48, 300}},
        {"saved at 200 comes back at the same visual size", 200, 100, {60, 24, 150}},
        {"saved at 100 loaded at 150", 100, 150, {180, 72, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridAxisVariable source = columnsOf(saved);
        const String text = orvo::gui::columnWidthsToString(source, c.savedAt);
        for (const char* attribute : {"<cols", "total=", "total_dp=", "widths=", "widths_dp="})
            EXPECT_NE(text.find(attribute), String::npos) << attribute << " in " << text;
        GridAxisVariable target = columnsOf({10, 10, 10});
        target.setResizable(1, false);
        ASSERT_TRUE(orvo::gui::columnWidthsFromString(target, c.loadedAt, text));
        EXPECT_EQ(widthsOf(target), c.expected);
        // Loading may not make a fixed column resizable.
        EXPECT_FALSE(target.isResizable(1));
    }
}

TEST(GridColumnWidths, DamagedTextsChangeOnlyWhatCanBeRead)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool found;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"empty", "", false, {50, 60, 70}},
        {"not XML", "cols=1;2;3", false, {50, 60, 70}},
        
        {"another element", "<rows widths=\"1;2;3\"/>", false, {50, 60, 70}},
        {"pixels only", "<cols widths=\"80;90\"/>", true, {80, 90, 70}},
        {"a bad piece is skipped", "<cols widths_dp=\"x;95;1e400\"/>", true, {50, 95, 70}},
        {"negative and huge widths are skipped", "<cols widths=\"-5;200000;33\"/>", true, {50, 60, 33}},
        {"more widths than columns", "<cols widths=\"11;12;13;14;15\"/>", true, {11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridAxisVariable axis = columnsOf({50, 60, 70});
        EXPECT_EQ(orvo::gui::columnWidthsFromString(axis, 100, String(c.text)), c.found);
        EXPECT_EQ(widthsOf(axis), c.expected);
    }
}

// Rows x columns, flat.
class TableModel : public orvo::Model
{
public:
    int rowCount(const ModelIndex& parent) const override
    {
        return parent == ModelIndex::invalid() ? 10 : 0;
    }
    int columnCount(const ModelIndex&) const override
    {
        return 4;
    }
    ModelIndex createIndex(int row, int column, const ModelIndex&) const override
    {
        return ModelIndex(row, column);
    }
    ModelIndex parent(const ModelIndex&) const override
    {
        return ModelIndex();
    }
};

std::vector<std::pair<int, int>> cellsOf(const ModelSelection& s)
{
    std::vector<std::pair<int, int>> out;
    for (const ModelIndex& i : s)
        out.emplace_back(i.row(), i.column());
    return out;
}

ModelSelection selectionOf(std::initializer_list<std::pair<int, int>> cells)
{
    ModelSelection s;
    for (const auto& [r, c] : cells)
        s.add(ModelIndex(r, c));
    return s;
}

TEST(GridSelectionRules, PressesByModeAndModifiers)
{
    struct Case
    {
        const char* name;
        int mode;
        bool control;
        bool shift;
        std::vector<std::pair<int, int>> expected;
        std::pair<int, int> anchor;
    };
    // Before each press: rows 1 and 2 selected (whole rows), anchor row 1; the press is on row 4.
    const Case cases[] = {
        {"single replaces", 1, false, false, {{4, -1}}, {1, -1}},
        {"single ignores modifiers", 1, true, true, {{4, -1}}, {1, -1}},
        {"toggle adds", 2, false, false, {{1, -1}, {2, -1}, {4, -1}}, {1, -1}},
        {"range without shift starts anew", 3, false, false, {{4, -1}}, {4, -1}},
        {"range with shift spans from the anchor", 3, false, true, {{1, -1}, {2, -1}, {3, -1}, {4, -1}}, {1, -1}},
        {"extended plain press replaces", 4, false, false, {{4, -1}}, {4, -1}},
        {"extended control toggles and moves the anchor", 4, true, false, {{1, -1}, {2, -1}, {4, -1}}, {4, -1}},
        {"extended shift replaces with the range", 4, false, true, {{1, -1}, {2, -1}, {3, -1}, {4, -1}}, {1, -1}},
        {"additive shift adds the range", 5, false, true, {{1, -1}, {2, -1}, {3, -1}, {4, -1}}, {1, -1}},
        {"additive plain press toggles", 5, false, false, {{1, -1}, {2, -1}, {4, -1}}, {4, -1}},
    };
    TableModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelSelection before = selectionOf({{1, -1}, {2, -1}});
        orvo::gui::GridPress r = orvo::gui::selectionAfterPress(&model, c.mode, 1, c.control, c.shift, before,
                                                                ModelIndex(4, -1), ModelIndex(1, -1),
                                                                ModelIndex(2, -1));
        auto cells = cellsOf(r.selection);
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, c.expected);
        EXPECT_EQ(r.current, ModelIndex(4, -1));
        EXPECT_EQ(r.anchor, ModelIndex(c.anchor.first, c.anchor.second));
    }
}

TEST(GridSelectionRules, DragsAndUnits)
{
    TableModel model;
    // Extended drag from a selected anchor adds to the selection it began with ...
    const ModelSelection base = selectionOf({{0, 0}});
    ModelSelection dragged = orvo::gui::selectionAfterDrag(&model, 4, selectionOf({{0, 0}, {5, 1}}), base,
                                                           ModelIndex(5, 1), ModelIndex(6, 2));
    auto cells = cellsOf(dragged);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, 0}, {5, 1}, {5, 2}, {6, 1}, {6, 2}}));
    // ... and from an unselected anchor removes from it.
    dragged = orvo::gui::selectionAfterDrag(&model, 4, selectionOf({{0, 0}}), selectionOf({{5, 1}, {6, 2}, {0, 0}}),
                                            ModelIndex(5, 1), ModelIndex(6, 2));
    EXPECT_EQ(cellsOf(dragged), (std::vector<std::pair<int, int>>{{0, 0}}));
    // Single mode follows the pointer.
    EXPECT_EQ(cellsOf(orvo::gui::selectionAfterDrag(&model, 1, base, base, ModelIndex(0, 0), ModelIndex(3, 3))),
              (std::vector<std::pair<int, int>>{{3, 3}}));

    struct Case
    {
        const char* name;
        int unit;
        std::vector<std::pair<int, int>> before;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"cells stay cells", 0, {{1, 1}, {1, 2}}, {{1, 1}, {1, 2}}},
        {"rows widen and merge", 1, {{1, 1}, {1, 2}, {3, 0}}, {{1, -1}, {3, -1}}},
        {"columns widen and merge", 2, {{1, 1}, {4, 1}, {2, 3}}, {{-1, 1}, {-1, 3}}},
        {"one cell stays a cell", 3, {{1, 1}}, {{1, 1}}},
        {"more than one cell widens to rows", 3, {{1, 1}, {2, 2}}, {{1, -1}, {2, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelSelection s;
        for (const auto& [r, col] : c.before)
            s.add(ModelIndex(r, col));
        orvo::gui::normalizeSelectionToUnit(s, c.unit);
        EXPECT_EQ(cellsOf(s), c.expected);
    }
}

TEST(GridValidators, ClassifyTypedTexts)
{
    using orvo::gui::wx::AnyIntValidator;
    using orvo::gui::wx::DoubleValidator;
    using orvo::gui::wx::IntValidator;
    using orvo::gui::wx::UIntValidator;
    UIntValidator byte(255, 10);
    UIntValidator hex(0xFFFF, 16);
    IntValidator small(10);
    small.setRange(-10, 10);
    DoubleValidator unit(0.0, 1.0);
    AnyIntValidator bits8(8);
    IntValidator aboveTen(10);
    aboveTen.setRange(10, 100);
    struct Case
    {
        const Validator* validator;
        const char* text;
        Validator::State expected;
    };
    const Case cases[] = {
        {&byte, "0", Validator::Acceptable},
        {&byte, "255", Validator::Acceptable},
        {&byte, "256", Validator::Invalid},
        {&byte, "99999999999999999999999", Validator::Invalid},
        {&byte, "", Validator::Intermediate},
        {&byte, "-1", Validator::Invalid},
        {&byte, "1a", Validator::Intermediate},
        {&byte, "1 2", Validator::Invalid},
        {&hex, "fFfF", Validator::Acceptable},
        {&hex, "10000", Validator::Invalid},
        {&hex, "0x1f", Validator::Acceptable},
        {&hex, "1G", Validator::Intermediate},
        {&hex, "1 F", Validator::Invalid},
        {&small, "-10", Validator::Acceptable},
        {&small, "-", Validator::Intermediate},
        {&small, "11", Validator::Invalid},
        {&small, "-11", Validator::Invalid},
        {&unit, "0.5", Validator::Acceptable},
        {&unit, "1e0", Validator::Acceptable},
        {&unit, "1.5", Validator::Invalid},
        {&unit, "0.", Validator::Intermediate},
        {&unit, "1e", Validator::Intermediate},
        {&unit, "-1", Validator::Invalid},
        {&aboveTen, "5", Validator::Intermediate},
        {&aboveTen, "-5", Validator::Invalid},
        {&unit, "abc", Validator::Invalid},
        {&bits8, "0xFF", Validator::Acceptable},
        {&bits8, "0x1FF", Validator::Invalid},
        {&bits8, "255", Validator::Acceptable},
        {&bits8, "-127", Validator::Acceptable},
        {&bits8, "-128", Validator::Invalid},
        {&bits8, "0b100000000", Validator::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.validator->validate(String(c.text), 0), c.expected);
    }

    UIntValidator padded(10);
    padded.setMinimumLength(4);
    String text("7");
    padded.fixup(text);
    EXPECT_EQ(text, "0007");
}

TEST(GridValidators, WholeTextParsers)
{
    using namespace orvo::gui::wx;
    std::uint64_t u = 0;
    std::int64_t s = 0;
    double d = 0.0;
    EXPECT_TRUE(ParseWholeUnsigned("18446744073709551615", 10, u));
    EXPECT_EQ(u, ~std::uint64_t(0));
    EXPECT_FALSE(ParseWholeUnsigned("18446744073709551616", 10, u));
    EXPECT_TRUE(ParseWholeUnsigned("0x1f", 16, u));
    EXPECT_EQ(u, 31u);
    for (const char* bad : {"", "-1", "+", "12 ", " 12", "1_0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseWholeUnsigned(bad, 10, u));
    }
    EXPECT_TRUE(ParseWholeSigned("-9223372036854775808", 10, s));
    EXPECT_EQ(s, INT64_MIN);
    EXPECT_FALSE(ParseWholeSigned("9223372036854775808", 10, s));
    EXPECT_TRUE(ParseWholeDouble("-1.5e3", d));
    EXPECT_EQ(d, -1500.0);
    EXPECT_FALSE(ParseWholeDouble("1,5", d));
    EXPECT_EQ(FormatUnsigned(255, 16), "FF");
    EXPECT_EQ(FormatSigned(-255, 16), "-FF");
    EXPECT_EQ(FormatUnsigned(5, 2), "101");
}

TEST(ScrollBarSkinGeometry, PartsCoverTheBarAndPositionsMapBack)
{
    ScrollBarSkin bar;
    bar.rect = {0, 0, 16, 216};
    bar.minimum = 0;
    bar.maximum = 999;
    bar.page = 100;
    ASSERT_TRUE(bar.isActive());
    ASSERT_TRUE(bar.hasArrows());
    EXPECT_EQ(bar.track().y, 16);
    EXPECT_EQ(bar.trackLength(), 184);
    // Every pixel of the bar belongs to exactly one part, in order along it.
    for (int position : {0, 450, 900}) {
        SCOPED_TRACE(position);
        bar.position = position;
        int previous = ScrollBarSkin::FirstArrow;
        for (int y = 0; y < 216; ++y) {
            const int part = bar.partAt(8, y);
            ASSERT_NE(part, ScrollBarSkin::None) << y;
            if (part != previous) {
                const int order[] = {ScrollBarSkin::FirstArrow, ScrollBarSkin::PageBefore, ScrollBarSkin::Thumb,
                                     ScrollBarSkin::PageAfter, ScrollBarSkin::SecondArrow};
                const auto at = [&](int p) { return std::find(std::begin(order), std::end(order), p); };
                EXPECT_LT(at(previous), at(part)) << y;
                previous = part;
            }
        }
        EXPECT_EQ(bar.partAt(20, 100), ScrollBarSkin::None);
    }
    // Positions map to pixels and back; the last position puts the thumb at the track's end.
    for (int position = 0; position <= 900; position += 50) {
        SCOPED_TRACE(position);
        const int pixel = bar.pixelOf(position);
        EXPECT_NEAR(bar.positionOf(pixel), position, 6);
    }
    bar.position = 900;
    EXPECT_EQ(bar.thumb().y + bar.thumb().height, bar.track().y + bar.trackLength());

    // Nothing to scroll, and a bar too short for its arrows.
    ScrollBarSkin idle = bar;
    idle.maximum = 50;
    EXPECT_FALSE(idle.isActive());
    ScrollBarSkin shortBar = bar;
    shortBar.rect = {0, 0, 16, 40};
    EXPECT_FALSE(shortBar.hasArrows());
    shortBar.position = 0;
    EXPECT_GE(shortBar.thumbLength(), 0);
    for (int y = 0; y < 40; ++y)
        (void)shortBar.partAt(8, y);
}

} // namespace
