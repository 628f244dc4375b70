#include "teskcore/portinfolist.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/ctrlsub.h>

#include "orvo/orvo_gui_wx_bitratecombo.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_settings.h"
#include "teskcore/canbitrates.h"

namespace {

using orvo::ModelIndex;
using teskcore::PortInfoList;
using teskcore::PortInfoPtr;

/// What a list announced, in order: "removed 0-4", "inserted 0-2", "changed".
struct Announcements
{
    explicit Announcements(orvo::Model& m)
    {
        m.rowsRemoved.connect([this](const ModelIndex&, int a, int b) { add("removed", a, b); });
        m.rowsInserted.connect([this](const ModelIndex&, int a, int b) { add("inserted", a, b); });
        m.changed.connect([this] { log.push_back("changed"); });
    }
    void add(const char* what, int a, int b)
    {
        log.push_back(std::string(what) + " " + std::to_string(a) + "-" + std::to_string(b));
    }
    std::vector<std::string> take()
    {
        return std::exchange(log, {});
    }
    std::vector<std::string> log;
};

orvo::ModelSelection rows(std::initializer_list<int> list)
{
    orvo::ModelSelection s;
    for (int r : list)
        s.add(orvo::ModelIndex(r, -1));
    return s;
}

class PortInfoListTest : public ::testing::Test
{
protected:
    void fill(PortInfoList& list, int n)
    {
        for (int i = 0; i < n; ++i)
            list.append(PortInfoPtr(new teskcore::PortInfoCOM(orvo::String(std::to_string(i)))));
    }
    std::string names(const PortInfoList& list) const
    {
        std::string out;
        for (int i = 0; i < list.count(); ++i)
            out += orvo::ToUtf8(list.item(i)->name());
        return out;
    }
    PortInfoList list;
};

TEST_F(PortInfoListTest, ColumnsShowNameAndType)
{
    list.append(PortInfoPtr(new teskcore::PortInfoKvaserCAN("Kvaser Leaf")));
    list.append(PortInfoPtr(new teskcore::PortInfoSimulator("ECU Simulator")));
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.columnName(0), "Name");
    EXPECT_EQ(list.columnName(1), "Type");
    EXPECT_EQ(list.text(ModelIndex(0, 0)), "Kvaser Leaf");
    EXPECT_EQ(list.text(ModelIndex(0, 1)), "KvaserCAN");
    EXPECT_EQ(list.text(ModelIndex(1, 1)), "Simulator");
    // No editors anywhere, the new-row line included.
    EXPECT_EQ(list.createEditor(nullptr, list, ModelIndex(2, 0), orvo::gui::wx::ModelEditorStyle(), nullptr), nullptr);
}

TEST_F(PortInfoListTest, ClearEraseAndAssignAnnounceTheirRows)
{
    Announcements a(list);
    list.clear();
    EXPECT_EQ(a.take(), (std::vector<std::string>{"changed"}));

    fill(list, 5);
    a.take();
    list.eraseRow(2);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"removed 2-2"}));
    EXPECT_EQ(names(list), "0134");

    PortInfoList fresh;
    fill(fresh, 3);
    list.assignRows(fresh);
    EXPECT_EQ(a.take(), (std::vector<std::string>{"removed 0-3", "inserted 0-2", "changed"}));
    EXPECT_EQ(names(list), "012");
    EXPECT_EQ(list.item(0).get(), fresh.item(0).get()); // shared, not copied
    EXPECT_EQ(fresh.item(0)->refCount(), 2u);

    list.assignRows(PortInfoList());
    EXPECT_EQ(a.take(), (std::vector<std::string>{"removed 0-2", "changed"}));
    EXPECT_EQ(fresh.item(0)->refCount(), 1u);
}

TEST_F(PortInfoListTest, MoveRows)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> rows;
        int delta;
        bool moved;
        const char* after;
    };
    const Case cases[] = {
        {"the first row cannot go up", {0, 3}, -1, false, "012345678"},
        {"any negative delta is one place up", {1, 2}, -5, true, "120345678"},
        {"down", {4, 6}, 3, true, "012354768"},
        {"the last row cannot go down", {2, 8}, 1, false, "012345678"},
        {"empty selection", {}, 1, false, "012345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortInfoList l;
        fill(l, 9);
        Announcements a(l);
        EXPECT_EQ(l.moveRows(rows(c.rows), c.delta), c.moved);
        EXPECT_EQ(names(l), c.after);
        EXPECT_EQ(a.take(), c.moved ? std::vector<std::string>{"changed"} : std::vector<std::string>{});
    }
}

TEST_F(PortInfoListTest, MoveRowsTo)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> rows;
        int target;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"up in front of the target", {5, 6}, 2, 2, "015623478"},
        {"down", {3, 4}, 7, 5, "012563478"},
        {"from both sides", {3, 6}, 5, 4, "012436578"},
        // Already in place: the block starts at 3 and the result says so.
        {"right before the target", {3, 4}, 5, 3, "012345678"},
        {"negative target is the end", {0, 1}, -1, 7, "234567801"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortInfoList l;
        fill(l, 9);
        EXPECT_EQ(l.moveRowsTo(rows(c.rows), c.target), c.result);
        EXPECT_EQ(names(l), c.after);
    }
    fill(list, 3);
    Announcements a(list);
    EXPECT_EQ(list.moveRowsTo(rows({}), 1), -1);
    EXPECT_TRUE(a.take().empty());
}

TEST_F(PortInfoListTest, PendingItemIsInsertedByAnEditOfTheNewRowLine)
{
    fill(list, 2);
    Announcements a(list);
    EXPECT_FALSE(list.setData(ModelIndex(2, 0), orvo::Variant("x"))); // nothing pending
    list.setPendingItem(PortInfoPtr(new teskcore::PortInfoHID("pad")));
    // The row goes in; the edit itself finds no setter in the column.
    EXPECT_FALSE(list.setData(ModelIndex(2, 0), orvo::Variant("x")));
    EXPECT_EQ(names(list), "01pad");
    EXPECT_EQ(a.take(), (std::vector<std::string>{"inserted 2-2", "changed"}));
}

TEST(EcuSimStringsList, RowsAreBorrowedPointers)
{
    // The simulator owns the string objects; the list only points at them.
    int storage[3] = {};
    auto* first = reinterpret_cast<orvocom::EcuString*>(&storage[0]);
    auto* second = reinterpret_cast<orvocom::EcuString*>(&storage[1]);
    std::map<const orvocom::EcuString*, orvo::String> names = {{first, "VIN"}, {second, "Tune name"}};
    EcuSimStringsList strings(EcuSimStringsTraits([&](const orvocom::EcuString* s) { return names[s]; }));
    strings.append(first);
    strings.append(second);
    EXPECT_EQ(strings.text(ModelIndex(1, 0)), "Tune name");
    strings.clear();
    EXPECT_EQ(strings.count(), 0);
    EXPECT_EQ(names.size(), 2u);
}

TEST(CanBitRateList, TablesPerInterfaceKind)
{
    struct Case
    {
        int portType;
        std::size_t count;
        const char* lowest;
        const char* highest;
    };
    const Case cases[] = {{6, 14, "5 kBit/s", "1 MBit/s"}, {11, 9, "10 kBit/s", "1 MBit/s"},
                          {12, 16, "5 kBit/s", "1 MBit/s"}, {8, 16, "5 kBit/s", "1 MBit/s"},
                          {-1, 16, "5 kBit/s", "1 MBit/s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portType);
        const auto list = teskcore::canBitRateList(c.portType);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front().label, c.lowest);
        EXPECT_EQ(list.back().label, c.highest);
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1].rate, list[i].rate);
    }
    const auto both = teskcore::canBitRateList(12);
    EXPECT_TRUE(std::any_of(both.begin(), both.end(), [](const auto& e) { return e.rate == 83000; }));
    EXPECT_TRUE(std::any_of(both.begin(), both.end(), [](const auto& e) { return e.rate == 83333; }));
}

/// An item list without a window, so the test needs no display.
class ItemList : public wxItemContainer
{
public:
    unsigned int GetCount() const override { return unsigned(m_items.size()); }
    wxString GetString(unsigned int n) const override { return m_items[n].first; }
    void SetString(unsigned int n, const wxString& s) override { m_items[n].first = s; }
    void SetSelection(int n) override { m_selection = n; }
    int GetSelection() const override { return m_selection; }

protected:
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override
    {
        for (unsigned i = 0; i < items.GetCount(); ++i) {
            m_items.insert(m_items.begin() + pos + i, {items[i], nullptr});
            AssignNewItemClientData(pos + i, clientData, i, type);
        }
        return int(pos + items.GetCount() - 1);
    }
    void DoClear() override
    {
        m_items.clear();
        m_selection = wxNOT_FOUND;
    }
    void DoDeleteOneItem(unsigned int n) override { m_items.erase(m_items.begin() + n); }
    void DoSetItemClientData(unsigned int n, void* data) override { m_items[n].second = data; }
    void* DoGetItemClientData(unsigned int n) const override { return m_items[n].second; }

private:
    std::vector<std::pair<wxString, void*>> m_items;
    int m_selection = wxNOT_FOUND;
};

TEST(CanBitRateList, FillsAChoiceSelectingTheNearest)
{
    ItemList choice;
    teskcore::fillCanBitRateCombo(11, choice, 70000);
    ASSERT_EQ(choice.GetCount(), 9u);
    EXPECT_EQ(choice.GetString(unsigned(choice.GetSelection())), "62 kBit/s");
    // Without a rate, the one the choice holds stays as near as the new list allows.
    teskcore::fillCanBitRateCombo(6, choice);
    ASSERT_EQ(choice.GetCount(), 14u);
    EXPECT_EQ(orvo::gui::wx::selectedBitRate(choice), std::optional<std::uint64_t>(50000));
}

} // namespace
