// The property form under Xvfb: which sections and rows a model gives, the check-box row, the
// state of a row following its property on the update-UI pass, the rebuild on a changed set
// of properties, the minimum width, and light and dark pictures.

#include "orvo/orvo_gui_wx_propertyform.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_iconlabel.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertymodel.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;

/// A property whose editor the test chooses: a text control, or a check box.
class FormProperty : public orvo::Property
{
public:
    FormProperty(const char* name, const char* value, bool check = false) : m_name(name), m_text(value), m_check(check) {}
    String id() const override
    {
        return m_name.Lower();
    }
    String name() const override
    {
        return m_name;
    }
    String description() const override
    {
        return String("About ") + m_name;
    }
    String valueText() const override
    {
        return m_text;
    }
    void setValueText(const String& text) override
    {
        m_text = text;
    }
    orvo::Variant variant() const override
    {
        return orvo::Variant(m_text);
    }
    void setVariant(const orvo::Variant&) override {}
    bool isDefault() const override
    {
        return false;
    }
    std::function<void()> onCreate;
    wxWindow* createEditor(wxWindow* parent, orvo::Model*, long) override
    {
        if (onCreate)
            onCreate();
        if (m_check)
            return new CheckBox(parent, m_name);
        return new wxTextCtrl(parent, wxID_ANY, m_text);
    }

private:
    String m_name, m_text;
    bool m_check;
};

class PropertyFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<orvo::test::TestFrame>(wxSize(360, 320), "propertyform");
        form = new PropertyForm(frame->frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(form, 1, wxEXPAND);
        frame->frame->SetSizer(sizer);
        frame->frame->Show();
        pumpPending();
    }
    void TearDown() override
    {
        frame.reset();
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& s : form->sections())
            out.push_back(s->title->GetLabel().ToStdString() + ":" + std::to_string(s->rows.size()));
        return out;
    }

    orvo::test::ScopedTestApp app;
    std::unique_ptr<orvo::test::TestFrame> frame;
    PropertyForm* form = nullptr;
    orvo::PropertyModel model;
};

TEST_F(PropertyFormFixture, SectionsFollowTheModel)
{
    struct Case
    {
        const char* what;
        std::function<void(orvo::PropertyModel&)> fill;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing: the no-properties label", [](orvo::PropertyModel&) {}, {}},
        {"root properties open a General section",
         [](orvo::PropertyModel& m) {
             m.addProperty(new FormProperty("Name", "x"));
             m.addProperty(new FormProperty("Size", "2"), m.category(String("view"), String("View")));
         },
         {"General:1", "View:1"}},
        {"only categories: no General, and an empty one shows nothing",
         [](orvo::PropertyModel& m) {
             m.category(String("empty"), String("Empty"));
             m.addProperty(new FormProperty("Size", "2"), m.category(String("view"), String("View")));
         },
         {"View:1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        form->setModel(nullptr);
        model.clear();
        c.fill(model);
        form->setModel(&model);
        pumpPending();
        EXPECT_EQ(c.expected, titles());
        EXPECT_EQ(c.expected.empty(), form->noPropertiesLabel()->IsShown());
    }
    const int scroll = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, form);
    EXPECT_GE(form->GetMinSize().x, 264 * WindowScalePercent(form) / 100 + scroll);
}

TEST_F(PropertyFormFixture, CheckBoxRowsKeepTheEditorColumnAndStatesFollow)
{
    auto* name = new FormProperty("Name", "engine");
    model.addProperty(name);
    model.addProperty(new FormProperty("Visible", "", true));
    form->setModel(&model);
    pumpPending();
    ASSERT_EQ(1u, form->sections().size());
    const auto& rows = form->sections()[0]->rows;
    ASSERT_EQ(2u, rows.size());
    auto* checkLabel = dynamic_cast<Label*>(rows[1]->label.get());
    ASSERT_NE(nullptr, checkLabel) << "a check box still gets a label cell";
    EXPECT_EQ(" ", checkLabel->GetLabel().ToStdString());
    EXPECT_EQ("About Name", rows[0]->editor->GetToolTipText().ToStdString());

    name->setEnabled(false);
    EXPECT_TRUE(rows[0]->editor->IsEnabled()) << "nothing changes before the pass";
    form->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(rows[0]->editor->IsEnabled());
    EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_GRAYTEXT), rows[0]->label->GetForegroundColour());
    name->setEnabled(true);
    form->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(rows[0]->editor->IsEnabled());
    EXPECT_EQ(rows[0]->labelColour, rows[0]->label->GetForegroundColour());

    model.addProperty(new FormProperty("Colour", "red"));
    model.propertiesChanged.emit();
    EXPECT_EQ((std::vector<std::string>{"General:3"}), titles()) << "rebuilt on a changed set";

    // A property that rebuilds the form while the form builds is refused.
    auto* rebuilding = new FormProperty("Again", "");
    rebuilding->onCreate = [this] { form->rebuild(); };
    model.addProperty(rebuilding);
    EXPECT_THROW(model.propertiesChanged.emit(), orvo::InternalException);
}

TEST(PropertyFormScreenshot, LightAndDark)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        orvo::test::ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        orvo::test::TestFrame frame(wxSize(360, 300), "propertyform");
        orvo::PropertyModel model;
        model.addProperty(new FormProperty("Title", "Boost pressure"));
        model.addProperty(new FormProperty("Visible", "", true));
        auto* axis = model.category(String("axis"), String("Axis"));
        model.addProperty(new FormProperty("Units", "kPa"), axis);
        model.addProperty(new FormProperty("Minimum", "0"), axis);
        auto* form = new PropertyForm(frame.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(form, 1, wxEXPAND);
        frame.frame->SetSizer(sizer);
        form->setModel(&model);
        frame.frame->Show();
        frame.frame->Layout();
        pumpPending();
        orvo::test::saveScreenshot(orvo::test::grabScreen(frame.frame->GetScreenRect()), "propertyform", dark);
        form->setModel(nullptr);
    }
}

} // namespace
