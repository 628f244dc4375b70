// The editors that typed properties of the library's own policies make once the application is
// constructed: the control of each policy kind, an edit in it that sets the property once,
// no frame inside a grid cell, and nothing left on the property when the editor goes.

#include "orvo/orvo_gui_wx_policyeditormakers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_databoundcombobox.h"
#include "orvo/orvo_gui_wx_knob.h"
#include "orvo/orvo_gui_wx_knobedit.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_property2.h"
#include "orvo/orvo_propertymodel.h"
#include "orvo_test_controlframe.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelSortMode;
using orvo::String;
using orvo::test::ControlFrame;
using Ptr = orvo::RefCountedGuardedPtr<orvo::Property>;

struct EditedObject : orvo::GuardedObject
{
    ModelSortMode mode = ModelSortMode::None;
    bool on = false;
    bool yes = true;
    double gain = 0.0;
    std::uint32_t count = 0;
    String folder;
};

template <class Policy, class T>
Ptr makeProperty(EditedObject& owner, T EditedObject::*field, const Policy& policy = Policy())
{
    using P = orvo::Property2<orvo::PropertyAccessor<T>, Policy>;
    return Ptr(new P(policy, String("p"), String("P"), String(), orvo::PropertyAccessor<T>(&owner, field)));
}

orvo::RealPropertyPolicy rangePolicy()
{
    orvo::RealPropertyPolicy policy(orvo::PropertyPolicy::ModifiedWhenNotDefault, 0.0, 2);
    policy.rangeMinimum = -5.0;
    policy.rangeMaximum = 5.0;
    return policy;
}

struct Counter : orvo::PropertyListener
{
    int calls = 0;
    void onPropertyChanged(orvo::Property*) override
    {
        ++calls;
    }
};

template <class E>
E* as(wxWindow* w)
{
    return dynamic_cast<E*>(w);
}

TEST(PolicyEditorMakers, EachKindGetsItsEditorAndAnEditSetsThePropertyOnce)
{
    EditedObject owner;
    struct Case
    {
        const char* name;
        Ptr property;
        std::function<bool(wxWindow*)> isKind;
        std::function<void(wxWindow*)> edit;
        std::function<bool()> edited;
    };
    const Case cases[] = {
        {"enumeration", makeProperty<orvo::EnumPolicy<ModelSortMode>>(owner, &EditedObject::mode),
         [](wxWindow* w) { return as<DataBoundComboBox<int>>(w) != nullptr; },
         [](wxWindow* w) { as<DataBoundComboBox<int>>(w)->setSelection(1); }, // names ordered: Descending
         [&] { return owner.mode == ModelSortMode::Descending; }},
        {"bool", makeProperty<orvo::BoolPropertyPolicy>(owner, &EditedObject::on),
         [](wxWindow* w) { return as<CheckBox>(w) != nullptr; },
         [](wxWindow* w) { ControlFrame::clickAt(ControlFrame::at(w, 8, w->GetClientSize().y / 2)); },
         [&] { return owner.on; }},
        {"real", makeProperty<orvo::RealPropertyPolicy>(owner, &EditedObject::gain),
         [](wxWindow* w) { return as<DoubleEdit>(w) != nullptr; },
         [](wxWindow* w) { ControlFrame::typeInto(as<DoubleEdit>(w), "2.5"); }, [&] { return owner.gain == 2.5; }},
        {"real with a range", makeProperty(owner, &EditedObject::gain, rangePolicy()),
         [](wxWindow* w) { return as<SpinKnobEdit>(w) != nullptr; },
         [](wxWindow* w) { as<SpinKnobEdit>(w)->knob()->setPosition(0.35); }, [&] { return owner.gain == -1.5; }},
        {"unsigned", makeProperty<orvo::UnsignedIntPolicy>(owner, &EditedObject::count),
         [](wxWindow* w) { return as<UIntEdit>(w) != nullptr; },
         [](wxWindow* w) { ControlFrame::typeInto(as<UIntEdit>(w), "4000000000"); },
         [&] { return owner.count == 4000000000u; }},
        {"folder",
         makeProperty(owner, &EditedObject::folder, orvo::DirPolicy(orvo::PropertyPolicy::ModifiedWhenNotDefault, String("Folder"))),
         [](wxWindow* w) { return as<TextEdit>(w) != nullptr; },
         [](wxWindow* w) { ControlFrame::typeInto(as<TextEdit>(w), "/var/log"); },
         [&] { return owner.folder == "/var/log"; }},
        {"yes/no", makeProperty<orvo::YesNoPolicy>(owner, &EditedObject::yes),
         [](wxWindow* w) { return as<TextEdit>(w) != nullptr && as<CheckBox>(w) == nullptr; },
         [](wxWindow* w) { ControlFrame::typeInto(as<TextEdit>(w), "no"); }, [&] { return !owner.yes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlFrame frame;
        wxWindow* editor = c.property->createEditor(frame.panel);
        ASSERT_TRUE(c.isKind(editor));
        frame.add(editor);
        frame.show();
        Counter counter;
        c.property->addListener(&counter);
        c.edit(editor);
        EXPECT_TRUE(c.edited());
        EXPECT_EQ(1, counter.calls);
        c.property->removeListener(&counter);
    }
}

TEST(PolicyEditorMakers, CellEditorIsBorderlessAndLeavesNothingOnThePropertyWhenDestroyed)
{
    ControlFrame frame;
    EditedObject owner;
    using P = orvo::Property2<orvo::PropertyAccessor<double>, orvo::RealPropertyPolicy>;
    orvo::RefCountedGuardedPtr<P> gain(
        new P(orvo::RealPropertyPolicy(), String("gain"), String("Gain"), String(), orvo::PropertyAccessor<double>(&owner, &EditedObject::gain)));
    orvo::PropertyModel model;
    auto* framed = as<DoubleEdit>(gain->createEditor(frame.panel));
    ASSERT_NE(nullptr, framed);
    EXPECT_EQ(wxBORDER_THEME, framed->GetWindowStyleFlag() & wxBORDER_MASK);
    auto* edit = as<DoubleEdit>(gain->createEditor(frame.panel, &model));
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(wxBORDER_NONE, edit->GetWindowStyleFlag() & wxBORDER_MASK);
    delete framed;
    gain->setValue(1.25);
    EXPECT_EQ("1.25", String(edit->GetValue()).ToStdString()) << "property to editor";

    EXPECT_TRUE(gain->valueChanged.hasSlots());
    delete edit;
    EXPECT_FALSE(gain->valueChanged.hasSlots()) << "what the editor was made through went with it";
    gain->setValue(2.0);
    EXPECT_EQ(2.0, owner.gain);
}

} // namespace
