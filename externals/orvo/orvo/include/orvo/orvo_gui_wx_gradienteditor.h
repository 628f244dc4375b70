#pragma once
// The gradient editor: a bar previewing the gradient over markers for its stops that the user
// selects and drags (the selected stop also shows a handle for its midpoint); the panel of
// the bar with fields for the selected stop; and the modal dialog around the panel. GUI thread.

#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_gradient.h"
#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class Button;
class ColourPicker;
class GradientEditorPanel;
class SpinBox;
class SpinKnobEdit;

class GradientEditor : public Panel
{
public:
    /// The dragged item when it is the midpoint handle.
    static constexpr int MidpointHandle = 0xFFFFFD;

    GradientEditor(wxWindow* parent, GradientEditorPanel* owner);
    ~GradientEditor() override;

    void setGradient(const Gradient& gradient);
    const Gradient& gradient() const
    {
        return m_gradient;
    }
    /// The stops change in place; call repaint after.
    Gradient& editedGradient()
    {
        return m_gradient;
    }
    int selection() const
    {
        return m_selection;
    }
    /// A new index in range becomes the selection (the panel follows); repaints in any case.
    void select(int index);
    /// Neither the first nor the last stop.
    bool isMovable(int index) const;
    bool isSelectedMovable() const
    {
        return isMovable(m_selection);
    }
    void repaint();
    int draggedItem() const
    {
        return m_dragged;
    }

    /// Draws the bar into a DC of the given size, and its hit-test picture.
    void paint(wxDC& dc, const wxSize& size);
    /// The stop under a client point, MidpointHandle, or -1 for nothing.
    int hitTest(const wxPoint& point);
    /// n pixels at 100 %, for the window's scale.
    int u(int n) const;

private:
    static void paintThunk(void* self, wxDC& dc);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void drawMarkers(wxDC& dc, const wxRect& bar, bool forHitTest);
    void changed();

    GradientEditorPanel* m_owner;
    Gradient m_gradient;
    wxBitmap m_hitBitmap;
    wxRect m_hitArea;
    /// The picture no longer shows the stops (a change since the last paint).
    bool m_hitStale = true;
    int m_dragged = -1;
    wxPoint m_dragStart;
    int m_selection = 0;
};

class GradientEditorPanel : public Panel
{
public:
    explicit GradientEditorPanel(wxWindow* parent);
    ~GradientEditorPanel() override;

    void setGradient(const Gradient& gradient);
    const Gradient& gradient() const;
    /// The fields show the selected stop.
    void refreshControls();

    GradientEditor* editor() const
    {
        return m_editor;
    }
    SpinBox* nodeIndex() const
    {
        return m_index;
    }
    ColourPicker* nodeColour() const
    {
        return m_colour;
    }
    SpinKnobEdit* position() const
    {
        return m_position;
    }
    SpinKnobEdit* midPoint() const
    {
        return m_midpoint;
    }
    Button* addButton() const
    {
        return m_add;
    }
    Button* deleteButton() const
    {
        return m_delete;
    }

    void addNode();
    void deleteNode();

private:
    GradientEditor* m_editor;
    SpinBox* m_index;
    ColourPicker* m_colour;
    SpinKnobEdit* m_position;
    SpinKnobEdit* m_midpoint;
    Button* m_add;
    Button* m_delete;
    bool m_refreshing = false;
};

class GradientEditorDialog : public Dialog
{
public:
    GradientEditorDialog(wxWindow* parent, const String& title);
    ~GradientEditorDialog() override;

    GradientEditorPanel* panel() const
    {
        return m_panel;
    }

private:
    GradientEditorPanel* m_panel;
};

} // namespace orvo::gui::wx
