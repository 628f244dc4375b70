#pragma once
// Combo boxes whose drop-down is a model grid: the entries are the model's rows, the face
// shows one column of the selected row and the selection is a model index. The face, keys and
// wheel follow the list combo box, with rows in place of entries.

#include <wx/combo.h>

#include <functional>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {
class Model;
class ModelSelection;
} // namespace orvo

namespace orvo::gui::wx {

class GridCellRenderer;
class ModelGridComboPopup;
class ModelGridComboPopupBase;

class ModelComboBoxBase : public wxComboCtrl, public GuardedObject
{
public:
    /// Paints the closed face of a read-only combo into the rectangle.
    using PaintCallback = std::function<void(wxDC&, const wxRect&)>;

    /// Border bits stay only when they are exactly wxBORDER_NONE; Enter is always processed.
    ModelComboBoxBase(wxWindow* parent, long style = 0);
    ~ModelComboBoxBase() override;

    Signal<String> textSelected;
    Signal<ModelIndex> indexSelected;
    Signal<> enterPressed;

    void setModel(Model* model);
    Model* model() const;
    /// The grid's current index, invalid when there is none.
    ModelIndex getSelection() const;
    /// An invalid index clears the selection; otherwise the row is selected in the display column.
    void setSelection(const ModelIndex& index);
    /// Selects the row showing the text; an editable combo also shows the text itself.
    void setValue(const String& text);
    String getValue() const;
    void setDisplayColumn(int column)
    {
        m_displayColumn = column;
    }
    int displayColumn() const noexcept
    {
        return m_displayColumn;
    }
    /// The closed combo then shows the current cell as the grid draws it.
    void setCellRenderer(const RCPtr<GridCellRenderer>& renderer);
    bool hasCellRenderer() const noexcept
    {
        return m_hasCellRenderer;
    }
    void setPaintCallback(PaintCallback paint);
    void moveSelection(int delta);
    /// The row after the last is the first.
    void selectNextWrapping();
    unsigned drawState() const;
    /// The themed face (and the current cell when a renderer is set) into a device context.
    void paintFace(wxDC& dc);
    ModelGridComboPopupBase* popupBase() const noexcept
    {
        return m_popup;
    }

protected:
    void setPopup(ModelGridComboPopupBase* popup);
    virtual void onSelected(const ModelIndex& index);
    void synchroniseSelection();
    void onPopupPicked();

private:
    class KeyFilter;
    friend class KeyFilter;

    void onModelChanged();
    void onKeyDown(wxKeyEvent& event);
    void onEnter(wxCommandEvent& event);
    void onWheel(wxMouseEvent& event);
    void onPaintFace(wxPaintEvent& event);
    void paintCell(wxDC& dc);

    ModelGridComboPopupBase* m_popup = nullptr;
    KeyFilter* m_keyFilter = nullptr;
    GuardedPtr<Model> m_model;
    ModelIndex m_lastIndex;
    int m_displayColumn = 0;
    bool m_hasCellRenderer = false;
    bool m_hasPaintCallback = false;
};

class ModelComboBox : public ModelComboBoxBase
{
public:
    ModelComboBox(wxWindow* parent, long style = 0);
    ~ModelComboBox() override;

    bool SetFont(const wxFont& font) override;
    ModelGridComboPopup* popup() const noexcept
    {
        return m_gridPopup;
    }

private:
    ModelGridComboPopup* m_gridPopup = nullptr;
};

} // namespace orvo::gui::wx
