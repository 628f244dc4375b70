#include "orvo/orvo_enumnames.h"

#include <gtest/gtest.h>

#include "orvo/orvo_controllerkinds.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_yesnodefault.h"

namespace orvo_enumnames_test {

enum class SaveChoice { AlwaysAsk = 0, AlwaysSave = 1, AlwaysDiscard = 2 };

void describeEnumNames(orvo::EnumNames<SaveChoice>& names, SaveChoice)
{
    names.setDefault(SaveChoice::AlwaysAsk);
    names.add(L"Always Ask", SaveChoice::AlwaysAsk);
    names.add(L"Always Save", SaveChoice::AlwaysSave);
    names.add(L"Always Discard", SaveChoice::AlwaysDiscard);
}

TEST(EnumNames, NamesBothWaysWithoutRegardToCase)
{
    const auto& t = orvo::EnumNames<SaveChoice>::instance();
    SaveChoice v = SaveChoice::AlwaysDiscard;
    EXPECT_TRUE(t.fromName(v, L"always save"));
    EXPECT_EQ(SaveChoice::AlwaysSave, v);
    EXPECT_FALSE(t.fromName(v, L"Sometimes"));
    EXPECT_EQ(SaveChoice::AlwaysAsk, v);
    EXPECT_EQ(orvo::String(L"Always Discard"), t.toName(SaveChoice::AlwaysDiscard));
    orvo::String name(L"x");
    EXPECT_FALSE(t.toName(static_cast<SaveChoice>(7), name));
    EXPECT_TRUE(name.empty());
}

TEST(EnumNames, RegistrationOrderAndNameOrder)
{
    const auto& t = orvo::EnumNames<orvo::YesNoDefault>::instance();
    ASSERT_EQ(3u, t.entries().size());
    EXPECT_EQ(orvo::String(L"Default"), t.entries()[0].first);
    EXPECT_EQ(orvo::String(L"No"), t.entries()[2].first);
    std::vector<orvo::String> ordered;
    for (const auto& [n, v] : t.byName())
        ordered.push_back(n);
    EXPECT_EQ((std::vector<orvo::String>{L"Default", L"No", L"Yes"}), ordered);
    EXPECT_EQ(orvo::YesNoDefault::Default, t.fromName(L"maybe"));

    const auto& sort = orvo::EnumNames<orvo::ModelSortMode>::instance();
    EXPECT_EQ(orvo::ModelSortMode::Descending, sort.fromName(L"DESCENDING"));
    EXPECT_EQ(orvo::String(L"Ascending"), sort.toName(orvo::ModelSortMode::Ascending));
}

TEST(EnumNames, ControllerKinds)
{
    const auto& devices = orvo::EnumNames<orvo::ControllerDeviceType>::instance();
    const auto& elements = orvo::EnumNames<orvo::ControllerElementKind>::instance();
    EXPECT_EQ(orvo::ControllerElementKind::JogWheel, elements.fromName(L"jogwheel"));
    EXPECT_EQ(orvo::ControllerElementKind::CC, elements.fromName(L"cc"));
    EXPECT_EQ(orvo::ControllerElementKind::Unknown, elements.fromName(L"Slider"));
    EXPECT_EQ(orvo::ControllerDeviceType::Hid, devices.fromName(L"hid"));
    EXPECT_EQ(orvo::String(L"ShuttleXpress"), devices.toName(orvo::ControllerDeviceType::ShuttleXpress));
    EXPECT_TRUE(devices.toName(static_cast<orvo::ControllerDeviceType>(9)).empty());
    EXPECT_EQ(5u, devices.entries().size());
    EXPECT_EQ(6u, elements.entries().size());
}

} // namespace orvo_enumnames_test
