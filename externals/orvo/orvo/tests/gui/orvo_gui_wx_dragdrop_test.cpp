// The library's mouse-drag service across two top-level windows, driven through the X server:
// a press in one window, motion into the other and a release there; the target sees the drag
// enter and leave and reads the source's data by clipboard format.

#include "orvo/orvo_gui_wx_drageventhandler.h"

#include <gtest/gtest.h>

#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

const char* const kFormat = "application/x-orvo-test-names";

/// A panel that starts a drag on a left press and carries a custom format and plain text.
class SourcePanel : public wxPanel, public IDragHandler, public IDragSource
{
public:
    explicit SourcePanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
    {
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            StartDrag(this, 1, ClientToScreen(event.GetPosition()), this);
        });
    }
    wxDataObject* dataObject() const override
    {
        if (!m_data)
        {
            auto* data = new wxDataObjectComposite;
            auto* names = new wxCustomDataObject(wxDataFormat(kFormat));
            const std::string bytes = "alpha\nbeta";
            names->SetData(bytes.size(), bytes.data());
            data->Add(names, true);
            data->Add(new wxTextDataObject("alpha beta"));
            m_data.reset(data);
        }
        return m_data.get();
    }
    bool isImmediate(DragInfo&) override
    {
        return true;
    }
    /// The drop goes to the window under the pointer as the targets expect it.
    bool onDrop(bool cancelled, DragInfo& info) override
    {
        wxWindow* target = DragEventHandler::instance().target();
        if (cancelled || !target)
            return false;
        DragDropEvent drop(EVT_DRAG_DROP, &info);
        drop.SetEventObject(target);
        drop.effect = 0;
        target->GetEventHandler()->ProcessEvent(drop);
        return drop.effect != 0;
    }
    void onDragFinished(bool cancelled) override
    {
        finished.push_back(cancelled);
    }
    void onDragLeave(bool cancelled, DragInfo&) override
    {
        left = true;
    }

    std::vector<bool> finished;
    bool left = false;

private:
    mutable std::unique_ptr<wxDataObject> m_data;
};

TEST(DragAndDrop, DataDraggedFromOneWindowIsDroppedInAnother)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame from(wxSize(200, 150), "drag source");
    orvo::test::TestFrame to(wxSize(200, 150), "drop target");
    from.frame->Move(20, 20);
    to.frame->Move(320, 20);
    auto* source = new SourcePanel(from.frame);
    auto* target = new wxPanel(to.frame, wxID_ANY);
    for (auto [frame, panel] : {std::pair<wxFrame*, wxWindow*>{from.frame, source}, {to.frame, target}})
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
    }
    wxTheApp->SetTopWindow(from.frame);
    ASSERT_TRUE(pumpUntil([&] { return from.frame->IsShownOnScreen() && to.frame->IsShownOnScreen(); }));
    pumpPending();

    std::vector<std::string> seen;
    std::string names;
    std::string text;
    target->Bind(EVT_DRAG_ENTER, [&](DragDropEvent& e) { seen.push_back(e.hasFormat(kFormat) ? "enter" : "enter?"); });
    target->Bind(EVT_DRAG_LEAVE, [&](DragDropEvent&) { seen.push_back("leave"); });
    target->Bind(EVT_DRAG_DROP, [&](DragDropEvent& e) {
        seen.push_back("drop");
        wxCustomDataObject wanted{wxDataFormat(kFormat)};
        if (CopyDataObject(e.dataObject(), &wanted))
            names.assign(static_cast<const char*>(wanted.GetData()), wanted.GetSize());
        wxTextDataObject plain;
        if (CopyDataObject(e.dataObject(), &plain))
            text = plain.GetText().ToStdString();
        e.effect = 1;
    });

    const wxPoint start = source->GetScreenRect().GetPosition() + wxPoint(40, 40);
    const wxPoint end = target->GetScreenRect().GetPosition() + wxPoint(60, 60);
    wxUIActionSimulator sim;
    sim.MouseMove(start);
    pumpPending();
    sim.MouseDown();
    ASSERT_TRUE(pumpUntil([] { return DragEventHandler::instance().handler() != nullptr; }, std::chrono::seconds(5)))
        << "the press started the gesture";
    for (int step = 1; step <= 8; ++step)
    {
        sim.MouseMove(start + (end - start) * step / 8);
        pumpPending();
    }
    ASSERT_TRUE(pumpUntil([&] { return DragEventHandler::instance().target() == target; }, std::chrono::seconds(5)))
        << "the drag reached the other window";
    EXPECT_TRUE(DragEventHandler::instance().dragging());
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([&] { return source->left; }, std::chrono::seconds(5)));

    EXPECT_EQ((std::vector<std::string>{"enter", "drop", "leave"}), seen);
    EXPECT_EQ("alpha\nbeta", names);
    EXPECT_EQ("alpha beta", text);
    EXPECT_EQ(std::vector<bool>{false}, source->finished) << "a drop that took the data is not cancelled";
    EXPECT_EQ(nullptr, DragEventHandler::instance().handler());
}

} // namespace
