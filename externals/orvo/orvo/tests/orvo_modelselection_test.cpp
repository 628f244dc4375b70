#include "orvo/orvo_modelselection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_model.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;

constexpr int WholeRow = -1;

// A grid of rows x columns; below row 0 a second level of `children` rows whose nodes name the parent row.
struct Node : orvo::ModelPrivate
{
    int parentRow;
    explicit Node(int r) : parentRow(r) {}
    bool equals(const ModelPrivate* other) const override
    {
        auto* o = dynamic_cast<const Node*>(other);
        return o && o->parentRow == parentRow;
    }
};

class GridModel : public Model
{
public:
    GridModel(int r, int c, int children = 0) : rows(r), columns(c), childRows(children) {}
    int rows, columns, childRows;
    int rowCount(const ModelIndex& parent) const override
    {
        if (parent == ModelIndex::invalid())
            return rows;
        return parent.node() == nullptr && parent.row() == 0 ? childRows : 0;
    }
    int columnCount(const ModelIndex&) const override
    {
        return columns;
    }
    ModelIndex createIndex(int row, int column, const ModelIndex& parent) const override
    {
        if (parent == ModelIndex::invalid() || parent.row() < 0)
            return ModelIndex(row, column);
        return ModelIndex(row, column, new Node(parent.row()));
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        if (auto* n = dynamic_cast<Node*>(index.node()))
            return ModelIndex(n->parentRow, 0);
        return ModelIndex();
    }
};

std::vector<std::pair<int, int>> cells(const ModelSelection& s)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& i : s)
        out.emplace_back(i.row(), i.column());
    return out;
}

TEST(ModelSelection, AddRangeFillsTheRectangleAndSetsTheCorners)
{
    struct Case
    {
        const char* name;
        ModelIndex first, second;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"cells row-major", ModelIndex(2, 1), ModelIndex(4, 3),
         {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}}},
        {"a whole row makes whole rows", ModelIndex(2, WholeRow), ModelIndex(3, 5), {{2, WholeRow}, {3, WholeRow}}},
        {"whole columns from the first corner", ModelIndex(-1, 1), ModelIndex(-1, 3), {{-1, 1}, {-1, 2}, {-1, 3}}},
        {"first corner on the larger column adds only it", ModelIndex(-1, 3), ModelIndex(-1, 1), {{-1, 3}}},
        {"the root adds nothing", ModelIndex(), ModelIndex(2, 2), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelSelection s;
        EXPECT_EQ(s.addRange(c.first, c.second), !c.expected.empty());
        EXPECT_EQ(cells(s), c.expected);
        EXPECT_EQ(s.firstCorner(), c.first);
        EXPECT_EQ(s.secondCorner(), c.second);
    }

    GridModel grid(5, 4, 2);
    ModelSelection built;
    built.addRange(ModelIndex(0, 0), ModelIndex(1, WholeRow), &grid);
    EXPECT_EQ(cells(built), (std::vector<std::pair<int, int>>{{0, WholeRow}, {1, WholeRow}}));
}

TEST(ModelSelection, OverlappingEntriesAreRefusedAndToggleNeedsAnExactMatch)
{
    ModelSelection s;
    EXPECT_FALSE(s.add(ModelIndex()));
    EXPECT_TRUE(s.add(ModelIndex(4, WholeRow)));
    EXPECT_FALSE(s.add(ModelIndex(4, 2)));
    EXPECT_TRUE(s.contains(ModelIndex(4, 2)));
    s.toggle(ModelIndex(4, 2)); // overlaps the whole row but is not it: nothing happens
    EXPECT_EQ(cells(s), (std::vector<std::pair<int, int>>{{4, WholeRow}}));
    EXPECT_FALSE(s.hasRange()); // add leaves the corners

    s.toggle(ModelIndex(5, 1));
    EXPECT_FALSE(s.add(ModelIndex(-1, 3))); // a whole column crosses every whole row
    EXPECT_EQ(s.rows(), (std::vector<std::int32_t>{4, 5}));
    ModelSelection column;
    EXPECT_TRUE(column.add(ModelIndex(-1, 3)));
    EXPECT_FALSE(column.add(ModelIndex(7, 3)));
    EXPECT_TRUE(column.add(ModelIndex(7, 2)));
    EXPECT_EQ(column.rows(), (std::vector<std::int32_t>{7}));
    s.toggle(ModelIndex(4, WholeRow));
    EXPECT_FALSE(s.contains(ModelIndex(4, 0)));
    EXPECT_FALSE(s.remove(ModelIndex(9, 9)));
    ModelSelection none;
    none.toggle(ModelIndex());
    EXPECT_TRUE(none.empty());

    // Nodes take part: the same cell under another parent is another cell.
    orvo::RCPtr<Node> a(new Node(1)), b(new Node(1)), c(new Node(2));
    ModelSelection tree;
    EXPECT_TRUE(tree.add(ModelIndex(0, 0, a.get())));
    EXPECT_FALSE(tree.add(ModelIndex(0, 0, b.get())));
    EXPECT_TRUE(tree.add(ModelIndex(0, 0, c.get())));
    EXPECT_TRUE(tree.add(ModelIndex(0, 0)));
}

// Large selections answer overlaps from a lookup; it must agree with the entry-by-entry rule
// through adds, removals, toggles and copies.
TEST(ModelSelection, LargeSelectionsAgreeWithTheOverlapRule)
{
    std::vector<orvo::RCPtr<Node>> nodes;
    for (int k : {1, 1, 2, 3})
        nodes.emplace_back(new Node(k));
    unsigned x = 7;
    auto next = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return int((x >> 8) % n);
    };
    auto randomIndex = [&]() {
        const int row = next(40) - 1;
        const int column = next(9) - 1;
        const int n = next(12);
        return n < 4 ? ModelIndex(row, column, nodes[std::size_t(n)].get()) : ModelIndex(row, column);
    };
    ModelSelection s;
    for (int step = 0; step < 3000; ++step) {
        const ModelIndex i = randomIndex();
        const bool expected =
            std::any_of(s.begin(), s.end(), [&](const ModelIndex& e) { return orvo::indexesOverlap(e, i); });
        ASSERT_EQ(s.contains(i), expected) << "step " << step;
        switch (next(10)) {
        case 0:
            s.remove(s.at(std::size_t(next(unsigned(s.size() + 1)))));
            break;
        case 1:
            s.toggle(i);
            break;
        case 2:
            s = ModelSelection(s);
            break;
        default:
            EXPECT_EQ(s.add(i), !expected && i != ModelIndex());
        }
    }
    EXPECT_GT(s.size(), 100u);

    // Selecting a whole grid of rows stays linear in the rows added.
    ModelSelection all;
    EXPECT_TRUE(all.addRange(ModelIndex(0, WholeRow), ModelIndex(199999, WholeRow)));
    EXPECT_EQ(all.size(), 200000u);
    EXPECT_TRUE(all.contains(ModelIndex(123456, 3)));
    EXPECT_FALSE(all.contains(ModelIndex(200000, 3)));
    EXPECT_TRUE(all.contains(ModelIndex(-1, 3)));
}

TEST(ModelSelection, EqualityIgnoresTheCornersAndMergeSelects)
{
    ModelSelection a(ModelIndex(1, 1));
    ModelSelection b;
    b.add(ModelIndex(1, 1));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b.hasRange());
    b.add(ModelIndex(2, 1));
    EXPECT_NE(a, b);

    a.merge(b);
    EXPECT_EQ(cells(a), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
    EXPECT_EQ(a.firstCorner(), ModelIndex(2, 1));
    EXPECT_EQ(a.secondCorner(), ModelIndex(2, 1));

    ModelSelection rect;
    rect.addRange(ModelIndex(0, 0), ModelIndex(2, 2));
    GridModel grid(5, 5);
    EXPECT_TRUE(rect.removeRange(ModelIndex(1, 0), ModelIndex(2, 1), &grid));
    EXPECT_EQ(rect.size(), 5u);
    EXPECT_FALSE(rect.contains(ModelIndex(2, 1)));
    EXPECT_TRUE(rect.contains(ModelIndex(2, 2)));
    EXPECT_FALSE(rect.removeRange(ModelIndex(1, 0), ModelIndex(2, 1), &grid));
}

TEST(ModelSelection, OffsetMovesEverythingOrNothing)
{
    GridModel grid(5, 3);
    ModelSelection s;
    s.addRange(ModelIndex(3, 0), ModelIndex(4, 1));
    const ModelSelection before = s;
    EXPECT_FALSE(s.offset(&grid, 0, 1)); // row 4 is the last row
    EXPECT_EQ(s, before);
    EXPECT_EQ(s.secondCorner(), ModelIndex(4, 1));

    EXPECT_TRUE(s.offset(&grid, 1, -2));
    EXPECT_EQ(cells(s), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    EXPECT_EQ(s.firstCorner(), ModelIndex(1, 1));
    EXPECT_EQ(s.secondCorner(), ModelIndex(2, 2));

    // Whole rows and whole columns keep their whole part.
    ModelSelection rows(ModelIndex(0, WholeRow));
    EXPECT_TRUE(rows.offset(&grid, 1, 2));
    EXPECT_EQ(cells(rows), (std::vector<std::pair<int, int>>{{2, WholeRow}}));
    ModelSelection columns(ModelIndex(-1, 1));
    EXPECT_TRUE(columns.offset(&grid, 1, 2));
    EXPECT_EQ(cells(columns), (std::vector<std::pair<int, int>>{{-1, 2}}));
    EXPECT_FALSE(columns.offset(&grid, 1, 0)); // column 3 does not exist
}

TEST(ModelSelection, WholeRowsAndWholeColumns)
{
    ModelSelection s;
    s.add(ModelIndex(1, 2));
    s.add(ModelIndex(-1, 4));
    s.add(ModelIndex(3, 0));
    s.setRange(ModelIndex(1, 2), ModelIndex(3, 0));
    s.toWholeRows();
    EXPECT_EQ(cells(s), (std::vector<std::pair<int, int>>{{1, WholeRow}, {3, WholeRow}}));
    EXPECT_EQ(s.secondCorner(), ModelIndex(3, WholeRow));

    ModelSelection columns;
    columns.add(ModelIndex(1, 2));
    columns.add(ModelIndex(3, WholeRow));
    columns.add(ModelIndex(0, 4));
    columns.setRange(ModelIndex(1, 2), ModelIndex(3, 0));
    columns.toWholeColumns();
    EXPECT_EQ(cells(columns), (std::vector<std::pair<int, int>>{{-1, 2}, {-1, 4}}));
    EXPECT_EQ(columns.firstCorner(), ModelIndex(-1, 2));

    orvo::RCPtr<Node> n(new Node(0));
    ModelSelection tree;
    tree.add(ModelIndex(0, 1, n.get()));
    EXPECT_THROW(tree.toWholeColumns(), orvo::Exception);
}

TEST(ModelSelection, JsonTextWritesPathsAndReadsRanges)
{
    GridModel grid(5, 4, 3);
    struct Case
    {
        const char* name;
        ModelSelection selection;
        const char* text;
    };
    ModelSelection rangeOnly;
    rangeOnly.setRange(ModelIndex(1, 1), ModelIndex(2, WholeRow));
    ModelSelection nested;
    nested.select(ModelIndex(3, 2));
    nested.select(grid.createIndex(0, 1, ModelIndex(3, 2)));
    nested.add(ModelIndex(-1, 1));
    const Case cases[] = {
        {"empty", ModelSelection(), "{}"},
        {"range only", rangeOnly, R"({"range":[[[1,1]],[[2,-1]]]})"},
        {"nested path", nested, R"({"range":[[[3,0],[0,1]],[[3,0],[0,1]]],"indices":[[[3,2]],[[3,0],[0,1]],[[-1,1]]]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.selection.toJson(&grid), c.text);
    }

    // Reading adds the rectangle of the range and selects the indices, the corners ending on the last.
    ModelSelection s;
    s.addRange(ModelIndex(0, 0), ModelIndex(1, 1));
    s.add(ModelIndex(4, 3));
    ModelSelection back;
    const auto r = back.fromText(s.toJson(&grid), &grid);
    ASSERT_TRUE(r.success);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.firstCorner(), ModelIndex(4, 3));
    EXPECT_EQ(back.secondCorner(), ModelIndex(4, 3));

    ModelSelection child;
    ASSERT_TRUE(child.fromText(R"({"other":{"x":[1]},"indices":[[[0,0],[2]], [4,1], "no"]})", &grid).success);
    ASSERT_EQ(child.size(), 2u);
    EXPECT_EQ(child.at(0), grid.createIndex(2, WholeRow, ModelIndex(0, 0)));
    EXPECT_NE(child.at(0).node(), nullptr);
    EXPECT_EQ(child.at(1), ModelIndex(4, 1));

    ModelSelection kept(ModelIndex(9, 9));
    const auto bad = kept.fromText("{\"indices\": [1,\n 2,, ]}");
    EXPECT_FALSE(bad.success);
    EXPECT_EQ(bad.line, 2);
    EXPECT_FALSE(bad.message.empty());
    EXPECT_EQ(cells(kept), (std::vector<std::pair<int, int>>{{9, 9}}));
}

// Saved texts come from files: a range of billions of cells is refused, not built.
TEST(ModelSelection, TextRangesAreBoundedAndCornersOnTheLastRowDoNotWrap)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool success;
        std::size_t entries;
    };
    const Case cases[] = {
        {"rows in the billions", R"({"range":[[[1111111111,1]],[[2,0]]]})", false, 1},
        {"largest row and column", R"({"range":[[[0,0]],[[2147483647,1073741823]]]})", false, 1},
        {"whole rows past the limit", R"({"range":[[[0,-1]],[[65536,-1]]]})", false, 1},
        {"small rectangle", R"({"range":[[[1,1]],[[2,3]]]})", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelSelection s(ModelIndex(9, 9));
        const auto r = s.fromText(c.text);
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(s.size(), c.entries);
        if (!c.success) {
            EXPECT_EQ(s.at(0), ModelIndex(9, 9));
        }
    }

    ModelSelection last;
    EXPECT_TRUE(last.addRange(ModelIndex(2147483646, 0), ModelIndex(2147483647, 0)));
    EXPECT_EQ(last.size(), 2u);
}

TEST(ModelSelection, ArchiveKeepsTheFirstOfRepeatedEntriesAndTheCorners)
{
    for (std::uint32_t mode : {0u, std::uint32_t(orvo::Archive::Text)}) {
        SCOPED_TRACE(mode);
        std::stringstream stream; std::ostream& os = stream; std::istream& is = stream;
        {
            orvo::Archive out(os, orvo::Archive::Save | mode);
            // Written by hand: three entries of which the last two repeat the first's row.
            std::uint32_t count = 3;
            out.serialize(count);
            for (int v : {2, WholeRow, 2, 1, 5, 0})
                out.serialize(v);
            for (int v : {2, 1, -1, WholeRow})
                out.serialize(v);
        }
        ModelSelection s(ModelIndex(8, 8));
        {
            orvo::Archive in(is, orvo::Archive::Load | mode);
            s.serialize(in);
        }
        EXPECT_EQ(cells(s), (std::vector<std::pair<int, int>>{{2, WholeRow}, {5, 0}}));
        EXPECT_EQ(s.firstCorner(), ModelIndex(2, 1));
        EXPECT_EQ(s.secondCorner(), ModelIndex());

        std::stringstream again; std::ostream& os2 = again; std::istream& is2 = again;
        {
            orvo::Archive out(os2, orvo::Archive::Save | mode);
            s.serialize(out);
        }
        ModelSelection copy;
        {
            orvo::Archive in(is2, orvo::Archive::Load | mode);
            copy.serialize(in);
        }
        EXPECT_EQ(copy, s);
        EXPECT_EQ(copy.firstCorner(), s.firstCorner());
    }

    // A truncated archive throws and leaves the selection as it was.
    std::stringstream shortStream; std::ostream& os3 = shortStream; std::istream& is3 = shortStream;
    {
        orvo::Archive out(os3, orvo::Archive::Save);
        std::uint32_t count = 1000;
        out.serialize(count);
    }
    ModelSelection kept(ModelIndex(1, 1));
    orvo::Archive in(is3, orvo::Archive::Load);
    EXPECT_THROW(kept.serialize(in), orvo::ArchiveException);
    EXPECT_EQ(cells(kept), (std::vector<std::pair<int, int>>{{1, 1}}));
}

} // namespace
