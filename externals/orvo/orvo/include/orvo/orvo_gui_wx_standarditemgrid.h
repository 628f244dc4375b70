#pragma once
// A model grid with a ready-made list of rows of text (StandardModelItem) behind a sort proxy,
// for dialogs that just want to show a few rows.

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_standarditemmodel.h"

namespace orvo::gui::wx {

class StandardItemGrid : public AbstractModelGrid
{
public:
    explicit StandardItemGrid(wxWindow* parent);
    ~StandardItemGrid() override;

    /// rowsInserted (invalid, n, n) with n the former row count, then a change.
    void appendItem(const RCPtr<StandardModelItem>& item);
    /// The item behind a row of the grid (through the sort proxy); null outside the rows.
    RCPtr<StandardModelItem> itemAt(int row);
    /// Clears the selection and removes every item.
    void detachModel() override;

    StandardItemModel& items() noexcept
    {
        return m_items;
    }
    ModelProxySort& sortProxy() noexcept
    {
        return m_sort;
    }

private:
    StandardItemModel m_items;
    ModelProxySort m_sort;
};

} // namespace orvo::gui::wx
