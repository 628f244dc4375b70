#pragma once
// The drop-down of the model combo box: a panel holding a model grid, with hover tracking,
// click-to-pick and the sizing rules of a combo pop-up. ModelGridComboPopupBase is the pop-up
// logic the combo control talks to; ModelGridComboPopup is the panel that carries it.

#include <wx/combo.h>

#include <functional>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class AbstractModelGrid;
class ModelGrid;

class ModelGridComboPopupBase : public wxComboPopup
{
public:
    /// Paints the closed combo's face into the rectangle.
    using PaintDelegate = std::function<void(wxDC&, const wxRect&)>;

    explicit ModelGridComboPopupBase(wxWindow* host);
    ~ModelGridComboPopupBase() override;

    Signal<> selectionMade;

    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override
    {
        return m_host;
    }
    void OnPopup() override {}
    void OnDismiss() override {}
    /// Selects the row whose text is the value, when the grid has a model; an unknown text
    /// leaves the selection alone.
    void SetStringValue(const wxString& value) override;
    /// The text of the grid's current cell; empty without one.
    wxString GetStringValue() const override;
    void PaintComboControl(wxDC& dc, const wxRect& rect) override;
    void OnComboKeyEvent(wxKeyEvent& event) override;
    void OnComboCharEvent(wxKeyEvent& event) override;
    void OnComboDoubleClick() override {}
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;
    bool LazyCreate() override
    {
        return false;
    }

    AbstractModelGrid* grid() const noexcept
    {
        return m_grid;
    }
    void setPaintDelegate(PaintDelegate paint)
    {
        m_paint = std::move(paint);
    }
    const ModelIndex& currentIndex() const noexcept
    {
        return m_current;
    }
    const ModelIndex& hoveredIndex() const noexcept
    {
        return m_hovered;
    }
    /// A point of the grid's viewport: the row under it becomes the selection.
    void hoverAt(const wxPoint& viewportPoint);
    /// Dismisses the pop-up, selects the index (the hovered one when invalid), keeps it as the
    /// current index and reports selectionMade.
    void pick(const ModelIndex& index = ModelIndex::invalid());
    /// The pop-up's wheel: scrolls the grid by whole notches of its own accumulator.
    void wheel(int rotation, int delta);

protected:
    void attachGrid(AbstractModelGrid* grid);

private:
    wxWindow* m_host;
    AbstractModelGrid* m_grid = nullptr;
    ModelIndex m_current;
    ModelIndex m_hovered;
    PaintDelegate m_paint;
};

class ModelGridComboPopup : public Panel, public ModelGridComboPopupBase
{
public:
    explicit ModelGridComboPopup(wxComboCtrl* combo);
    ~ModelGridComboPopup() override;

    bool SetFont(const wxFont& font) override;
    ModelGrid* modelGrid() const noexcept
    {
        return m_modelGrid;
    }

private:
    void onGridMouse(wxMouseEvent& event);
    void onViewportMouse(wxMouseEvent& event);

    ModelGrid* m_modelGrid = nullptr;
};

} // namespace orvo::gui::wx
