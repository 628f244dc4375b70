#include "orvo/orvo_signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

struct Receiver : orvo::GuardedObject
{
    Receiver(Log* log, std::string name) : log(log), name(std::move(name)) {}
    void onValue(int v)
    {
        log->push_back(name + std::to_string(v));
    }
    void onNothing()
    {
        log->push_back(name);
    }
    Log* log;
    std::string name;
};

// Not a GuardedObject: its slots are unguarded.
struct Plain
{
    void onValue(int v)
    {
        log->push_back("plain" + std::to_string(v));
    }
    Log* log;
};

TEST(Signal, SlotsRunInConnectionOrderWithPrefixArguments)
{
    Log log;
    orvo::Signal<int, const std::string&> s;
    Receiver a(&log, "A");
    Receiver c(&log, "C");
    s.connect(&a, &Receiver::onValue);
    s.connect([&](int v, const std::string& t) { log.push_back("B" + std::to_string(v) + t); });
    orvo::SlotConnector0<orvo::Signal<int, const std::string&>>::connectN(s, orvo::Arity<0>{}, &c,
                                                                          &Receiver::onNothing);
    s.emit(1, "x");
    s(2, "y");
    EXPECT_EQ((Log{"A1", "B1x", "C", "A2", "B2y", "C"}), log);
}

TEST(Signal, DestroyedReceiverIsSkippedAndDropped)
{
    Log log;
    orvo::Signal<int> s;
    auto gone = std::make_unique<Receiver>(&log, "gone");
    Receiver kept(&log, "kept");
    s.connect(gone.get(), &Receiver::onValue);
    s.connect(&kept, &Receiver::onValue);
    Plain plain{&log};
    s.connect(&plain, &Plain::onValue);
    gone.reset();
    EXPECT_EQ(3u, s.impl()->nodeCount());
    s.emit(5);
    EXPECT_EQ((Log{"kept5", "plain5"}), log);
    EXPECT_EQ(2u, s.impl()->nodeCount());

    s.disconnect(&kept);
    s.emit(6);
    EXPECT_EQ((Log{"kept5", "plain5", "plain6"}), log); // unguarded slot stays until disconnected
}

TEST(Signal, DisconnectDuringEmission)
{
    struct Case
    {
        const char* name;
        int victim; // index of the slot that slot 1 disconnects
        Log expected;
    };
    const Case cases[] = {
        {"itself", 1, {"0", "1", "2", "0", "2"}},
        {"later slot", 2, {"0", "1", "0", "1"}},
        {"earlier slot", 0, {"0", "1", "2", "1", "2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log log;
        orvo::Signal<> s;
        std::vector<orvo::SignalConnectionTemporary> conns;
        bool done = false;
        conns.push_back(s.connect([&] { log.push_back("0"); }));
        conns.push_back(s.connect([&, victim = c.victim] {
            log.push_back("1");
            if (!done)
            {
                done = true;
                s.disconnect(conns[victim].slot);
            }
        }));
        conns.push_back(s.connect([&] { log.push_back("2"); }));
        s.emit();
        s.emit();
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(2u, s.impl()->nodeCount());
    }
}

TEST(Signal, NestedEmissionKeepsDeadNodesForTheOuterOne)
{
    Log log;
    orvo::Signal<int> s;
    auto r = std::make_unique<Receiver>(&log, "R");
    int depth = 0;
    s.connect([&](int v) {
        log.push_back("first" + std::to_string(v));
        if (v == 0)
        {
            r.reset();
            s.emit(1);
            depth = static_cast<int>(s.impl()->nodeCount());
        }
    });
    s.connect(r.get(), &Receiver::onValue);
    s.connect([&](int v) { log.push_back("last" + std::to_string(v)); });
    s.emit(0);
    EXPECT_EQ((Log{"first0", "first1", "last1", "last0"}), log);
    EXPECT_EQ(3, depth); // the inner emission left the dead node
    EXPECT_EQ(2u, s.impl()->nodeCount());
}

TEST(Signal, SlotConnectedDuringEmissionRunsOnlyIfTailNotYetReached)
{
    Log log;
    orvo::Signal<> s;
    s.connect([&] {
        log.push_back("a");
        if (log.size() == 1)
            s.connect([&] { log.push_back("new"); });
    });
    s.connect([&] { log.push_back("b"); });
    s.emit();
    EXPECT_EQ((Log{"a", "b", "new"}), log);

    Log tail;
    orvo::Signal<> t;
    t.connect([&] {
        tail.push_back("only");
        if (tail.size() == 1)
            t.connect([&] { tail.push_back("late"); });
    });
    t.emit();
    EXPECT_EQ((Log{"only"}), tail);
}

struct Owner
{
    orvo::Signal<> changed;
};

TEST(Signal, OwnerDestroyedDuringSlotEndsEmission)
{
    Log log;
    auto owner = std::make_unique<Owner>();
    owner->changed.connect([&] { log.push_back("1"); });
    owner->changed.connect([&] {
        log.push_back("2");
        owner.reset();
    });
    owner->changed.connect([&] { log.push_back("3"); });
    owner->changed.emit();
    EXPECT_EQ((Log{"1", "2"}), log);
    EXPECT_EQ(nullptr, owner);
}

TEST(Signal, ProxyKeepsSignalAliveForItsEmissionAndIsSilentAfter)
{
    Log log;
    auto owner = std::make_unique<Owner>();
    auto proxy = orvo::makeSignalProxy(owner->changed);
    owner->changed.connect([&] {
        log.push_back("1");
        owner.reset();
    });
    owner->changed.connect([&] { log.push_back("2"); });
    proxy();
    EXPECT_EQ((Log{"1", "2"}), log);
    EXPECT_TRUE(proxy.expired());
    proxy();
    EXPECT_EQ(2u, log.size());

    // A proxy as the slot of another signal forwards it.
    orvo::Signal<int> source;
    orvo::Signal<int> target;
    int got = 0;
    target.connect([&](int v) { got = v; });
    source.connect(orvo::makeSignalProxy(target));
    source.emit(9);
    EXPECT_EQ(9, got);
}

TEST(Signal, ExceptionFromSlotPropagatesAndLeavesSignalUsable)
{
    Log log;
    orvo::Signal<> s;
    bool fail = true;
    s.connect([&] {
        if (fail)
            throw std::runtime_error("boom");
        log.push_back("a");
    });
    s.connect([&] { log.push_back("b"); });
    EXPECT_THROW(s.emit(), std::runtime_error);
    EXPECT_TRUE(log.empty());
    fail = false;
    s.emit();
    EXPECT_EQ((Log{"a", "b"}), log);
}

TEST(Signal, BlockerNestsAndOutlivesSignal)
{
    int calls = 0;
    std::optional<orvo::SignalBlocker> late;
    {
        orvo::Signal<> s;
        s.connect([&] { ++calls; });
        {
            orvo::SignalBlocker outer(s);
            orvo::SignalBlocker inner(s);
            inner.unblock();
            inner.unblock(); // ends the block only once
            EXPECT_TRUE(s.isBlocked());
            s.emit();
        }
        EXPECT_FALSE(s.isBlocked());
        s.emit();
        late.emplace(s);
    }
    late.reset();
    EXPECT_EQ(1, calls);
}

TEST(Signal, ScopedConnection)
{
    int calls = 0;
    orvo::Signal<> s;
    {
        orvo::SignalConnection c(s.connect([&] { ++calls; }));
        s.emit();
    }
    s.emit();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0u, s.impl()->nodeCount());

    auto owner = std::make_unique<Owner>();
    auto conn = std::make_unique<orvo::SignalConnection>(owner->changed.connect([] {}));
    owner.reset();
    conn.reset(); // signal gone: nothing to do
}

TEST(Signal, CopySharesSlotsButNotLaterConnections)
{
    Log log;
    orvo::Signal<> a;
    a.connect([&] { log.push_back("x"); });
    orvo::Signal<> b(a);
    b.connect([&] { log.push_back("y"); });
    a.emit();
    b.emit();
    EXPECT_EQ((Log{"x", "x", "y"}), log);
}

struct CountingSlot : orvo::SlotBase<>
{
    explicit CountingSlot(GuardedObject* r, int* calls) : calls(calls)
    {
        setReceiver(r);
    }
    void invoke() override
    {
        ++*calls;
    }
    int* calls;
};

TEST(Signal, SlotWithoutArgumentsOnSignalWithArgument)
{
    int calls = 0;
    auto r = std::make_unique<Receiver>(nullptr, "r");
    orvo::Slot<> shared(new CountingSlot(r.get(), &calls));
    orvo::Signal<double> d;
    orvo::Signal<const std::string&> t;
    d.connect(shared);
    t.connect(shared);
    d.emit(1.5);
    t.emit("x");
    EXPECT_EQ(2, calls);
    r.reset(); // the wrapped slot's receiver is gone: the adapter must not call it
    d.emit(2.5);
    EXPECT_EQ(2, calls);
}

} // namespace
