#pragma once
// A header control bound to a model: one item per model column with the column's name, the
// column's tool tip under the mouse, resizing reported as signals, and clicks turned into a
// three-state sort cycle. The model grids show one above their cells.

#include <map>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_headerctrl.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_signal.h"

namespace orvo {
class Model;
}

namespace orvo::gui::wx {

ModelSortMode ToModelSortMode(OrvoWxHeaderSort sort);
OrvoWxHeaderSort ToHeaderSort(ModelSortMode mode);
/// The sort a click moves to: from none to the default, from ascending to descending when the
/// default is ascending (else to none), from descending to none.
OrvoWxHeaderSort NextHeaderSort(OrvoWxHeaderSort current, OrvoWxHeaderSort defaultOrder);

class HeaderView : public OrvoWxHeaderCtrl, public GuardedObject
{
public:
    explicit HeaderView(wxWindow* parent);
    ~HeaderView() override;

    void setModel(Model* model);
    void detachModel();
    Model* model() const
    {
        return m_model.get();
    }
    /// Renames the items to the model's column names and adds the missing ones.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void setColumnWidth(int column, int width);
    void setSortIndicator(int column, OrvoWxHeaderSort sort);
    void setSortMode(int column, ModelSortMode mode);
    void setDefaultSortOrder(int column, OrvoWxHeaderSort sort);
    void setDefaultSortMode(int column, ModelSortMode mode);
    OrvoWxHeaderSort defaultSortOrder(int column) const;

    bool autoFitLastColumn = false;
    bool tracking = false;
    int sortOnClick = 0;
    int sortColumn = -1;

    Signal<int, int> columnResized;
    Signal<int> columnClicked;
    Signal<int> columnRightClicked;
    std::shared_ptr<Signal<int, OrvoWxHeaderSort>> sortChanged;
    std::shared_ptr<Signal<int, ModelSortMode>> sortModeChanged;

private:
    void refreshItems();
    void autoFit();
    void onSize(wxSizeEvent& event);
    void onClick(OrvoWxHeaderEvent& event);
    void onRightClick(OrvoWxHeaderEvent& event);
    void onBeginTrack(OrvoWxHeaderEvent& event);
    void onTrack(OrvoWxHeaderEvent& event);
    void onEndTrack(OrvoWxHeaderEvent& event);
    void onMotion(wxMouseEvent& event);
    void reportResize(int column, int width);

    GuardedPtr<Model> m_model;
    std::map<int, OrvoWxHeaderSort> m_defaultSortOrder;
    bool m_inSetColumnWidth = false;
    bool m_inRefresh = false;
};

} // namespace orvo::gui::wx
