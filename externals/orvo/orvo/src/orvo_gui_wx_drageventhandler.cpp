#include "orvo/orvo_gui_wx_drageventhandler.h"

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

wxDEFINE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_DROP, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);

namespace {
constexpr double kHoldMs = 200.0;
constexpr int kTimerMs = 50;
} // namespace

IDragHandler::~IDragHandler()
{
    // A gesture must not outlive its handler.
    DragEventHandler& h = DragEventHandler::instance();
    if (h.handler() == this)
        h.endDrag(true);
}

void IDragHandler::onDragEnter(DragInfo&)
{
}

void IDragHandler::onDragMove(DragInfo&)
{
}

bool IDragHandler::onDrop(bool, DragInfo&)
{
    return false;
}

void IDragHandler::onDragLeave(bool, DragInfo&)
{
}

bool IDragHandler::isImmediate(DragInfo&)
{
    return false;
}

void IDragHandler::onClick(DragInfo&)
{
}

bool IDragHandler::isDragging() const
{
    return DragEventHandler::instance().handler() == this;
}

DragDropEvent::DragDropEvent(wxEventType type, DragInfo* dragInfo) : wxEvent(0, type), info(dragInfo)
{
}

bool DragDropEvent::hasFormat(const String& format) const
{
    return info && info->source && info->source->hasFormat(format);
}

wxDataObject* DragDropEvent::dataObject() const
{
    return info && info->source ? info->source->dataObject() : nullptr;
}

DragEventHandler& DragEventHandler::instance()
{
    static DragEventHandler handler;
    return handler;
}

DragEventHandler::DragEventHandler() : m_timer(this)
{
    Bind(wxEVT_MOTION, &DragEventHandler::onMotion, this);
    Bind(wxEVT_LEFT_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_MIDDLE_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &DragEventHandler::onButtonUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DragEventHandler::onCaptureLost, this);
    Bind(wxEVT_KEY_UP, &DragEventHandler::onKeyUp, this);
    Bind(wxEVT_TIMER, &DragEventHandler::onTimer, this);
}

DragEventHandler::~DragEventHandler()
{
    m_timer.Stop();
    if (wxWindow* w = m_window.get())
        w->RemoveEventHandler(this);
}

double DragEventHandler::elapsedMs() const
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_started).count();
}

void DragEventHandler::startDrag(IDragHandler* handler, int button, const wxPoint& screenStart, IDragSource* source)
{
    if (m_handler || !handler)
        return;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top)
        return;
    for (wxEvtHandler* h = top->GetEventHandler(); h; h = h->GetNextHandler())
        if (h == this)
            throw Exception(L"Drag event handler already registered with window");
    m_handler = handler;
    m_info = DragInfo{};
    m_info.source = source;
    m_info.button = button;
    m_info.start = screenStart;
    m_info.position = screenStart;
    m_dragging = false;
    m_window = top;
    top->PushEventHandler(this);
    if (!top->HasCapture())
        top->CaptureMouse();
    m_started = std::chrono::steady_clock::now();
    if (!handler->isImmediate(m_info))
        m_timer.Start(kTimerMs);
}

void DragEventHandler::tryBegin(const wxPoint& point)
{
    if (!m_handler)
        return;
    if (!m_handler->isImmediate(m_info))
    {
        if (elapsedMs() < kHoldMs)
            return;
        const int tx = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_X)), 4);
        const int ty = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_Y)), 4);
        if (std::abs(point.x - m_info.start.x) < tx && std::abs(point.y - m_info.start.y) < ty)
            return;
    }
    m_dragging = true;
    setTarget(wxFindWindowAtPoint(m_info.position));
    m_handler->onDragEnter(m_info);
}

void DragEventHandler::endDrag(bool cancelled)
{
    m_timer.Stop();
    wxWindow* window = m_window.get();
    if (!window)
    {
        // The window went away under the gesture: still tell the handler.
        if (!m_handler)
            return;
    }
    else
    {
        if (window->HasCapture())
            window->ReleaseMouse();
        window->RemoveEventHandler(this);
    }
    m_window = nullptr;
    bool result;
    if (m_dragging)
    {
        m_dragging = false;
        result = !(m_handler && m_handler->onDrop(cancelled, m_info));
    }
    else
    {
        if (!cancelled && m_handler)
            m_handler->onClick(m_info);
        result = true;
    }
    setTarget(nullptr);
    if (IDragSource* source = m_info.source)
    {
        m_info.source = nullptr;
        source->onDragFinished(result);
    }
    if (IDragHandler* handler = m_handler)
    {
        m_handler = nullptr;
        handler->onDragLeave(result, m_info);
    }
}

void DragEventHandler::setTarget(wxWindow* window)
{
    if (window == m_target)
        return;
    if (wxWindow* old = m_target)
    {
        old->Unbind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
        m_target = nullptr;
        DragDropEvent leave(EVT_DRAG_LEAVE, &m_info);
        leave.SetEventObject(old);
        old->GetEventHandler()->ProcessEvent(leave);
    }
    m_target = window;
    if (window)
    {
        DragDropEvent enter(EVT_DRAG_ENTER, &m_info);
        enter.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(enter);
        // A slot of the enter event may have ended the gesture or destroyed the window.
        if (m_target == window)
            window->Bind(wxEVT_DESTROY, &DragEventHandler::onTargetDestroyed, this);
    }
}

void DragEventHandler::onTargetDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_target)
        m_target = nullptr;
}

void DragEventHandler::onMotion(wxMouseEvent& event)
{
    wxWindow* window = m_window.get();
    if (!m_handler || !window)
    {
        event.Skip();
        return;
    }
    if (!window->HasCapture())
    {
        endDrag(false);
        return;
    }
    m_info.event = &event;
    wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    m_info.position = from ? from->ClientToScreen(event.GetPosition()) : wxGetMousePosition();
    if (m_dragging)
    {
        m_info.moved = true;
        m_handler->onDragMove(m_info);
        if (m_handler)
            setTarget(wxFindWindowAtPoint(m_info.position));
    }
    else
        tryBegin(m_info.position);
    m_info.event = nullptr;
}

void DragEventHandler::onButtonUp(wxMouseEvent& event)
{
    if (!m_handler)
    {
        event.Skip();
        return;
    }
    int released = 0;
    if (event.GetEventType() == wxEVT_LEFT_UP)
        released = 1;
    else if (event.GetEventType() == wxEVT_MIDDLE_UP)
        released = 2;
    else if (event.GetEventType() == wxEVT_RIGHT_UP)
        released = 3;
    if (m_info.button != 0 && m_info.button != released)
        return;
    m_info.event = &event;
    if (wxWindow* from = dynamic_cast<wxWindow*>(event.GetEventObject()))
        m_info.position = from->ClientToScreen(event.GetPosition());
    endDrag(false);
    m_info.event = nullptr;
}

void DragEventHandler::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_handler)
        endDrag(true);
}

void DragEventHandler::onKeyUp(wxKeyEvent& event)
{
    if (m_handler && event.GetKeyCode() == WXK_ESCAPE)
    {
        if (wxWindow* w = m_window.get(); w && w->HasCapture())
            w->ReleaseMouse();
        endDrag(true);
        return;
    }
    event.Skip();
}

void DragEventHandler::onTimer(wxTimerEvent&)
{
    if (!m_handler)
    {
        m_timer.Stop();
        return;
    }
    if (elapsedMs() <= kHoldMs)
        return;
    m_timer.Stop();
    if (!m_dragging)
        tryBegin(wxGetMousePosition());
}

void StartDrag(IDragHandler* handler, int button, const wxPoint& screenStart, IDragSource* source)
{
    DragEventHandler::instance().startDrag(handler, button, screenStart, source);
}

void EndDrag()
{
    DragEventHandler::instance().endDrag(false);
}

int MouseDragButton(const wxMouseEvent& event)
{
    if (event.LeftIsDown())
        return 1;
    if (event.MiddleIsDown())
        return 2;
    if (event.RightIsDown())
        return 3;
    return 0;
}

bool CopyDataObject(wxDataObject* from, wxDataObject* to)
{
    if (!from || !to)
        return false;
    const std::size_t count = from->GetFormatCount(wxDataObject::Get);
    if (count == 0)
        return false;
    std::vector<wxDataFormat> offered(count);
    from->GetAllFormats(offered.data(), wxDataObject::Get);
    wxDataFormat chosen = to->GetPreferredFormat(wxDataObject::Set);
    bool found = false;
    for (const wxDataFormat& f : offered)
        if (f == chosen)
            found = true;
    if (!found)
        for (const wxDataFormat& f : offered)
            if (to->IsSupported(f, wxDataObject::Set))
            {
                chosen = f;
                found = true;
                break;
            }
    if (!found)
        return false;
    const std::size_t size = from->GetDataSize(chosen);
    std::vector<char> buffer(size + 1);
    if (!from->GetDataHere(chosen, buffer.data()))
        return false;
    return to->SetData(chosen, size, buffer.data());
}

} // namespace orvo::gui::wx
