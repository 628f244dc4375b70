#include "orvo/orvo_gui_wx_destroylater.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_standarditemmodel.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::DestroyLater;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

struct NoEditors : orvo::gui::wx::ModelEditorFactory
{
    wxWindow* createEditor(wxWindow*, orvo::Model&, const orvo::ModelIndex&, const orvo::gui::wx::ModelEditorStyle&,
                           orvo::ModelEditorHost*) override
    {
        return nullptr;
    }
};

TEST(DestroyLater, TheWindowLivesUntilTheNextTurnAndGoesOnce)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    wxWeakRef<wxWindow> editor(new wxPanel(frame));
    // Through the model's default end of edit, as an in-place editor does from its own handler.
    NoEditors factory;
    orvo::StandardItemModel model;
    factory.endEdit(editor.get(), model, orvo::ModelIndex(), orvo::gui::wx::ModelEditorStyle(), nullptr);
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

// An owner that went away first takes the destruction with it; the window stays its parent's.
TEST(DestroyLater, AnOwnerThatDiedCancelsIt)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    wxWeakRef<wxWindow> kept(new wxPanel(frame));
    wxWeakRef<wxWindow> gone(new wxPanel(frame));
    auto owner = std::make_unique<orvo::GuardedObject>();
    orvo::GuardedObject living;
    DestroyLater(kept.get(), owner.get());
    DestroyLater(gone.get(), &living);
    owner.reset();
    pumpPending();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    frame->Destroy();
    pumpPending();
}

} // namespace
