#include "orvo/orvo_propertymodel.h"

#include <gtest/gtest.h>

#include <memory>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_property2.h"
#include "orvo/orvo_propertyweakproxy.h"
#include "orvo_modeltesthelpers.h"
#include "orvo_propertytesthelpers.h"

namespace orvo_propertymodel_test {

using orvo::test::MemoryArchive;
using orvo::test::PropertyOwner;
using RealProperty = orvo::Property2<orvo::PropertyAccessor<double>, orvo::RealPropertyPolicy>;
using TextProperty = orvo::Property2<orvo::PropertyAccessor<orvo::String>, orvo::StringPropertyPolicy>;

class PropertyModelTest : public ::testing::Test
{
protected:
    PropertyModelTest()
    {
        general = model->category(L"general", L"General");
        gain = new RealProperty(orvo::RealPropertyPolicy(2, 1.0), L"gain", L"Gain", L"Amplification",
                                orvo::PropertyAccessor<double>(owner.get(), &PropertyOwner::gain));
        label = new TextProperty(orvo::StringPropertyPolicy(), L"label", L"Label", L"Shown text",
                                 orvo::PropertyAccessor<orvo::String>(owner.get(), &PropertyOwner::label));
        model->addProperty(gain, general);
        model->addProperty(label, general);
        display = model->category(L"display", L"Display");
        model->addProperty(new TextProperty(orvo::StringPropertyPolicy(), L"title", L"Title", L"",
                                            orvo::PropertyAccessor<orvo::String>(owner.get(), &PropertyOwner::label)),
                           display);
    }

    std::unique_ptr<PropertyOwner> owner = std::make_unique<PropertyOwner>();
    orvo::RefCountedGuardedPtr<orvo::PropertyModel> model{new orvo::PropertyModel()};
    orvo::PropertyCategory* general;
    orvo::PropertyCategory* display;
    RealProperty* gain;
    TextProperty* label;
};

TEST_F(PropertyModelTest, RowsColumnsFlagsAndTexts)
{
    EXPECT_EQ(2, model->rowCount());
    EXPECT_EQ(general, model->category(L"general", L"ignored"));
    const orvo::ModelIndex g = model->createIndex(0, 0);
    EXPECT_EQ(2, model->rowCount(g));
    EXPECT_EQ(2, model->columnSpan(g));
    EXPECT_EQ(0, model->columnSpan(model->createIndex(0, 1)));
    EXPECT_EQ(5u | 8u | 0x10u, model->flags(g));

    owner->gain = 1.0;
    const orvo::ModelIndex name = model->createIndex(0, 0, g);
    const orvo::ModelIndex value = model->createIndex(0, 1, g);
    EXPECT_EQ(gain, model->propertyAt(value));
    EXPECT_EQ(orvo::String(L"Gain"), model->text(name));
    EXPECT_EQ(orvo::String(L"1"), model->text(value));
    EXPECT_EQ(orvo::String(L"Amplification"), model->text(value, orvo::RoleDescription));
    EXPECT_EQ(orvo::String(L"gain"), model->text(value, orvo::RolePropertyId));
    EXPECT_EQ(5u | 2u | 8u, model->flags(value));
    owner->gain = 3.0;
    EXPECT_EQ(5u | 2u, model->flags(value));
    EXPECT_EQ(1, model->columnSpan(value));

    const orvo::ModelIndex up = model->parent(value);
    EXPECT_EQ(0, up.row());
    EXPECT_EQ(1, up.column());
    EXPECT_EQ(nullptr, up.node());
    EXPECT_EQ(orvo::ModelIndex::invalid(), model->parent(g));
    EXPECT_EQ(0u, model->flags(model->createIndex(5, 0)));
    EXPECT_EQ(label, model->findProperty(L"label"));
    EXPECT_EQ(nullptr, model->findProperty(L"none"));
}

TEST_F(PropertyModelTest, ChangesReachTheModelAndRefreshEnabledStates)
{
    label->setEnableCondition([this] { return owner->gain < 5; });
    orvo::test::ModelEventLog log(*model);
    std::vector<orvo::Property*> changed;
    model->propertyChanged.connect([&](orvo::Property* p) { changed.push_back(p); });
    gain->setValue(7.0);
    EXPECT_EQ((std::vector<orvo::Property*>{gain}), changed);
    EXPECT_EQ((std::vector<std::string>{"chg"}), log.take());
    EXPECT_FALSE(label->isEnabled());
}

TEST_F(PropertyModelTest, ClearDetachesAndReportsTheRemovedRows)
{
    model->category(L"third", L"Third");
    orvo::RefCountedGuardedPtr<orvo::Property> keep(gain);
    orvo::test::ModelEventLog log(*model);
    model->clear();
    EXPECT_EQ((std::vector<std::string>{"rem -1:0-2", "chg"}), log.take());
    EXPECT_EQ(0, model->rowCount());
    EXPECT_FALSE(gain->hasListener(model.get()));
    gain->setValue(9.0);
    EXPECT_TRUE(log.take().empty());
}

TEST_F(PropertyModelTest, ExpiredOwnerLeavesTheModelReadable)
{
    owner.reset();
    const orvo::ModelIndex value = model->createIndex(0, 1, model->createIndex(0, 0));
    EXPECT_TRUE(model->text(value).empty());
    EXPECT_EQ(5u | 2u | 8u, model->flags(value));
}

TEST_F(PropertyModelTest, SavesWhatWantsSavingAndLoadsItBack)
{
    owner->gain = 1.0;
    MemoryArchive ar(orvo::Archive::Save);
    model->serialize(ar);
    const auto* g = ar.root.child(L"general");
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(orvo::String(), g->attributes.at(L"value"));
    EXPECT_TRUE(g->children.empty());

    gain->setValue(2.5);
    MemoryArchive saved(orvo::Archive::Save);
    model->serialize(saved);
    ASSERT_NE(nullptr, saved.root.child(L"general")->child(L"gain"));
    EXPECT_EQ(orvo::String(L"2.5"), saved.root.child(L"general")->child(L"gain")->attributes.at(L"value"));

    gain->setValue(1.0);
    label->setValue(L"kept");
    saved.rewindForLoading();
    model->serialize(saved);
    EXPECT_EQ(2.5, owner->gain);
    EXPECT_EQ(orvo::String(L"kept"), owner->label);

    model->root()->append(nullptr);
    MemoryArchive broken(orvo::Archive::Save);
    EXPECT_THROW(model->serialize(broken), orvo::Exception);
}

TEST_F(PropertyModelTest, VariantForm)
{
    const orvo::Variant v = model->toVariant();
    ASSERT_EQ(2u, v.asList().size());
    const auto& first = v.asList()[0].asMap();
    EXPECT_EQ(orvo::String(L"general"), first.at(L"id").toString());
    EXPECT_TRUE(first.at(L"value").isEmpty());
    const auto& props = first.at(L"properties").asList();
    ASSERT_EQ(2u, props.size());
    EXPECT_EQ(orvo::String(L"Amplification"), props[0].asMap().at(L"hint").toString());
    EXPECT_EQ(0u, props[0].asMap().count(L"properties"));
}

TEST(PropertyWeakProxy, FallsBackToItsOwnTextsWhenTheTargetGoes)
{
    PropertyOwner owner;
    auto* target = new RealProperty(orvo::RealPropertyPolicy(), L"gain", L"Gain", L"",
                                    orvo::PropertyAccessor<double>(&owner, &PropertyOwner::gain));
    orvo::RefCountedGuardedPtr<orvo::Property> held(target);
    orvo::RefCountedGuardedPtr<orvo::Property> proxy(new orvo::PropertyWeakProxy(target, L"p", L"Proxy"));
    proxy->setValueText(L"3");
    EXPECT_EQ(3.0, owner.gain);
    EXPECT_EQ(orvo::String(L"Gain"), proxy->name());
    EXPECT_TRUE(proxy->isEditable());
    held.reset();
    EXPECT_TRUE(proxy->isExpired());
    EXPECT_FALSE(proxy->isEditable());
    EXPECT_EQ(orvo::String(L"Proxy"), proxy->name());
    EXPECT_EQ(nullptr, proxy->createEditor(nullptr));
    EXPECT_EQ(nullptr, proxy->asCategory());
}

} // namespace orvo_propertymodel_test
