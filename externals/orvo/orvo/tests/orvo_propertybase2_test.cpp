#include "orvo/orvo_propertybase2.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "orvo/orvo_property2.h"
#include "orvo_propertytesthelpers.h"
#include "orvo/orvo_realpropertyeditortarget.h"
#include "orvo/orvo_yesnodefault.h"

namespace orvo_propertybase2_test {

using orvo::test::PropertyOwner;
using RealProperty = orvo::Property2<orvo::PropertyAccessor<double>, orvo::RealPropertyPolicy>;
using RealBase = RealProperty::Base;
using Ptr = orvo::RefCountedGuardedPtr<orvo::Property>;

struct Listener : orvo::PropertyListener
{
    int calls = 0;
    orvo::Property* removeFrom = nullptr;
    void onPropertyChanged(orvo::Property* p) override
    {
        ++calls;
        if (removeFrom)
            p->removeListener(this);
    }
};

class TypedProperty : public ::testing::Test
{
protected:
    RealProperty* makeGain(orvo::RealPropertyPolicy policy = orvo::RealPropertyPolicy(2, 1.0))
    {
        auto* p = new RealProperty(policy, L"gain", L"Gain", L"Amplification",
                                   orvo::PropertyAccessor<double>(owner.get(), &PropertyOwner::gain));
        held = p;
        p->valueChanged.connect([this](double v) { emitted.push_back(v); });
        return p;
    }

    std::unique_ptr<PropertyOwner> owner = std::make_unique<PropertyOwner>();
    Ptr held;
    std::vector<double> emitted;
};

TEST_F(TypedProperty, SetsThroughTheAccessorAndNotifiesOnce)
{
    RealProperty* p = makeGain();
    Listener l;
    p->addListener(&l);
    p->setValue(2.5);
    EXPECT_EQ(2.5, owner->gain);
    p->setValue(2.5);
    EXPECT_EQ((std::vector<double>{2.5}), emitted);
    EXPECT_EQ(1, l.calls);

    p->setValueText(L"4.75");
    EXPECT_EQ(4.75, p->value());
    p->setValueText(L"rubbish");
    EXPECT_EQ(4.75, owner->gain);
    p->setVariant(orvo::Variant(std::int32_t(7)));
    EXPECT_EQ(orvo::String(L"7"), p->valueText());
    EXPECT_EQ(7.0, p->variant().toDouble());
    EXPECT_EQ(orvo::String(L"Gain"), p->name());
    EXPECT_EQ(orvo::String(L"Amplification"), p->description());
}

TEST_F(TypedProperty, ExpiredTargetIgnoresValuesAndReadingThrows)
{
    RealProperty* p = makeGain();
    p->setValue(3.0);
    owner.reset();
    EXPECT_TRUE(p->isExpired());
    p->setValue(5.0);
    p->setValueText(L"6");
    EXPECT_EQ((std::vector<double>{3.0}), emitted);
    try {
        p->value();
        FAIL() << "no exception";
    } catch (const orvo::ObjectExpiredException& e) {
        EXPECT_STREQ("Object Expired", e.what());
    }
    EXPECT_TRUE(p->valueText().empty());
    EXPECT_TRUE(p->isDefault());
}

TEST_F(TypedProperty, ExpireStopsAPropertyWhoseOwnerLives)
{
    RealProperty* p = makeGain();
    p->expire();
    p->setValue(5.0);
    EXPECT_EQ(0.0, owner->gain);
    EXPECT_THROW(p->value(), orvo::ObjectExpiredException);
}

TEST_F(TypedProperty, DefaultAndModifiedByMode)
{
    struct Case
    {
        const char* name;
        std::uint32_t mode;
        double value;
        bool isDefault;
        bool modified;
    };
    const Case cases[] = {
        {"when not default, at default", 2, 1.0, true, false},
        {"when not default, changed", 2, 4.0, false, true},
        {"always", 1, 1.0, true, true},
        {"never", 0, 4.0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->gain = c.value;
        RealProperty* p = makeGain(orvo::RealPropertyPolicy(c.mode, 1.0));
        EXPECT_EQ(c.isDefault, p->isDefault());
        EXPECT_EQ(c.modified, p->shouldSave());
    }
}

TEST_F(TypedProperty, ReadOnlyAccessorReportsTheKeptValue)
{
    owner->count = 3;
    using ReadOnly = orvo::Property2<orvo::PropertyAccessorReadOnly<int>, orvo::IntPolicy>;
    Ptr held2(new ReadOnly(orvo::IntPolicy(), L"count", L"Count", L"",
                           orvo::PropertyAccessorReadOnly<int>(owner.get(), &PropertyOwner::count)));
    auto* p = static_cast<ReadOnly*>(held2.get());
    std::vector<int> seen;
    p->valueChanged.connect([&](int v) { seen.push_back(v); });
    EXPECT_FALSE(p->isEditable());
    p->setValue(9);
    EXPECT_EQ(3, owner->count);
    EXPECT_EQ((std::vector<int>{3}), seen);
}

struct Refusing : PropertyOwner
{
    orvo::String text() const
    {
        return label;
    }
    void setText(const orvo::String& t)
    {
        if (t.empty())
            throw std::runtime_error("empty label");
        label = t;
    }
};

TEST(PropertyAccessorMfn, FailedWriteKeepsValueAndTellsTheEditors)
{
    Refusing owner;
    owner.label = L"a";
    using P = orvo::Property2<orvo::PropertyAccessorMfn<Refusing, orvo::String>, orvo::StringPropertyPolicy>;
    Ptr held(new P(orvo::StringPropertyPolicy(), L"label", L"Label", L"",
                   orvo::PropertyAccessorMfn<Refusing, orvo::String>(&owner, &Refusing::text, &Refusing::setText)));
    auto* p = static_cast<P*>(held.get());
    std::vector<orvo::String> seen;
    p->valueChanged.connect([&](const orvo::String& v) { seen.push_back(v); });
    p->setValueText(L"b");
    p->setValueText(L"");
    EXPECT_EQ(orvo::String(L"b"), owner.label);
    EXPECT_EQ((std::vector<orvo::String>{L"b", L"b"}), seen);
}

TEST(PropertyEnum, NamesVariantsAndDefault)
{
    auto value = orvo::YesNoDefault::No;
    using P = orvo::Property2<orvo::PropertyAccessor<orvo::YesNoDefault>, orvo::EnumPolicy<orvo::YesNoDefault>>;
    Ptr held(new P(orvo::EnumPolicy<orvo::YesNoDefault>(), L"mode", L"Mode", L"",
                   orvo::PropertyAccessor<orvo::YesNoDefault>([&] { return value; }, [&](auto v) { value = v; })));
    auto* p = static_cast<P*>(held.get());
    EXPECT_EQ(orvo::String(L"No"), p->valueText());
    p->setValueText(L"yes");
    EXPECT_EQ(orvo::YesNoDefault::Yes, value);
    p->setVariant(orvo::Variant(std::int32_t(0)));
    EXPECT_EQ(orvo::YesNoDefault::No, value);
    p->setVariant(orvo::Variant(orvo::String(L"DEFAULT")));
    EXPECT_EQ(orvo::YesNoDefault::Default, value);
    EXPECT_TRUE(p->isDefault());
    p->setValueText(L"unknown");
    EXPECT_EQ(orvo::YesNoDefault::Default, value);
}

TEST(PropertyListeners, ListenerRemovingItselfIsPurgedAfterTheOutermostCall)
{
    double v = 0;
    Ptr held(new RealProperty(orvo::RealPropertyPolicy(), L"v", L"V", L"",
                              orvo::PropertyAccessor<double>([&] { return v; }, [&](double x) { v = x; })));
    auto* p = static_cast<RealProperty*>(held.get());
    Listener self, other;
    self.removeFrom = p;
    p->addListener(&self);
    p->addListener(&other);
    p->addListener(&other);
    p->setValue(1.0);
    p->setValue(2.0);
    EXPECT_EQ(1, self.calls);
    EXPECT_EQ(2, other.calls);
    EXPECT_FALSE(p->hasListener(&self));

    p->setEnableCondition([&] { return v < 5; });
    EXPECT_FALSE(p->updateEnabled());
    v = 6;
    EXPECT_TRUE(p->updateEnabled());
    EXPECT_FALSE(p->isEnabled());
    p->setHidden(true);
    EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(3, other.calls);
}

TEST(MultiProperty, EditsEveryMemberAndTellsWhetherTheyAgree)
{
    double a = 1, b = 2;
    auto make = [](double& x, std::uint8_t options = 0) {
        auto d = std::make_shared<const orvo::PropertyDescription>(L"x", L"X", L"", options);
        return new RealProperty(orvo::RealPropertyPolicy(), d,
                                orvo::PropertyAccessor<double>([&x] { return x; }, [&x](double v) { x = v; }));
    };
    Ptr pa(make(a)), pb(make(b));
    orvo::Property* list[] = {pa.get(), pb.get()};
    Ptr multi = pa->createMultiProperty(list, 2);
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->isMulti());
    EXPECT_FALSE(multi->isUniform());
    multi->setValueText(L"4");
    EXPECT_EQ(4.0, a);
    EXPECT_EQ(4.0, b);
    EXPECT_TRUE(multi->isUniform());

    double c = 0;
    Ptr pc(make(c));
    orvo::Property* nested[] = {multi.get(), pc.get()};
    Ptr flat = pa->createMultiProperty(nested, 2);
    ASSERT_TRUE(flat);
    EXPECT_EQ(3u, static_cast<orvo::MultiProperty<RealBase>*>(flat.get())->memberCount());

    int i = 0;
    using IntP = orvo::Property2<orvo::PropertyAccessor<int>, orvo::IntPolicy>;
    Ptr other(new IntP(orvo::IntPolicy(), L"i", L"I", L"",
                       orvo::PropertyAccessor<int>([&] { return i; }, [&](int v) { i = v; })));
    orvo::Property* mixed[] = {pa.get(), other.get()};
    EXPECT_FALSE(pa->createMultiProperty(mixed, 2));
    Ptr solo(make(c, orvo::PropertyDescription::NoMultiple));
    EXPECT_FALSE(solo->createMultiProperty(list, 2));
}

TEST(RealPropertyEditorTarget, MapsClampsAndSteps)
{
    double v = 10;
    Ptr held(new RealProperty(orvo::RealPropertyPolicy(), L"v", L"V", L"",
                              orvo::PropertyAccessor<double>([&] { return v; }, [&](double x) { v = x; })));
    auto* p = static_cast<RealProperty*>(held.get());
    orvo::RCPtr<orvo::RealPropertyEditorTarget<RealProperty>> t(new orvo::RealPropertyEditorTarget<RealProperty>(p, 10, 5));
    t->setPosition(0.5);
    EXPECT_EQ(12.5, v);
    t->setPosition(2);
    EXPECT_EQ(15.0, v);
    t->setPosition(0.5);
    t->step(1);
    EXPECT_DOUBLE_EQ(0.52, t->position());
    t->setValue(-3);
    EXPECT_EQ(10.0, v);
    held.reset();
    EXPECT_EQ(0.0, t->value());
    t->setPosition(0.3);
    EXPECT_EQ(10.0, v);
}

TEST(RealPropertyEditorTarget, RoundedValueKeepsTheKnobWhereItWasPut)
{
    double v = 0;
    Ptr held(new RealProperty(orvo::RealPropertyPolicy(), L"v", L"V", L"",
                              orvo::PropertyAccessor<double>([&] { return v; }, [&](double x) { v = x; })));
    auto* p = static_cast<RealProperty*>(held.get());
    orvo::RCPtr<orvo::RealPropertyEditorTarget<RealProperty>> t(new orvo::RealPropertyEditorTarget<RealProperty>(p, 0, 10, 2));
    EXPECT_DOUBLE_EQ(1.23, t->valueAt(0.1234));
    t->setPosition(0.1234);
    EXPECT_DOUBLE_EQ(1.23, v);
    EXPECT_EQ(0.1234, t->position());
    v = 5;
    EXPECT_DOUBLE_EQ(0.5, t->position()) << "a value set elsewhere moves the knob";
}

} // namespace orvo_propertybase2_test
