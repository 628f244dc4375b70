#include "orvo/orvo_gui_wx_destroylater.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "orvo/orvo_modeleditorfactory.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::DestroyLater;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

TEST(DestroyLater, TheWindowLivesUntilTheNextTurnAndGoesOnce)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    wxWeakRef<wxWindow> editor(new wxPanel(frame));
    // Through the model's default end of edit, as an in-place editor does from its own handler.
    orvo::gui::wx::ModelEditorFactory factory;
    factory.endEdit(editor.get(), nullptr, orvo::ModelIndex(), wxRect());
    DestroyLater(editor.get());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->IsEnabled()); // still usable inside the handler
    pumpPending();
    EXPECT_FALSE(editor);
    frame->Destroy();
    pumpPending();
}

TEST(DestroyLater, NothingHappensWhenTheParentWentFirst)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    auto* parent = new wxPanel(frame);
    wxWeakRef<wxWindow> child(new wxPanel(parent));
    DestroyLater(child.get());
    delete parent;
    EXPECT_FALSE(child);
    pumpPending(); // the delivery must find both references gone
    frame->Destroy();
    pumpPending();
}

} // namespace
