// The editor of style properties: a text edit that writes each change into the sheet, framed or
// not, mixed for a selection that disagrees, and inert once its owner or sheet is gone.

#include "orvo/orvo_gui_wx_stylepropertyeditor.h"

#include <memory>

#include <gtest/gtest.h>

#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_styleproperty.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::PropertyEditorOptions;
using orvo::RefCountedGuardedPtr;
using orvo::String;
using orvo::gui::wx::StyleProperty;
using orvo::gui::wx::StyleSheet;
using orvo::gui::wx::TextEdit;

const orvo::gui::wx::StyleKey* key(const char* name)
{
    return orvo::gui::wx::StyleRegistry::find(name);
}

struct MakerInstalled
{
    MakerInstalled()
    {
        orvo::gui::wx::installStylePropertyEditor();
    }
};

TEST(StylePropertyEditor, EditsTheSheetThroughATextEdit)
{
    MakerInstalled installed;
    orvo::test::TestFrame window;
    StyleSheet sheet;
    sheet.set(key("padding"), "3px");
    RefCountedGuardedPtr<StyleProperty> property(new StyleProperty("padding", &sheet, L"Padding", L""));

    struct Case
    {
        const char* name;
        bool borderless;
        long border;
    };
    for (const Case& c : {Case{"framed", false, long(wxBORDER_THEME)}, Case{"in a cell", true, long(wxBORDER_NONE)}}) {
        SCOPED_TRACE(c.name);
        PropertyEditorOptions options;
        options.parent = window.frame;
        options.borderless = c.borderless;
        auto* edit = dynamic_cast<TextEdit*>(property->createEditorEx(options));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), "3px");
        if (c.borderless)
            EXPECT_EQ(edit->GetWindowStyleFlag() & wxBORDER_MASK, c.border);
        else
            EXPECT_NE(edit->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
        edit->Destroy();
    }

    PropertyEditorOptions options;
    options.parent = window.frame;
    auto* edit = dynamic_cast<TextEdit*>(property->createEditorEx(options));
    ASSERT_NE(edit, nullptr);
    edit->SetValue("7px");
    EXPECT_EQ(sheet.findOwn(key("padding"))->text, "7px");
    edit->Destroy();
}

TEST(StylePropertyEditor, ShowsMixedValuesAndStopsWithItsOwner)
{
    MakerInstalled installed;
    orvo::test::TestFrame window;
    StyleSheet a, b;
    a.set(key("padding"), "3px");
    b.set(key("padding"), "4px");
    RefCountedGuardedPtr<orvo::Property> pa(new StyleProperty("padding", &a, L"", L""));
    RefCountedGuardedPtr<orvo::Property> pb(new StyleProperty("padding", &b, L"", L""));
    orvo::Property* both[] = {pa.get(), pb.get()};
    auto multi = pa->createMultiProperty(both, 2);
    ASSERT_TRUE(multi);

    auto owner = std::make_unique<orvo::GuardedObject>();
    PropertyEditorOptions options;
    options.parent = window.frame;
    options.owner = owner.get();
    auto* edit = dynamic_cast<TextEdit*>(static_cast<StyleProperty*>(multi.get())->createEditorEx(options));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "") << "the values differ";
    edit->SetValue("5px");
    EXPECT_EQ(a.findOwn(key("padding"))->text, "5px");
    EXPECT_EQ(b.findOwn(key("padding"))->text, "5px");

    owner.reset();
    edit->SetValue("6px");
    EXPECT_EQ(a.findOwn(key("padding"))->text, "5px") << "its owner is gone";
    edit->Destroy();

    std::unique_ptr<StyleSheet> gone = std::make_unique<StyleSheet>();
    RefCountedGuardedPtr<StyleProperty> orphan(new StyleProperty("padding", gone.get(), L"", L""));
    gone.reset();
    EXPECT_EQ(orphan->createEditorEx(options), nullptr);
}

} // namespace
