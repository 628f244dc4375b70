// The property grid and its panels under Xvfb: the grid's set-up, hidden properties, the
// description of the current property, in-place editing driven by keys (Return commits,
// PageDown moves on, Shift+Tab commits), categories keeping their collapsed state across a
// rebuild, and light and dark pictures of a panel.

#include "orvo/orvo_gui_wx_propertygrid.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_richtextedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertymodel.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelIndex;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

/// A text property edited in a plain text control; the text goes back when the editor closes.
class TextProperty : public orvo::Property
{
public:
    TextProperty(const char* id, const char* name, const char* hint, const char* value)
        : m_id(id), m_name(name), m_hint(hint), m_text(value)
    {
    }
    String id() const override
    {
        return m_id;
    }
    String name() const override
    {
        return m_name;
    }
    String description() const override
    {
        return m_hint;
    }
    String valueText() const override
    {
        return m_text;
    }
    void setValueText(const String& text) override
    {
        m_text = text;
        notifyChanged();
    }
    orvo::Variant variant() const override
    {
        return orvo::Variant(m_text);
    }
    void setVariant(const orvo::Variant& value) override
    {
        setValueText(value.toString());
    }
    bool isDefault() const override
    {
        return false;
    }
    wxWindow* createEditor(wxWindow* parent, orvo::Model*, long) override
    {
        ++editorsMade;
        return new wxTextCtrl(parent, wxID_ANY, m_text, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    }
    void destroyEditor(wxWindow* editor) override
    {
        if (auto* text = dynamic_cast<wxTextCtrl*>(editor))
            if (String(text->GetValue()) != m_text)
                setValueText(String(text->GetValue()));
        Property::destroyEditor(editor);
    }
    int editorsMade = 0;

private:
    String m_id, m_name, m_hint, m_text;
};

class PropertyPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<orvo::test::TestFrame>(wxSize(420, 360), "propertygrid");
        panel = new SimplePropertyPanel(frame->frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->frame->SetSizer(sizer);
        build();
        frame->frame->Show();
        frame->frame->Layout();
        pumpPending();
    }
    void TearDown() override
    {
        frame.reset();
    }
    void build()
    {
        orvo::PropertyModel& model = panel->model();
        model.clear();
        auto* general = model.category(String("general"), String("General"));
        title = new TextProperty("title", "Title", "Shown above the view", "Boost");
        units = new TextProperty("units", "Units", "Of the axis", "kPa");
        secret = new TextProperty("secret", "Hidden", "", "x");
        secret->setHidden(true);
        model.addProperty(title, general);
        model.addProperty(secret, general);
        model.addProperty(units, general);
        auto* display = model.category(String("display"), String("Display"));
        model.addProperty(new TextProperty("colour", "Colour", "Line colour", "red"), display);
        panel->attachModel();
        grid()->expandAll(true);
        pumpPending();
    }
    PropertyGrid* grid() const
    {
        return panel->grid();
    }
    std::vector<std::string> shownNames() const
    {
        std::vector<std::string> out;
        orvo::Model* m = grid()->model();
        for (int row = 0; m && row < m->rowCount(ModelIndex::invalid()); ++row)
            out.push_back(m->text(m->createIndex(row, 0, ModelIndex::invalid())).ToStdString());
        return out;
    }
    int rowOf(const char* name) const
    {
        const std::vector<std::string> names = shownNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        return -1;
    }
    void select(const char* name)
    {
        grid()->selectIndexes(orvo::ModelSelection(grid()->model()->createIndex(rowOf(name), -1, ModelIndex::invalid())));
        pumpPending();
    }
    void sendKey(wxWindow* target, int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(target);
        // Through the application's filters first, as the toolkit delivers keys.
        if (wxTheApp->FilterEvent(event) == -1)
            target->GetEventHandler()->ProcessEvent(event);
        pumpPending();
    }

    orvo::test::ScopedTestApp app;
    std::unique_ptr<orvo::test::TestFrame> frame;
    SimplePropertyPanel* panel = nullptr;
    TextProperty* title = nullptr;
    TextProperty* units = nullptr;
    TextProperty* secret = nullptr;
};

TEST_F(PropertyPanelFixture, GridSetUpAndHiddenProperties)
{
    EXPECT_EQ(2, grid()->columnCount());
    EXPECT_EQ(160 * WindowScalePercent(grid()) / 100, int(grid()->columnAxis().size(0)));
    EXPECT_TRUE(grid()->columnAxis().isResizable(0));
    EXPECT_EQ(1, grid()->stretchColumnIndex());
    EXPECT_EQ(1, grid()->selectionUnit());
    EXPECT_EQ(0x11, grid()->options());
    EXPECT_EQ((std::vector<std::string>{"General", "Title", "Units", "Display", "Colour"}), shownNames());

    secret->setHidden(false);
    grid()->hideProxy().refilter();
    EXPECT_EQ(6u, shownNames().size());

    panel->model().clear();
    auto* only = new TextProperty("only", "Only", "", "");
    only->setHidden(true);
    panel->model().addProperty(only);
    panel->attachModel();
    pumpPending();
    EXPECT_TRUE(shownNames().empty()) << "every row invisible: an empty grid";
    grid()->SetFocusFromKbd();
    EXPECT_TRUE(grid()->selection().empty());
    EXPECT_EQ("", panel->description()->text().ToStdString());
}

TEST_F(PropertyPanelFixture, TabbingInSelectsTheFirstRowAndDescribesIt)
{
    ASSERT_TRUE(grid()->selection().empty());
    panel->SetFocusFromKbd();
    pumpPending();
    ASSERT_FALSE(grid()->selection().empty());
    EXPECT_EQ(0, grid()->selection().current().row());
    select("Units");
    EXPECT_EQ("Units\nunits\n\nOf the axis", panel->description()->text().ToStdString());
    wxTextAttr name, id;
    ASSERT_TRUE(panel->description()->GetStyle(1, name));
    ASSERT_TRUE(panel->description()->GetStyle(8, id));
    EXPECT_EQ(wxFONTWEIGHT_BOLD, name.GetFont().GetWeight());
    EXPECT_EQ(7, id.GetFont().GetPointSize());
    EXPECT_EQ("units\n\nOf the axis", String(panel->description()->GetToolTipText()).ToStdString());
}

TEST_F(PropertyPanelFixture, ReturnCommitsAndPageDownMovesOnEditing)
{
    select("Title");
    grid()->editCurrent(true);
    pumpPending();
    auto* editor = dynamic_cast<wxTextCtrl*>(grid()->editor());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(1, grid()->editedColumn()) << "always the value column";
    editor->SetValue("Pressure");
    editor->SetFocus();
    pumpPending();
    sendKey(editor, WXK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return grid()->editor() == nullptr; }));
    EXPECT_EQ("Pressure", title->valueText().ToStdString());

    grid()->editCurrent(true);
    pumpPending();
    ASSERT_NE(nullptr, grid()->editor());
    grid()->editor()->SetFocus();
    pumpPending();
    sendKey(grid()->editor(), WXK_PAGEDOWN);
    ASSERT_NE(nullptr, grid()->editor()) << "the next row opens for editing";
    EXPECT_EQ(rowOf("Units"), grid()->editedRow());

    select("Colour"); // the last row
    grid()->editCurrent(true);
    pumpPending();
    sendKey(grid()->viewport(), WXK_PAGEDOWN);
    ASSERT_NE(nullptr, grid()->editor()) << "no row below: the current row reopens";
    EXPECT_EQ(rowOf("Colour"), grid()->editedRow());
}

TEST_F(PropertyPanelFixture, ShiftTabCommitsAndTabOpensTheEditor)
{
    select("Units");
    wxNavigationKeyEvent forward;
    forward.SetDirection(true);
    forward.SetFromTab(true);
    grid()->onNavigationKey(forward);
    ASSERT_NE(nullptr, grid()->editor()) << "Tab on an editable row opens its editor";
    EXPECT_FALSE(forward.GetSkipped());
    dynamic_cast<wxTextCtrl*>(grid()->editor())->SetValue("bar");
    wxNavigationKeyEvent backward;
    backward.SetDirection(false);
    backward.SetFromTab(true);
    grid()->onNavigationKey(backward);
    EXPECT_EQ(nullptr, grid()->editor());
    EXPECT_EQ("bar", units->valueText().ToStdString()) << "Shift+Tab commits";

    select("General"); // a category makes no editor
    wxNavigationKeyEvent again;
    again.SetDirection(true);
    again.SetFromTab(true);
    again.Skip(false);
    grid()->onNavigationKey(again);
    EXPECT_EQ(nullptr, grid()->editor());
    EXPECT_TRUE(again.GetSkipped()) << "the focus moves on";
}

TEST_F(PropertyPanelFixture, CollapsedCategoryStaysCollapsedAfterARebuild)
{
    orvo::PropertyModel& model = panel->model();
    grid()->setRootExpanded(model.createIndex(1, 0, ModelIndex::invalid()), false); // Display
    pumpPending();
    ASSERT_EQ(1u, panel->expandedByName().count(String("Display")));
    EXPECT_FALSE(panel->expandedByName().at(String("Display")));
    build();
    auto* extra = model.category(String("extra"), String("Extra"));
    model.addProperty(new TextProperty("more", "More", "", "1"), extra);
    grid()->expandAll(true);
    pumpPending();
    const ModelIndex extraIndex = model.createIndex(2, 0, ModelIndex::invalid());
    const bool extraBefore = grid()->isRootExpanded(extraIndex);
    panel->restoreExpanded();
    pumpPending();
    EXPECT_EQ(-1, rowOf("Colour")) << "Display stays collapsed";
    EXPECT_NE(-1, rowOf("Title"));
    EXPECT_EQ(extraBefore, grid()->isRootExpanded(extraIndex)) << "a new category keeps its own state";
}

TEST(PropertyPanelScreenshot, LightAndDark)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        orvo::test::ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        orvo::test::TestFrame frame(wxSize(380, 320), "propertygrid");
        auto* panel = new SimplePropertyPanel(frame.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame.frame->SetSizer(sizer);
        orvo::PropertyModel& model = panel->model();
        auto* general = model.category(String("general"), String("General"));
        model.addProperty(new TextProperty("title", "Title", "Shown above the view", "Boost"), general);
        model.addProperty(new TextProperty("units", "Units", "Of the axis", "kPa"), general);
        auto* display = model.category(String("display"), String("Display"));
        model.addProperty(new TextProperty("colour", "Colour", "Line colour", "red"), display);
        model.addProperty(new TextProperty("width", "Line width", "Pixels", "2"), display);
        panel->attachModel();
        panel->grid()->expandAll(true);
        frame.frame->Show();
        frame.frame->Layout();
        pumpPending();
        panel->grid()->selectIndexes(orvo::ModelSelection(panel->grid()->model()->createIndex(2, -1, ModelIndex::invalid())));
        pumpPending();
        orvo::test::saveScreenshot(orvo::test::grabScreen(frame.frame->GetScreenRect()), "propertygrid", dark);
    }
}

} // namespace
