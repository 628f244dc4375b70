#include "orvo/orvo_observerattachmentlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Observer
{
};

// Objects that write what happens to them into one shared journal.
struct Observed
{
    std::string name;
    std::vector<std::string>* journal;
    void attach(Observer*)
    {
        journal->push_back("+" + name);
    }
    void detach(Observer*)
    {
        journal->push_back("-" + name);
    }
};

TEST(ObserverAttachmentList, DetachesEverythingOnceInAttachmentOrder)
{
    std::vector<std::string> journal;
    Observer owner;
    Observed a{"a", &journal}, b{"b", &journal}, c{"c", &journal};
    {
        orvo::ObserverAttachmentList<Observer, Observed> list(&owner);
        list.attach(&a);
        list.attach(&b);
        EXPECT_EQ(2u, list.size());
        list.detachAll();
        list.detachAll(); // the second run finds nothing
        EXPECT_EQ(0u, list.size());
        list.attach(&c);
    } // going away detaches what is left
    EXPECT_EQ((std::vector<std::string>{"+a", "+b", "-a", "-b", "+c", "-c"}), journal);
}

} // namespace
