// Typed properties of the library's own policies ask the installed makers for their editors:
// nothing (and no crash) without makers; with them the maker of the policy's kind, handed an
// access that reads, writes and follows the property and stays harmless once it is gone.

#include "orvo/orvo_policyeditormakers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_property2.h"
#include "orvo/orvo_propertymodel.h"

namespace orvo_policyeditormakers_test {

using orvo::PolicyEditorAccess;
using orvo::PropertyEditorOptions;
using orvo::String;
using Ptr = orvo::RefCountedGuardedPtr<orvo::Property>;

struct Owner : orvo::GuardedObject
{
    orvo::ModelSortMode mode = orvo::ModelSortMode::None;
    bool on = false;
    double gain = 0.0;
    std::uint32_t count = 0;
    String folder;
};

template <class Policy, class T>
Ptr makeProperty(Owner& owner, T Owner::*field, const Policy& policy = Policy())
{
    using P = orvo::Property2<orvo::PropertyAccessor<T>, Policy>;
    return Ptr(new P(policy, String("p"), String("P"), String(), orvo::PropertyAccessor<T>(&owner, field)));
}

orvo::RealPropertyPolicy knobPolicy()
{
    orvo::RealPropertyPolicy policy(orvo::PropertyPolicy::ModifiedWhenNotDefault, 0.0, 2);
    policy.rangeMinimum = -5.0;
    policy.rangeMaximum = 5.0;
    return policy;
}

orvo::DirPolicy dirPolicy()
{
    return orvo::DirPolicy(orvo::PropertyPolicy::ModifiedWhenNotDefault, String("Folder"));
}

/// What the last maker call was given.
struct Made
{
    std::string kind;
    bool borderless = false;
    orvo::RealKnobSpan span;
    std::unique_ptr<orvo::GuardedObject> access;

    template <class A>
    A& as() const
    {
        return dynamic_cast<A&>(*access);
    }
};
Made g_made;

template <class A>
wxWindow* record(const char* kind, std::unique_ptr<A> access, const PropertyEditorOptions& options)
{
    g_made.kind = kind;
    g_made.borderless = options.borderless;
    g_made.access = std::move(access);
    return nullptr;
}

const orvo::PolicyEditorMakers& recordingMakers()
{
    static const orvo::PolicyEditorMakers makers = [] {
        orvo::PolicyEditorMakers m;
        m.enumEditor = [](std::unique_ptr<orvo::EnumEditorAccess> a, const PropertyEditorOptions& o, long) {
            return record("enum", std::move(a), o);
        };
        m.boolEditor = [](std::unique_ptr<PolicyEditorAccess<bool>> a, const PropertyEditorOptions& o, long) {
            return record("bool", std::move(a), o);
        };
        m.realEditor = [](std::unique_ptr<PolicyEditorAccess<double>> a, const PropertyEditorOptions& o, long) {
            return record("real", std::move(a), o);
        };
        m.realKnobEditor = [](std::unique_ptr<PolicyEditorAccess<double>> a, const PropertyEditorOptions& o, long,
                              const orvo::RealKnobSpan& span) {
            g_made.span = span;
            return record("knob", std::move(a), o);
        };
        m.uintEditor = [](std::unique_ptr<PolicyEditorAccess<std::uint32_t>> a, const PropertyEditorOptions& o, long) {
            return record("uint", std::move(a), o);
        };
        m.dirEditor = [](std::unique_ptr<PolicyEditorAccess<String>> a, const PropertyEditorOptions& o, long) {
            return record("dir", std::move(a), o);
        };
        m.yesNoEditor = [](std::unique_ptr<PolicyEditorAccess<bool>> a, const PropertyEditorOptions& o, long) {
            return record("yesno", std::move(a), o);
        };
        return m;
    }();
    return makers;
}

struct Counter : orvo::PropertyListener
{
    int calls = 0;
    void onPropertyChanged(orvo::Property*) override
    {
        ++calls;
    }
};

class PolicyEditors : public ::testing::Test
{
protected:
    void TearDown() override
    {
        orvo::setPolicyEditorMakers(nullptr);
        g_made = Made();
    }

    struct Case
    {
        const char* name;
        Ptr property;
        const char* kind;
        std::function<void()> edit;
        std::function<bool()> edited;
    };
    std::vector<Case> cases()
    {
        using orvo::ModelSortMode;
        return {
            {"enum", makeProperty<orvo::EnumPolicy<ModelSortMode>>(owner, &Owner::mode), "enum",
             [] { g_made.as<orvo::EnumEditorAccess>().setValue(int(ModelSortMode::Descending)); },
             [this] { return owner.mode == ModelSortMode::Descending; }},
            {"bool", makeProperty<orvo::BoolPropertyPolicy>(owner, &Owner::on), "bool",
             [] { g_made.as<PolicyEditorAccess<bool>>().setValue(true); }, [this] { return owner.on; }},
            {"yes/no before bool", makeProperty<orvo::YesNoPolicy>(owner, &Owner::on), "yesno",
             [] { g_made.as<PolicyEditorAccess<bool>>().setValueText(String("No")); }, [this] { return !owner.on; }},
            {"real", makeProperty<orvo::RealPropertyPolicy>(owner, &Owner::gain), "real",
             [] { g_made.as<PolicyEditorAccess<double>>().setValue(2.5); }, [this] { return owner.gain == 2.5; }},
            {"real with a range", makeProperty(owner, &Owner::gain, knobPolicy()), "knob",
             [] { g_made.as<PolicyEditorAccess<double>>().setValue(-1.5); }, [this] { return owner.gain == -1.5; }},
            {"unsigned", makeProperty<orvo::UnsignedIntPolicy>(owner, &Owner::count), "uint",
             [] { g_made.as<PolicyEditorAccess<std::uint32_t>>().setValue(4000000000u); },
             [this] { return owner.count == 4000000000u; }},
            {"folder", makeProperty(owner, &Owner::folder, dirPolicy()), "dir",
             [] { g_made.as<PolicyEditorAccess<String>>().setValueText(String("/var/log")); },
             [this] { return owner.folder == "/var/log"; }},
        };
    }

    Owner owner;
};

TEST_F(PolicyEditors, WithoutMakersNoEditor)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, c.property->createEditor(nullptr));
    }
    orvo::PolicyEditorMakers none;
    orvo::setPolicyEditorMakers(&none);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nullptr, c.property->createEditor(nullptr)) << "a table without this kind's maker";
    }
}

TEST_F(PolicyEditors, EachKindReachesItsMakerAndAnEditSetsThePropertyOnce)
{
    orvo::setPolicyEditorMakers(&recordingMakers());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        g_made = Made();
        c.property->createEditor(nullptr);
        ASSERT_EQ(c.kind, g_made.kind);
        ASSERT_TRUE(g_made.access);
        Counter counter;
        c.property->addListener(&counter);
        c.edit();
        EXPECT_TRUE(c.edited());
        EXPECT_EQ(1, counter.calls);
        c.edit();
        EXPECT_EQ(1, counter.calls) << "the same value again changes nothing";
        c.property->removeListener(&counter);
    }
}

TEST_F(PolicyEditors, AccessFollowsThePropertyAndOutlivesIt)
{
    orvo::setPolicyEditorMakers(&recordingMakers());
    using RealBase = orvo::Property2<orvo::PropertyAccessor<double>, orvo::RealPropertyPolicy>::Base;

    Ptr knob = makeProperty(owner, &Owner::gain, knobPolicy());
    knob->createEditor(nullptr);
    EXPECT_EQ(-5.0, g_made.span.minimum);
    EXPECT_EQ(10.0, g_made.span.range);
    EXPECT_EQ(2, g_made.span.decimals);
    EXPECT_FALSE(g_made.borderless);
    orvo::PropertyModel model;
    knob->createEditor(nullptr, &model);
    EXPECT_TRUE(g_made.borderless) << "a model hosts it: inside a grid cell";

    owner.mode = orvo::ModelSortMode::Descending;
    Ptr mode = makeProperty<orvo::EnumPolicy<orvo::ModelSortMode>>(owner, &Owner::mode);
    mode->createEditor(nullptr);
    const auto& names = g_made.as<orvo::EnumEditorAccess>();
    EXPECT_EQ((orvo::EnumEditorAccess::Entries{{String("Ascending"), 1}, {String("Descending"), 2}, {String("None"), 0}}),
              names.enumEntries());
    EXPECT_EQ(2, names.value());

    Ptr gain = makeProperty<orvo::RealPropertyPolicy>(owner, &Owner::gain);
    gain->createEditor(nullptr);
    auto& access = g_made.as<PolicyEditorAccess<double>>();
    std::vector<double> seen;
    access.valueChanged.connect([&](double v) { seen.push_back(v); });
    dynamic_cast<RealBase&>(*gain).setValue(3.0);
    EXPECT_EQ(std::vector<double>{3.0}, seen);
    EXPECT_FALSE(access.isMulti());

    Owner other;
    Ptr second = makeProperty<orvo::RealPropertyPolicy>(other, &Owner::gain);
    orvo::Property* both[] = {gain.get(), second.get()};
    Ptr multi = gain->createMultiProperty(both, 2);
    ASSERT_TRUE(multi);
    multi->createEditor(nullptr);
    EXPECT_TRUE(g_made.as<PolicyEditorAccess<double>>().isMulti());
    EXPECT_FALSE(g_made.as<PolicyEditorAccess<double>>().isUniform());
    multi.reset();

    gain->createEditor(nullptr);
    auto& orphan = g_made.as<PolicyEditorAccess<double>>();
    gain.reset();
    EXPECT_TRUE(orphan.isExpired());
    EXPECT_EQ(0.0, orphan.value());
    EXPECT_EQ(String(), orphan.valueText());
    orphan.setValue(7.0);
    orphan.setValueText(String("8"));
    EXPECT_EQ(3.0, owner.gain) << "writes to a property that is gone do nothing";

    Ptr kept = makeProperty<orvo::RealPropertyPolicy>(other, &Owner::gain);
    auto& typed = dynamic_cast<RealBase&>(*kept);
    kept->createEditor(nullptr);
    EXPECT_TRUE(typed.valueChanged.hasSlots());
    g_made.access.reset();
    EXPECT_FALSE(typed.valueChanged.hasSlots()) << "the access leaves nothing behind on the property";
}

} // namespace orvo_policyeditormakers_test
