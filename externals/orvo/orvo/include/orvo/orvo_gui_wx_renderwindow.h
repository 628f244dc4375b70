#pragma once
// Drawing a window and its shown child windows into a bitmap, whether it is on top, covered or
// partly off screen: the toolkit is asked to draw the window into an off-screen surface instead
// of copying pixels from the screen. GUI thread only; one render runs to its end at a time.

#include <wx/event.h>

#include <memory>
#include <vector>

class wxBitmap;
class wxDC;
class wxWindow;

namespace orvo::gui::wx {

/// Attached to each window of a render for its duration: the window's event handler stack is
/// extended by it and restored by its destructor, and the registry maps the window to it.
class PaintOverride : public wxEvtHandler
{
public:
    PaintOverride(wxWindow* window, wxDC* surface, wxWindow* root);
    ~PaintOverride() override;

    wxWindow* window() const
    {
        return m_window;
    }
    wxWindow* root() const
    {
        return m_root;
    }
    /// The override of a window during a render, else null.
    static PaintOverride* find(const wxWindow* window);

private:
    wxWindow* m_root;
    wxWindow* m_window;
    wxDC* m_surface;
};

using PaintOverrideList = std::vector<std::unique_ptr<PaintOverride>>;

/// The window and, recursively, every shown child that is not a top-level window.
void InstallPaintOverrides(wxWindow* window, PaintOverrideList& list, wxDC* surface, wxWindow* root);
/// A new bitmap of the window's outer size over its DPI scale factor; invalid (and nothing
/// drawn) when that size is empty. A depth of -1 is the screen's.
void RenderWindowToBitmap(wxWindow* window, wxBitmap& bitmap, int depth);
/// The target's origin stands for the window's top-left outer corner.
void RenderWindowToDC(wxWindow* window, wxDC& target, int depth);
/// 0 for the topmost child of the parent, then each one below; -1 when either is null or the
/// child is not inside the parent; a deeper descendant gets the number of children minus one.
int ChildZOrderIndex(const wxWindow* parent, const wxWindow* child);

} // namespace orvo::gui::wx
