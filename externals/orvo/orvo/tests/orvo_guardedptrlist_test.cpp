#include "orvo/orvo_guardedptrlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>


namespace {

struct Listener : orvo::GuardedObject
{
    explicit Listener(int id) : id(id) {}
    int id;
};

std::vector<int> visit(orvo::GuardedPtrList<Listener>& list)
{
    std::vector<int> ids;
    list.forEach([&](Listener& l) { ids.push_back(l.id); });
    return ids;
}

TEST(GuardedPtrList, AddsOnceAndForgetsObjectsThatAreGone)
{
    Listener a(1);
    auto b = std::make_unique<Listener>(2);
    orvo::GuardedPtrList<Listener> list;
    list.add(&a);
    list.add(b.get());
    list.add(&a);
    list.add(nullptr);
    EXPECT_EQ((std::vector<int>{1, 2}), visit(list));
    b.reset();
    EXPECT_EQ((std::vector<int>{1}), visit(list));
    list.purge();
    EXPECT_EQ(1u, list.entryCount());
    list.remove(&a);
    EXPECT_EQ(0u, list.entryCount());
}

TEST(GuardedPtrList, ChangesDuringAWalkAreSafe)
{
    Listener a(1), b(2), c(3), late(4);
    orvo::GuardedPtrList<Listener> list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    std::vector<int> seen;
    list.forEach([&](Listener& l) {
        seen.push_back(l.id);
        if (l.id == 1) {
            list.remove(&b); // only cleared while walking
            EXPECT_EQ(3u, list.entryCount());
            list.purge();
            EXPECT_EQ(3u, list.entryCount());
            list.add(&late);
        }
    });
    EXPECT_EQ((std::vector<int>{1, 3, 4}), seen);
    EXPECT_FALSE(list.walking());
    EXPECT_EQ(3u, list.entryCount());
    EXPECT_FALSE(list.contains(&b));
}

} // namespace
