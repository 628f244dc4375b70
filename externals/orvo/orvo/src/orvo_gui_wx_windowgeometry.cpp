#include "orvo/orvo_gui_wx_windowgeometry.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <unordered_map>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_windowgeometry.h"

namespace orvo::gui::wx {

namespace {

std::unordered_map<const wxWindow*, wxRect>& normalRects()
{
    static std::unordered_map<const wxWindow*, wxRect> rects;
    return rects;
}

void recordNormalRect(wxTopLevelWindow* window)
{
    if (!window->IsMaximized() && !window->IsIconized() && !window->IsFullScreen())
        normalRects()[window] = window->GetRect();
}

int displayOf(const wxWindow* window)
{
    return window ? wxDisplay::GetFromWindow(window) : -1;
}

WindowRect toRect(const wxRect& r)
{
    return WindowRect{r.x, r.y, r.width, r.height};
}

} // namespace

void TrackNormalRect(wxTopLevelWindow* window)
{
    recordNormalRect(window);
    window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
        recordNormalRect(window);
        event.Skip();
    });
    window->Bind(wxEVT_MOVE, [window](wxMoveEvent& event) {
        recordNormalRect(window);
        event.Skip();
    });
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            normalRects().erase(window);
        event.Skip();
    });
}

String WindowGeometryText(wxWindow* window)
{
    if (!window)
        return String();
    WindowGeometry g;
    auto* top = window->IsTopLevel() ? dynamic_cast<wxTopLevelWindow*>(window) : nullptr;
    if (top)
    {
        g.iconized = top->IsIconized() ? 1 : 0;
        g.maximized = top->IsMaximized() ? 1 : 0;
    }
    g.display = displayOf(window);
    g.parentDisplay = window->GetParent() ? displayOf(window->GetParent()) : -1;
    if (g.iconized || g.maximized)
    {
        const auto it = normalRects().find(window);
        if (it != normalRects().end())
        {
            g.x = it->second.x;
            g.y = it->second.y;
            g.width = it->second.width;
            g.height = it->second.height;
        }
    }
    else
    {
        const wxRect r = window->GetRect();
        g.x = r.x;
        g.y = r.y;
        g.width = r.width;
        g.height = r.height;
    }
    g.dpiPercent = DpiScalePercent(window);
    return g.toText();
}

bool RestoreWindowGeometry(wxWindow* window, const String& text)
{
    if (text.empty())
        return false;
    if (!window)
        return true;
    const WindowGeometry stored = WindowGeometry::fromText(text);

    PlacementEnvironment env;
    env.displayCount = int(wxDisplay::GetCount());
    env.windowDisplay = std::max(displayOf(window), 0);
    env.topLevel = window->IsTopLevel();
    env.windowRect = toRect(window->GetRect());
    if (wxWindow* parent = window->GetParent())
    {
        env.hasParent = true;
        env.parentDisplay = displayOf(parent);
        env.parentRect = toRect(parent->GetScreenRect());
    }
    env.workArea = [](int display) { return toRect(wxDisplay(unsigned(display)).GetClientArea()); };
    env.dpiPercent = [](int display) {
        return int(wxDisplay(unsigned(display)).GetScaleFactor() * 100 + 0.5);
    };

    FreezeGuard freeze(window);
    const PlacementPlan plan = PlanWindowPlacement(stored, env);
    if (!plan.place)
        return true;
    const WindowRect area = env.workArea(plan.targetDisplay);
    // First onto the target display, so that the window takes that display's scale.
    window->Move(area.x, area.y);
    window->SetSize(plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height, wxSIZE_AUTO);
    if (plan.maximize)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
            top->Maximize();
    return true;
}

std::shared_ptr<SettingsProperty> GeometrySetting(wxWindow* window, const String& key)
{
    wxWeakRef<wxWindow> weak(window);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [weak] { return Variant(WindowGeometryText(weak.get())); },
        [weak](const Variant& value) {
            if (wxWindow* w = weak.get())
                RestoreWindowGeometry(w, value.toString());
        });
}

void SerializeWindowGeometry(Archive& archive, wxWindow* window)
{
    String text;
    if (archive.isStoring())
    {
        text = WindowGeometryText(window);
        archive.serializeString(text);
        return;
    }
    archive.serializeString(text);
    RestoreWindowGeometry(window, text);
}

} // namespace orvo::gui::wx
