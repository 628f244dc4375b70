#include "orvo/orvo_randomaccessmodel.h"

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

struct Rec
{
    String name;
    int value = 0;
};

struct RecTraits : orvo::FieldTraits<Rec>
{
    RecTraits()
    {
        name();
        value();
    }
    void name()
    {
        auto& c = addColumn("Name");
        c.headerToolTip = "What it is called";
        c.tag = 80;
        c.text = [](const Rec& r) { return r.name; };
        c.textByRole[8] = [](const Rec& r) { return String("about ") + r.name; };
        c.setDataByRole[6] = [](Rec& r, const Variant& v) {
            r.name = v.toString();
            return true;
        };
    }
    void value()
    {
        auto& c = addColumn("Value");
        c.extraFlags = 0x10;
        c.text = [](const Rec& r) { return String() << r.value; };
        c.toolTip = [](const Rec& r) { return String("=") << r.value; };
        c.dataByRole[14] = [](const Rec& r) { return Variant(std::int32_t(r.value)); };
    }
};

struct NoTextTraits : orvo::FieldTraits<Rec>
{
    NoTextTraits()
    {
        addColumn("Bare");
    }
};

using RecModel = orvo::DequeModel<Rec, RecTraits>;
using StringModel = orvo::VectorModel<String, orvo::FieldTraits<String>>;

String names(const RecModel& m)
{
    String s;
    for (const auto& r : m.container())
        s += r.name;
    return s;
}

ModelSelection rowsSel(std::initializer_list<int> rows)
{
    ModelSelection s;
    for (int r : rows)
        s.select(ModelIndex(r, 0));
    return s;
}

class ContainerModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"})
            model.append(Rec{n, int(n[0] - 'a')});
        log.take();
    }
    RecModel model;
    orvo::test::ModelEventLog log{model};
};

TEST_F(ContainerModel, RoleRules)
{
    const ModelIndex name(2, 0), value(2, 1);
    EXPECT_EQ(model.text(name), "c");
    EXPECT_EQ(model.text(name, 6), "c"); // edit falls back to display
    EXPECT_EQ(model.text(value, 6), "=2");
    EXPECT_EQ(model.text(name, 8), "about c");
    EXPECT_EQ(model.text(ModelIndex(8, 0)), "");
    EXPECT_EQ(model.data(name, 12).toInt(), 80);
    EXPECT_EQ(model.data(value, 12).toInt(), -1);
    EXPECT_EQ(model.data(value, 14).toInt(), 2);
    EXPECT_TRUE(model.data(name, 14).isEmpty());
    EXPECT_EQ(model.headerData(ModelIndex(-1, 0), 5).toString(), "Name");
    EXPECT_EQ(model.headerData(ModelIndex(-1, 0), 6).toString(), "What it is called");
    EXPECT_EQ(model.data(ModelIndex(-1, 0), 12).toInt(), 80);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columnName(1), "Value");
    EXPECT_EQ(model.flags(name), 7u);
    EXPECT_EQ(model.flags(value), 0x17u);
    EXPECT_EQ(model.flags(ModelIndex(9, 0)), 0u);
    EXPECT_EQ(model.editValue(value, 14).toInt(), 2);
    EXPECT_TRUE(model.isValid(ModelIndex(3, -1)));
    EXPECT_FALSE(model.isValid(ModelIndex(8, 0)));
    EXPECT_EQ(model.find("C", 5, false), ModelIndex(2, 0));
    EXPECT_EQ(model.find("C", 5, true), ModelIndex());
    EXPECT_EQ(model.parent(name), ModelIndex());
    EXPECT_FALSE(model.insertRow(0));
}

TEST_F(ContainerModel, SetDataAndPlaceholderRow)
{
    EXPECT_TRUE(model.setData(ModelIndex(1, 0), Variant("B"), 6));
    EXPECT_EQ(model.item(1).name, "B");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg 1"}));
    EXPECT_FALSE(model.setData(ModelIndex(1, 1), Variant("x"), 6)); // no setter
    EXPECT_FALSE(model.setData(ModelIndex(8, 0), Variant("i"), 6)); // no pending item
    model.setPendingItem(Rec{"new", 42});
    EXPECT_TRUE(model.setData(ModelIndex(8, 0), Variant("i"), 6));
    EXPECT_EQ(model.count(), 9);
    EXPECT_EQ(model.item(8).name, "i");
    EXPECT_EQ(model.item(8).value, 42);
    EXPECT_EQ(model.pendingItem(), nullptr);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:8-8", "chg", "chg 8"}));
    EXPECT_FALSE(model.setData(ModelIndex(10, 0), Variant("x"), 6));
}

TEST_F(ContainerModel, SetterThatDestroysTheModelSkipsTheNotice)
{
    // The model holds a copy of the traits, so the callbacks capture nothing of the traits.
    struct KillTraits : orvo::FieldTraits<int>
    {
        explicit KillTraits(std::function<void()>* kill)
        {
            addColumn("n").setDataByRole[6] = [kill](int&, const Variant&) {
                (*kill)();
                return true;
            };
        }
    };
    std::function<void()> kill;
    orvo::RefCountedGuardedPtr<orvo::Model> owner(new orvo::VectorModel<int, KillTraits>(KillTraits(&kill)));
    auto* m = static_cast<orvo::VectorModel<int, KillTraits>*>(owner.get());
    m->append(1);
    int changes = 0;
    m->changed.connect([&] { ++changes; });
    kill = [&] { owner.reset(); };
    EXPECT_TRUE(m->setData(ModelIndex(0, 0), Variant(2), 6));
    EXPECT_FALSE(owner);
    EXPECT_EQ(changes, 0);
}

TEST_F(ContainerModel, InsertAppendClearNotifications)
{
    model.insertItem(0, Rec{"z", 0});
    model.insertItem(99, Rec{"y", 0});
    EXPECT_EQ(names(model), "zabcdefghy");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:0-0", "chg", "ins -1:9-9", "chg"}));
    model.clear();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:0-9", "chg"}));
    model.clear();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
}

TEST_F(ContainerModel, RemoveRows)
{
    for (int i = 0; i < 2; ++i)
        model.eraseRow(model.count() - 1);
    log.take();
    EXPECT_TRUE(model.removeRows(rowsSel({5, 2, 5, 9})));
    EXPECT_EQ(names(model), "abde");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:5-5", "rem -1:2-2", "chg"}));
    EXPECT_TRUE(model.removeRows(ModelSelection()));
    EXPECT_FALSE(model.removeRows(rowsSel({7})));
    EXPECT_TRUE(model.removeRows(rowsSel({0})));
    EXPECT_EQ(names(model), "bde");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:0-0", "chg"}));
}

TEST_F(ContainerModel, MoveRows)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> rows;
        int offset;
        bool moved;
        const char* after;
    };
    const Case cases[] = {
        {"up by one whatever the offset", {2, 4}, -3, true, "acbedfgh"},
        {"down", {2, 4}, 5, true, "abdcfegh"},
        {"first row cannot go up", {0, 3}, -1, false, "abcdefgh"},
        {"last row cannot go down", {3, 7}, 1, false, "abcdefgh"},
        {"empty selection", {}, 1, false, "abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecModel m;
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"})
            m.append(Rec{n, 0});
        orvo::test::ModelEventLog events(m);
        EXPECT_EQ(m.moveRows(rowsSel(c.rows), c.offset), c.moved);
        EXPECT_EQ(names(m), c.after);
        EXPECT_EQ(events.events.size(), c.moved ? 1u : 0u);
    }
}

TEST_F(ContainerModel, MoveRowsTo)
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
        {"down past the block", {1, 3}, 6, 4, "acefbdgh"},
        {"up", {6, 7}, 2, 2, "abghcdef"},
        {"both sides", {1, 6}, 4, 3, "acdbgefh"},
        {"block holds the target", {2, 3, 5}, 3, 2, "abcdfegh"},
        {"to the end", {0, 2}, -1, 6, "bdefghac"},
        {"empty", {}, 2, -1, "abcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecModel m;
        for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"})
            m.append(Rec{n, 0});
        EXPECT_EQ(m.moveRowsTo(rowsSel(c.rows), c.target), c.result);
        EXPECT_EQ(names(m), c.after);
    }
}

TEST_F(ContainerModel, SortByDisplayText)
{
    model.setData(ModelIndex(3, 0), Variant("B"), 6);
    model.sort(0, 2);
    EXPECT_EQ(names(model), "hgfecbaB");
    model.sort(0, 1);
    EXPECT_EQ(names(model), "Babcefgh");
    model.sort(0, 0);
    EXPECT_EQ(names(model), "Babcefgh");
    EXPECT_EQ(log.take().size(), 1u); // only the edit

    orvo::VectorModel<Rec, NoTextTraits> bare;
    bare.append(Rec{"x", 1});
    bare.append(Rec{"y", 2});
    EXPECT_THROW(bare.sort(0, 1), orvo::InternalException);
    EXPECT_EQ(bare.item(0).name, "x"); // nothing lost or moved
    EXPECT_EQ(bare.item(1).name, "y");
    EXPECT_EQ(bare.text(ModelIndex(0, 0)), "");
    EXPECT_FALSE(bare.editsRootModel()) << "container models map the grid's index themselves";
}

} // namespace

#include "orvo/orvo_modelvectortemplate.h"

namespace {

TEST(ModelVectorTemplate, ViewsContainersItDoesNotOwn)
{
    orvo::ModelVectorTemplate<int> none;
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnCount(), 1);

    std::vector<int> numbers{4, 7};
    orvo::ModelVectorTemplate<int> vec(&numbers, "Numbers");
    EXPECT_EQ(vec.text(orvo::ModelIndex(1, 0)), "7");
    EXPECT_EQ(vec.text(orvo::ModelIndex(1, 0), 6), "7");
    EXPECT_EQ(vec.text(orvo::ModelIndex(1, 0), 8), "");
    EXPECT_EQ(vec.text(orvo::ModelIndex(1, 1)), "");
    EXPECT_EQ(vec.text(orvo::ModelIndex(2, 0)), "");
    EXPECT_EQ(vec.columnName(0), "Numbers");
    EXPECT_EQ(vec.columnName(1), "");

    std::list<orvo::String> words{"x", "y"};
    orvo::ModelListTemplate<orvo::String> list(&words, "Words");
    words.push_front("w");
    EXPECT_EQ(list.rowCount(), 2);
    int changes = 0;
    list.changed.connect([&] { ++changes; });
    list.refresh();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.text(orvo::ModelIndex(0, 0)), "w");
}

} // namespace

namespace {

struct EditTraits : orvo::FieldTraits<Rec>
{
    explicit EditTraits(std::vector<orvo::ModelTraitsEditorRequest>* seen = nullptr,
                        std::vector<String>* names = nullptr)
    {
        defaultEditorStyle = 3;
        auto& c = addColumn("Name");
        c.text = [](const Rec& r) { return r.name; };
        c.createEditor = [seen, names](const orvo::ModelTraitsEditorRequest& p, const Rec& r) {
            seen->push_back(p);
            names->push_back(r.name);
            return static_cast<wxWindow*>(nullptr);
        };
        c.commitEditor = [](wxWindow*, Rec& r) {
            r.name = "edited";
            return true;
        };
    }
};

std::vector<wxWindow*> g_destroyed;

TEST(ContainerModelEditors, PlaceholderRowAndWriteBack)
{
    std::vector<orvo::ModelTraitsEditorRequest> seen;
    std::vector<String> names;
    orvo::DequeModel<Rec, EditTraits> model{EditTraits(&seen, &names)};
    model.append(Rec{"a", 1});
    const orvo::gui::wx::ModelEditorStyle style{2, 9};
    const orvo::gui::wx::ModelEditorStyle ended;
    model.createEditor(nullptr, model, ModelIndex(0, 0), style, nullptr);
    model.createEditor(nullptr, model, ModelIndex(1, 0), style, nullptr);
    model.setPendingItem(Rec{"pending", 0});
    model.createEditor(nullptr, model, ModelIndex(1, 0), style, nullptr);
    EXPECT_EQ(model.createEditor(nullptr, model, ModelIndex(2, 0), style, nullptr), nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].isNewRow);
    EXPECT_EQ(seen[0].style.alignment, 2);
    EXPECT_EQ(seen[0].style.style, 9);
    EXPECT_EQ(seen[0].editorStyle, 3);
    EXPECT_EQ(seen[0].model, &model);
    EXPECT_TRUE(seen[1].isNewRow);
    EXPECT_EQ(names, (std::vector<String>{"a", "", "pending"}));

    orvo::gui::wx::ModelEditorFactory::setEditorDestroyer([](wxWindow* w) { g_destroyed.push_back(w); });
    int token = 0;
    auto* editor = reinterpret_cast<wxWindow*>(&token);
    orvo::test::ModelEventLog log(model);
    model.endEdit(editor, model, ModelIndex(1, 0), ended, nullptr); // placeholder: nothing written
    EXPECT_TRUE(log.take().empty());
    model.endEdit(editor, model, ModelIndex(0, 0), ended, nullptr);
    EXPECT_EQ(model.item(0).name, "edited");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg 0"}));
    EXPECT_EQ(g_destroyed, (std::vector<wxWindow*>{editor, editor}));
    orvo::gui::wx::ModelEditorFactory::setEditorDestroyer(nullptr);
}

} // namespace
