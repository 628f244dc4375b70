#include "orvo/orvo_commandhistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "orvo/orvo_command.h"
#include "orvo/orvo_exception.h"

namespace {

using orvo::CommandHistory;
using orvo::String;

// Appends its letter to a log on redo and a lower-case letter on undo; counts live instances.
struct Step : orvo::Command
{
    static inline int alive = 0;
    char name;
    std::string* log;
    CommandHistory* addDuringUndo = nullptr;
    Step(char n, std::string* l) : name(n), log(l)
    {
        ++alive;
    }
    ~Step() override
    {
        --alive;
    }
    void redo() override
    {
        *log += name;
    }
    void undo() override
    {
        *log += char(name + 32);
        if (addDuringUndo)
            addDuringUndo->add(new Step('X', log));
    }
    void description(String& out) const override
    {
        out = String(std::string(1, name).c_str());
    }
};

struct Listener : orvo::UndoListener
{
    int opened = 0, closed = 0;
    void scopeOpened() override
    {
        ++opened;
    }
    void scopeClosed() override
    {
        ++closed;
    }
};

class HistoryTest : public ::testing::Test
{
protected:
    orvo::RefCountedGuardedPtr<CommandHistory> h{new CommandHistory};
    std::string log;
    Step* step(char c)
    {
        return new Step(c, &log);
    }
    String rowText(int row)
    {
        return h->text(orvo::ModelIndex(row, 0));
    }
};

TEST_F(HistoryTest, UndoRedoTruncatesAndNumbersStates)
{
    EXPECT_EQ(h->rowCount(), 1);
    EXPECT_EQ(rowText(0), String("Original State"));
    h->add(step('A'));
    h->add(step('B'));
    const auto idB = h->stateId();
    h->undo();
    EXPECT_EQ(log, "b");
    EXPECT_EQ(h->index(), 1u);
    EXPECT_TRUE(h->canRedo());
    h->redo();
    EXPECT_EQ(h->stateId(), idB); // a saved state is recognised again
    h->undo();
    h->add(step('C'));
    EXPECT_EQ(h->stateId(), 3u);
    EXPECT_EQ(h->rowCount(), 3);
    EXPECT_EQ(rowText(2), String("C"));
    EXPECT_EQ(Step::alive, 2);
    EXPECT_EQ(h->flags(orvo::ModelIndex(1, 0)), 5u);
}

TEST_F(HistoryTest, SetIndexWalksInOneListenerScope)
{
    Listener l;
    h->addListener(&l);
    h->add(step('A'));
    h->add(step('B'));
    h->add(step('C'));
    l = Listener();
    int current = -2;
    orvo::SignalConnection watch =
        h->currentChanged.connect([&](const orvo::ModelSelection& s) { current = s.first().row(); });
    h->setIndex(0);
    EXPECT_EQ(log, "cba");
    EXPECT_EQ(l.opened, 1);
    EXPECT_EQ(l.closed, 1);
    EXPECT_EQ(current, 0);
    h->goToSelection(orvo::ModelSelection(orvo::ModelIndex(2, 0)));
    EXPECT_EQ(log, "cbaAB");
    h->removeListener(&l);
}

TEST_F(HistoryTest, MacrosNameReopenAndCombine)
{
    h->beginMacro(String("Fill"));
    h->add(step('A'));
    h->add(step('B'));
    h->endMacro();
    EXPECT_EQ(h->rowCount(), 2);
    EXPECT_EQ(rowText(1), String("Fill"));

    h->beginMacro(String());
    h->add(step('C'));
    h->add(step('D'));
    h->add(step('E'));
    h->endMacro();
    EXPECT_EQ(rowText(2), String("C, D, ..."));

    h->beginMacro(String("empty"));
    h->endMacro();
    EXPECT_EQ(h->rowCount(), 3);

    const auto id = h->stateId();
    ASSERT_TRUE(h->openPriorUndoMacro());
    h->add(step('F'));
    h->endMacro();
    EXPECT_EQ(h->rowCount(), 3);
    EXPECT_EQ(h->stateId(), id);
    h->undo();
    EXPECT_EQ(log, "fedc");

    h->redo();
    h->add(step('G'));
    h->add(step('H'));
    EXPECT_EQ(h->index(), 4u);
    h->combineUndo(1, String("Combined"));
    EXPECT_EQ(h->rowCount(), 3);
    EXPECT_EQ(rowText(2), String("Combined"));
    log.clear();
    h->undo();
    EXPECT_EQ(log, "hgfedc");
    EXPECT_THROW(h->combineUndo(h->index(), String()), orvo::InternalException);
}

TEST_F(HistoryTest, MisuseWhileExecutingAndOpenMacro)
{
    auto* a = step('A');
    a->addDuringUndo = h.get();
    h->add(a);
    const int before = Step::alive;
    h->undo();
    EXPECT_EQ(Step::alive, before); // the command added during undo was deleted
    EXPECT_EQ(h->rowCount(), 2);

    h->setStrict(true);
    h->redo();
    EXPECT_THROW(h->undo(), std::domain_error);
    EXPECT_FALSE(h->isExecuting());

    h->setStrict(false);
    h->beginMacro(String("open"));
    EXPECT_THROW(h->setIndex(1), orvo::Exception);
    h->endMacro();
    EXPECT_THROW(h->endNotifyScope(), orvo::InternalException);
}

// Listeners batch their reactions between scopeOpened and scopeClosed, so every change that
// walks or drops commands must come in exactly one scope.
TEST_F(HistoryTest, EveryChangeComesInOneListenerScope)
{
    struct Case
    {
        const char* name;
        bool undoFirst;
        std::function<void(CommandHistory&)> change;
    };
    const Case cases[] = {
        {"undo", false, [](CommandHistory& x) { x.undo(); }},
        {"redo", true, [](CommandHistory& x) { x.redo(); }},
        {"setIndex", false, [](CommandHistory& x) { x.setIndex(0); }},
        {"combineUndo", false, [](CommandHistory& x) { x.combineUndo(0, String("AB")); }},
        {"clear", false, [](CommandHistory& x) { x.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::RefCountedGuardedPtr<CommandHistory> x(new CommandHistory);
        x->add(step('A'));
        x->add(step('B'));
        if (c.undoFirst)
            x->undo();
        Listener l;
        x->addListener(&l);
        c.change(*x);
        EXPECT_EQ(l.opened, 1);
        EXPECT_EQ(l.closed, 1);
        x->removeListener(&l);
    }
}

TEST_F(HistoryTest, ClearMovesBaseIdToLastIssued)
{
    h->add(step('A'));
    h->add(step('B'));
    h->clear();
    EXPECT_EQ(h->stateId(), 2u);
    EXPECT_EQ(Step::alive, 0);
}

} // namespace
