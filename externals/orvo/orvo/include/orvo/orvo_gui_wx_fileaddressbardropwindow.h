#pragma once
// The address bar's drop-down of the location tree: a header-less grid of the tree model in a
// transient frame, driven by the keyboard and the pointer while it is shown.

#include "orvo/orvo_gui_wx_transientframe.h"
#include "orvo/orvo_modelindex.h"

namespace orvo::gui::wx {

class ModelGrid;

class FileAddressBarDropWindow : public TransientFrame
{
public:
    explicit FileAddressBarDropWindow(wxWindow* parent);
    ~FileAddressBarDropWindow() override;

    /// A row was chosen (an index of the grid's model); the window closes after it.
    Signal<const ModelIndex&> activated;

    ModelGrid* grid() const
    {
        return m_grid;
    }
    int rowHeight() const;
    int currentRow() const;
    void setCurrentRow(int row);
    void activateCurrent();

    int onKeyDown(wxKeyEvent& event) override;
    int onKeyUp(wxKeyEvent& event) override;
    int onMouse(wxMouseEvent& event) override;

private:
    ModelGrid* m_grid = nullptr;
};

} // namespace orvo::gui::wx
