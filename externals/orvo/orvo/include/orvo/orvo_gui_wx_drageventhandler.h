#pragma once
// The library's own mouse-drag service, apart from the system's drag and drop: a control that
// can be dragged from implements IDragHandler (and IDragSource when it carries data) and calls
// StartDrag on a press; one process-wide DragEventHandler then owns the gesture, decides when
// the press has become a drag, reports it and ends it on release, Escape or capture loss.

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>

#include "orvo/orvo_gui_wx_dragsource.h"
#include "orvo/orvo_string.h"

class wxDataObject;
class wxMouseEvent;
class wxWindow;

namespace orvo::gui::wx {

struct DragInfo
{
    /// Screen coordinates, updated by every motion while the gesture runs.
    wxPoint position{-1, -1};
    /// The screen point given to StartDrag.
    wxPoint start{-1, -1};
    /// 1 left, 2 middle, 3 right, 0 any.
    int button = -1;
    IDragSource* source = nullptr;
    /// The mouse event being handled while a handler operation runs from one, else null.
    wxMouseEvent* event = nullptr;
    /// Set once the pointer moved after the drag began.
    bool moved = false;
};

class IDragHandler
{
public:
    virtual ~IDragHandler();
    /// The press has become a drag; once per drag, before any onDragMove.
    virtual void onDragEnter(DragInfo& info);
    virtual void onDragMove(DragInfo& info);
    /// True when something was dropped.
    virtual bool onDrop(bool cancelled, DragInfo& info);
    /// Last, once per StartDrag, whether a drag began or not.
    virtual void onDragLeave(bool cancelled, DragInfo& info);
    /// True: the drag begins at the first motion, without hold time or threshold.
    virtual bool isImmediate(DragInfo& info);
    /// The button went up before the press became a drag.
    virtual void onClick(DragInfo& info);

    /// True while this handler owns the running gesture.
    bool isDragging() const;
};

class DragDropEvent : public wxEvent
{
public:
    DragDropEvent(wxEventType type, DragInfo* info);
    wxEvent* Clone() const override
    {
        return new DragDropEvent(*this);
    }
    bool hasFormat(const String& format) const;
    wxDataObject* dataObject() const;

    DragInfo* info = nullptr;
    int effect = 1;
};

wxDECLARE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_DROP, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);

class DragEventHandler : public wxEvtHandler
{
public:
    static DragEventHandler& instance();

    DragEventHandler();
    ~DragEventHandler() override;

    /// Ignored while a gesture runs.
    void startDrag(IDragHandler* handler, int button, const wxPoint& screenStart, IDragSource* source);
    void endDrag(bool cancelled);

    IDragHandler* handler() const
    {
        return m_handler;
    }
    bool dragging() const
    {
        return m_dragging;
    }
    const DragInfo& info() const
    {
        return m_info;
    }
    wxWindow* target() const
    {
        return m_target;
    }

private:
    void tryBegin(const wxPoint& screenPoint);
    void setTarget(wxWindow* window);
    void onMotion(wxMouseEvent& event);
    void onButtonUp(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onTimer(wxTimerEvent& event);
    void onTargetDestroyed(wxWindowDestroyEvent& event);
    double elapsedMs() const;

    IDragHandler* m_handler = nullptr;
    wxWeakRef<wxWindow> m_window;
    DragInfo m_info;
    bool m_dragging = false;
    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_started;
    wxWindow* m_target = nullptr;
};

void StartDrag(IDragHandler* handler, int button, const wxPoint& screenStart, IDragSource* source);
/// Ends the running gesture as a release, not cancelled.
void EndDrag();
/// 1 left, else 2 middle, else 3 right, else 0.
int MouseDragButton(const wxMouseEvent& event);
/// Copies the dragged data into a data object of the target's choice.
bool CopyDataObject(wxDataObject* from, wxDataObject* to);

} // namespace orvo::gui::wx
