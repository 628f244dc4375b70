#include "orvo/orvo_guardedobject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "orvo/orvo_rcobject.h"

namespace {

using orvo::GuardedPtr;
using orvo::RefCountedGuardedPtr;

struct Target : orvo::GuardedObject
{
    int value = 7;
};

// GuardedObject behind another base, as window classes carry it.
struct Other
{
    virtual ~Other() = default;
    int pad[3] = {};
};
struct Offset : Other, orvo::GuardedObject
{
};

std::uint32_t count(const orvo::GuardWord* g)
{
    return g->load() & orvo::detail::kGuardCountMask;
}

TEST(GuardedPtr, WordLifeCycle)
{
    auto* t = new Target;
    orvo::GuardWord* word = t->guard();
    EXPECT_EQ(0x80000000u, word->load());
    {
        GuardedPtr<Target> p(t);
        GuardedPtr<Target> q(p);
        EXPECT_EQ(0x80000002u, word->load());
        EXPECT_EQ(t, p.get());
        EXPECT_EQ(7, p->value);
        GuardedPtr<Target>& self = q;
        q = self; // self-assignment changes nothing
        EXPECT_EQ(2u, count(word));
        q.reset();
        EXPECT_EQ(0x80000001u, word->load());

        delete t;
        EXPECT_TRUE(p.expired());
        EXPECT_FALSE(p.isAlive());
        EXPECT_EQ(nullptr, p.get());
        EXPECT_EQ(1u, word->load()); // dead, one pointer left owns the word
        GuardedPtr<Target> copyOfDead(p);
        EXPECT_EQ(2u, word->load());
    } // the last pointer frees the word (checked by the sanitizer build and leak tools)
}

TEST(GuardedPtr, EmptyStaticAndOffsetTargets)
{
    GuardedPtr<Target> empty(static_cast<Target*>(nullptr));
    EXPECT_FALSE(empty.isAlive());
    EXPECT_EQ(nullptr, empty.guardWord());

    Target t;
    GuardedPtr<Target> forever(orvo::StaticTarget{}, &t);
    GuardedPtr<Target> copy(forever);
    EXPECT_TRUE(copy.isAlive());
    EXPECT_EQ(&t, copy.get());
    EXPECT_EQ(orvo::detail::staticGuard(), copy.guardWord());
    copy.reset();
    EXPECT_TRUE(forever.isAlive());

    Offset* o = new Offset;
    GuardedPtr<Offset> p(o);
    EXPECT_EQ(static_cast<orvo::GuardedObject*>(o)->guard(), p.guardWord());
    EXPECT_EQ(o, p.get());
    GuardedPtr<Offset> none(static_cast<Offset*>(nullptr));
    EXPECT_EQ(nullptr, none.guardWord());
    delete o;
    EXPECT_EQ(nullptr, p.get());
}

TEST(GuardedPtr, AssignmentTakesNewWordAndReleasesOld)
{
    Target a;
    Target b;
    GuardedPtr<Target> p(&a);
    p = &b;
    EXPECT_EQ(0u, count(a.guard()));
    EXPECT_EQ(1u, count(b.guard()));
    GuardedPtr<Target> q;
    q = std::move(p);
    EXPECT_EQ(nullptr, p.guardWord());
    EXPECT_EQ(1u, count(b.guard()));
}

TEST(GuardedPtr, RefusesPointerAtCountLimit)
{
    Target t;
    orvo::GuardWord* word = t.guard();
    word->store(0x80000000u | 0x7FFFFFFEu);
    {
        GuardedPtr<Target> last(&t);
        EXPECT_EQ(0xFFFFFFFFu, word->load());
        try
        {
            GuardedPtr<Target> tooMany(&t);
            FAIL() << "no exception";
        }
        catch (const orvo::EBadGuardedPtr& e)
        {
            EXPECT_STREQ("EBadGuardedPtr", e.what());
        }
        EXPECT_EQ(0xFFFFFFFFu, word->load());
        GuardedPtr<Target> other;
        EXPECT_THROW(other = last, orvo::EBadGuardedPtr);
        EXPECT_EQ(nullptr, other.guardWord()); // a refused copy leaves the target unchanged
    }
    word->store(0x80000000u);
}

TEST(GuardedPtr, ConcurrentGuardCreationGivesOneWord)
{
    for (int round = 0; round < 20; ++round)
    {
        Target t;
        std::vector<orvo::GuardWord*> seen(4);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] { seen[i] = GuardedPtr<Target>(&t).guardWord(); });
        for (auto& th : threads)
            th.join();
        for (auto* w : seen)
            EXPECT_EQ(t.guard(), w);
        EXPECT_EQ(0x80000000u, t.guard()->load());
    }
}

struct Counted : orvo::RefCountedGuardedObject
{
    explicit Counted(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    ~Counted() override
    {
        log->push_back("~" + name);
    }
    std::vector<std::string>* log;
    std::string name;
};

TEST(RefCountedGuardedPtr, OwnsWhileAliveAndMoveDestroysOldAfterInstall)
{
    std::vector<std::string> log;
    auto* a = new Counted(&log, "a");
    RefCountedGuardedPtr<Counted> p(a);
    EXPECT_EQ(1u, a->refCount());
    {
        RefCountedGuardedPtr<Counted> q(p);
        EXPECT_EQ(2u, a->refCount());
        q = p;
        EXPECT_EQ(2u, a->refCount());
    }
    EXPECT_EQ(1u, a->refCount());

    RefCountedGuardedPtr<Counted> b(new Counted(&log, "b"));
    Counted* bRaw = b.get();
    p = std::move(b);
    EXPECT_EQ((std::vector<std::string>{"~a"}), log);
    EXPECT_EQ(bRaw, p.get());
    EXPECT_EQ(nullptr, b.get());
    p = bRaw; // same object: nothing changes
    EXPECT_EQ(1u, bRaw->refCount());
    p.reset();
    EXPECT_EQ((std::vector<std::string>{"~a", "~b"}), log);
}

// A target with addRef/release of its own, used as a change batch.
struct Batch : orvo::GuardedObject
{
    virtual void addRef()
    {
        ++depth;
    }
    virtual void release()
    {
        if (--depth == 0)
            ++announced;
    }
    int depth = 0;
    int announced = 0;
};

TEST(RefCountedGuardedPtr, DeadTargetIsNotTouched)
{
    auto* batch = new Batch;
    {
        RefCountedGuardedPtr<Batch> p(batch);
        RefCountedGuardedPtr<Batch> q(p);
        EXPECT_EQ(2, batch->depth);
        q.reset();
        EXPECT_EQ(1, batch->depth);
        EXPECT_EQ(0, batch->announced);
        delete batch; // with a reference still held by p
        EXPECT_EQ(nullptr, p.get());
        RefCountedGuardedPtr<Batch> fromDead(p);
        EXPECT_EQ(nullptr, fromDead.get());
    } // destructors release only the guard words
}

struct Resource : orvo::RCObject
{
    explicit Resource(std::vector<std::string>* log) : log(log) {}
    ~Resource() override
    {
        log->push_back("deleted");
    }
    void lastReference() noexcept override
    {
        log->push_back("last");
    }
    std::vector<std::string>* log;
};

struct Renderer
{
    virtual ~Renderer() = default;
    int pad = 0;
};
struct CellRenderer : Renderer, Resource
{
    using Resource::Resource;
};

TEST(RCPtr, LastReferenceHookThenDelete)
{
    std::vector<std::string> log;
    {
        orvo::RCPtr<Resource> p(new Resource(&log));
        orvo::RCPtr<Resource> q;
        q = p;
        q = p.get();
        EXPECT_EQ(2u, p->refCount());
        q = nullptr;
        EXPECT_EQ(1u, p->refCount());
        orvo::RCPtr<CellRenderer> cell(new CellRenderer(&log));
        EXPECT_EQ(1u, static_cast<orvo::RCObject*>(cell.get())->refCount());
    }
    EXPECT_EQ((std::vector<std::string>{"last", "deleted", "last", "deleted"}), log);
}

} // namespace
