// Typed combo boxes and the editors of typed properties under Xvfb: values reported once and in
// order after the combo's own signals, both directions of every binding, the mixed state of a
// property standing for objects that differ, the 32-bit cut of unsigned values, and light and
// dark pictures of the editors.

#include "orvo/orvo_gui_wx_propertyeditors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_knob.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_property2.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelSortMode;
using orvo::String;
using orvo::test::pumpPending;

struct Owner : orvo::GuardedObject
{
    ModelSortMode mode = ModelSortMode::None;
    double gain = 0.0;
    std::uint32_t count = 0;
    bool on = false;
    String folder;
};

using SortProperty = orvo::Property2<orvo::PropertyAccessor<ModelSortMode>, orvo::EnumPolicy<ModelSortMode>>;
using RealProperty = orvo::Property2<orvo::PropertyAccessor<double>, orvo::RealPropertyPolicy>;
using CountProperty = orvo::Property2<orvo::PropertyAccessor<std::uint32_t>, orvo::UnsignedIntPolicy>;
using BoolProperty = orvo::Property2<orvo::PropertyAccessor<bool>, orvo::BoolPropertyPolicy>;
using YesNoProperty = orvo::Property2<orvo::PropertyAccessor<bool>, orvo::YesNoPolicy>;
using DirProperty = orvo::Property2<orvo::PropertyAccessor<String>, orvo::DirPolicy>;

orvo::RefCountedGuardedPtr<SortProperty> sortProperty(Owner& owner)
{
    return new SortProperty(orvo::EnumPolicy<ModelSortMode>(), String("sort"), String("Sort"), String(),
                            orvo::PropertyAccessor<ModelSortMode>(&owner, &Owner::mode));
}

/// A property for both owners, as the grids make one for a multiple selection.
template <class P>
orvo::RefCountedGuardedPtr<orvo::Property> both(P* a, P* b)
{
    orvo::Property* members[] = {a, b};
    return a->createMultiProperty(members, 2);
}

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<orvo::test::TestFrame>(wxSize(300, 200), "editors");
        frame->frame->Show();
        pumpPending();
    }
    void TearDown() override
    {
        frame.reset();
    }
    orvo::test::ScopedTestApp app;
    std::unique_ptr<orvo::test::TestFrame> frame;
};

TEST_F(EditorFixture, DataBoundComboReportsTheValueAfterItsOwnSignals)
{
    auto* combo = new DataBoundComboBox<int>(frame->frame, wxCB_READONLY);
    for (int value : {10, 20, 30})
        combo->append(String() << "v" << value, value);
    std::vector<std::string> log;
    combo->selectionChanged.connect([&](int index) { log.push_back("index " + std::to_string(index)); });
    combo->valueChanged.connect([&](const int& value) { log.push_back("value " + std::to_string(value)); });

    combo->setSelection(1);
    EXPECT_EQ((std::vector<std::string>{"index 1", "value 20"}), log);
    EXPECT_TRUE(combo->setValue(20));
    EXPECT_EQ(2u, log.size()) << "the entry already holds it: no signal";
    EXPECT_TRUE(combo->setValue(30));
    EXPECT_EQ(30, combo->value());
    EXPECT_FALSE(combo->setValue(99));
    EXPECT_EQ(30, combo->value()) << "a value no entry holds keeps the selection";
    EXPECT_EQ(4u, log.size());

    int first = 1, second = 2;
    auto* pointers = new DataBoundComboBox<int*>(frame->frame);
    pointers->append(String("a"), &first);
    pointers->append(String("b"), &second);
    EXPECT_TRUE(pointers->setValue(&second));
    EXPECT_EQ(&second, pointers->value());
}

TEST_F(EditorFixture, EnumEditorFollowsThePropertyAndSetsItOnce)
{
    Owner owner;
    owner.mode = ModelSortMode::Descending;
    auto property = sortProperty(owner);
    int changes = 0;
    property->valueChanged.connect([&](ModelSortMode) { ++changes; });
    auto* combo = CreateEnumPropertyEditor(*property, frame->frame, wxBORDER_NONE | wxCB_READONLY);
    EXPECT_FALSE(combo->HasFlag(wxCB_READONLY)) << "only the border reaches the combo";
    ASSERT_EQ(3, combo->getCount());
    EXPECT_EQ("Ascending", combo->getString(0).ToStdString()) << "ordered by name";
    EXPECT_EQ(ModelSortMode::Descending, combo->value());
    EXPECT_EQ(0, changes);

    property->setValue(ModelSortMode::None);
    EXPECT_EQ(ModelSortMode::None, combo->value()) << "property to editor";
    EXPECT_EQ(1, changes) << "the editor's echo sets nothing";

    combo->setSelection(0);
    EXPECT_EQ(ModelSortMode::Ascending, owner.mode) << "editor to property";
    EXPECT_EQ(2, changes);
}

TEST_F(EditorFixture, MixedValuesShowAsSuchAndAnEditSetsAll)
{
    Owner a, b;
    a.mode = ModelSortMode::Ascending;
    b.mode = ModelSortMode::Descending;
    auto pa = sortProperty(a), pb = sortProperty(b);
    auto multi = both<SortProperty::Base>(pa.get(), pb.get());
    ASSERT_TRUE(multi);
    auto& typed = dynamic_cast<SortProperty::Base&>(*multi);
    auto* combo = CreateEnumPropertyEditor(typed, frame->frame, 0);
    EXPECT_EQ("", combo->getValue().ToStdString());
    EXPECT_EQ(orvo::multipleValueHint().ToStdString(), combo->hint().ToStdString());
    combo->setSelection(2); // None
    EXPECT_EQ(ModelSortMode::None, a.mode);
    EXPECT_EQ(ModelSortMode::None, b.mode);

    a.on = true;
    auto ba = orvo::RefCountedGuardedPtr<BoolProperty>(new BoolProperty(
        orvo::BoolPropertyPolicy(), String("on"), String("On"), String(), orvo::PropertyAccessor<bool>(&a, &Owner::on)));
    auto bb = orvo::RefCountedGuardedPtr<BoolProperty>(new BoolProperty(
        orvo::BoolPropertyPolicy(), String("on"), String("On"), String(), orvo::PropertyAccessor<bool>(&b, &Owner::on)));
    auto bools = both<BoolProperty::Base>(ba.get(), bb.get());
    CheckBox* box = CreateBoolPropertyEditor(dynamic_cast<BoolProperty::Base&>(*bools), frame->frame, 0);
    EXPECT_EQ(wxCHK_UNDETERMINED, box->Get3StateValue());

    a.gain = 1.5;
    b.gain = 2.5;
    auto ra = orvo::RefCountedGuardedPtr<RealProperty>(new RealProperty(
        orvo::RealPropertyPolicy(), String("gain"), String("Gain"), String(), orvo::PropertyAccessor<double>(&a, &Owner::gain)));
    auto rb = orvo::RefCountedGuardedPtr<RealProperty>(new RealProperty(
        orvo::RealPropertyPolicy(), String("gain"), String("Gain"), String(), orvo::PropertyAccessor<double>(&b, &Owner::gain)));
    auto reals = both<RealProperty::Base>(ra.get(), rb.get());
    DoubleEdit* edit = CreateRealPropertyEditor(dynamic_cast<RealProperty::Base&>(*reals), frame->frame, 0);
    EXPECT_EQ("", String(edit->GetValue()).ToStdString()) << "differing values show no number";
    edit->valueChanged.emit(4.0);
    EXPECT_EQ(4.0, a.gain);
    EXPECT_EQ(4.0, b.gain);
}

TEST_F(EditorFixture, NumbersAndFoldersBothWays)
{
    Owner owner;
    auto count = orvo::RefCountedGuardedPtr<CountProperty>(new CountProperty(
        orvo::UnsignedIntPolicy(), String("n"), String("Count"), String(),
        orvo::PropertyAccessor<std::uint32_t>(&owner, &Owner::count)));
    UIntEdit* edit = CreateUIntPropertyEditor(*count, frame->frame, 0);
    edit->valueChanged.emit(0x100000005ull);
    EXPECT_EQ(5u, owner.count) << "kept to 32 bits";
    count->setValue(77);
    EXPECT_EQ(77u, edit->value());

    auto gain = orvo::RefCountedGuardedPtr<RealProperty>(new RealProperty(
        orvo::RealPropertyPolicy(), String("gain"), String("Gain"), String(),
        orvo::PropertyAccessor<double>(&owner, &Owner::gain)));
    DoubleEdit* real = CreateRealPropertyEditor(*gain, frame->frame, 0);
    gain->setValue(2.25);
    EXPECT_EQ(gain->valueText().ToStdString(), String(real->GetValue()).ToStdString());

    auto folder = orvo::RefCountedGuardedPtr<DirProperty>(new DirProperty(
        orvo::DirPolicy(orvo::PropertyPolicy::ModifiedWhenNotDefault, String(), String(), 0), String("dir"), String("Folder"), String(), orvo::PropertyAccessor<String>(&owner, &Owner::folder)));
    TextEdit* text = CreateDirPropertyEditor(*folder, frame->frame, 0);
    folder->setValue(String("/tmp/logs"));
    EXPECT_EQ("/tmp/logs", String(text->GetValue()).ToStdString());
    text->committedTextChanged.emit(String("/var/data"));
    EXPECT_EQ("/var/data", owner.folder.ToStdString());

    auto yes = orvo::RefCountedGuardedPtr<YesNoProperty>(new YesNoProperty(
        orvo::YesNoPolicy(), String("on"), String("On"), String(), orvo::PropertyAccessor<bool>(&owner, &Owner::on)));
    TextEdit* yesNo = CreateYesNoPropertyEditor(*yes, frame->frame, 0);
    yes->setValue(true);
    EXPECT_EQ(orvo::yesText().ToStdString(), String(yesNo->GetValue()).ToStdString());
    yesNo->committedTextChanged.emit(String("no"));
    EXPECT_FALSE(owner.on);

    count.reset(); // the editor outlives the property: its signal reaches nothing
    edit->valueChanged.emit(9);
    EXPECT_EQ(77u, owner.count);
}

TEST_F(EditorFixture, KnobEditorKeepsItsKnobOverRoundingAndShowsMixedValues)
{
    Owner a, b;
    a.gain = 5.0;
    b.gain = 7.0;
    auto gain = [](Owner& o) {
        return orvo::RefCountedGuardedPtr<RealProperty>(new RealProperty(orvo::RealPropertyPolicy(), String("gain"),
                                                                         String("Gain"), String(),
                                                                         orvo::PropertyAccessor<double>(&o, &Owner::gain)));
    };
    auto ga = gain(a), gb = gain(b);
    SpinKnobEdit* edit = CreateRealKnobPropertyEditor(*ga, frame->frame, 0, 0.0, 10.0, 2);
    EXPECT_EQ(ga->valueText().ToStdString(), String(edit->edit()->GetValue()).ToStdString());
    EXPECT_DOUBLE_EQ(0.5, edit->knob()->position());

    edit->knob()->setPosition(0.1234);
    EXPECT_DOUBLE_EQ(1.23, a.gain);
    EXPECT_DOUBLE_EQ(0.1234, edit->knob()->position()) << "rounding does not make the knob jump";
    ga->setValue(2.0);
    EXPECT_DOUBLE_EQ(0.2, edit->knob()->position());

    auto reals = both<RealProperty::Base>(ga.get(), gb.get());
    SpinKnobEdit* mixed =
        CreateRealKnobPropertyEditor(dynamic_cast<RealProperty::Base&>(*reals), frame->frame, 0, 0.0, 10.0);
    EXPECT_EQ("", String(mixed->edit()->GetValue()).ToStdString());
    EXPECT_EQ(orvo::multipleValueHint().ToStdString(), String(mixed->edit()->GetHint()).ToStdString());
}

TEST(PropertyEditorScreenshot, LightAndDark)
{
    Owner owner;
    owner.mode = ModelSortMode::Ascending;
    owner.on = true;
    owner.gain = 0.75;
    owner.folder = String("/home/user/logs");
    std::vector<orvo::RefCountedGuardedPtr<orvo::Property>> keep;
    orvo::test::shootLightAndDark("propertyeditors", wxSize(300, 200), [&](wxWindow* panel, wxSizer* sizer) {
        auto sort = sortProperty(owner);
        auto on = orvo::RefCountedGuardedPtr<BoolProperty>(new BoolProperty(
            orvo::BoolPropertyPolicy(), String("on"), String("On"), String(), orvo::PropertyAccessor<bool>(&owner, &Owner::on)));
        auto gain = orvo::RefCountedGuardedPtr<RealProperty>(new RealProperty(
            orvo::RealPropertyPolicy(), String("gain"), String("Gain"), String(), orvo::PropertyAccessor<double>(&owner, &Owner::gain)));
        auto dir = orvo::RefCountedGuardedPtr<DirProperty>(new DirProperty(
            orvo::DirPolicy(orvo::PropertyPolicy::ModifiedWhenNotDefault, String(), String(), 0), String("dir"), String("Folder"), String(), orvo::PropertyAccessor<String>(&owner, &Owner::folder)));
        sizer->Add(CreateEnumPropertyEditor(*sort, panel, 0), 0, wxEXPAND | wxALL, 6);
        sizer->Add(CreateBoolPropertyEditor(*on, panel, 0), 0, wxALL, 6);
        sizer->Add(CreateRealPropertyEditor(*gain, panel, 0), 0, wxEXPAND | wxALL, 6);
        sizer->Add(CreateDirPropertyEditor(*dir, panel, 0), 0, wxEXPAND | wxALL, 6);
        for (orvo::Property* p : std::initializer_list<orvo::Property*>{sort.get(), on.get(), gain.get(), dir.get()})
            keep.emplace_back(p);
    });
}

} // namespace
