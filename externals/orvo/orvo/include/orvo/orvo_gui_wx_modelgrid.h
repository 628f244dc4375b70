#pragma once
// The two ready-to-use model grids: ModelGrid keeps the default axes (variable columns that the
// caller may make resizable, fixed rows); ModelGridAuto shares its width among its columns by
// weight, follows the font with its row height and shortens texts that do not fit.

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"

namespace orvo::gui::wx {

class ModelGrid : public AbstractModelGrid
{
public:
    explicit ModelGrid(wxWindow* parent, long style = wxBORDER_THEME);
    /// The grid owns the column axis.
    ModelGrid(wxWindow* parent, gui::GridAxis* columnAxis, long style);
    ~ModelGrid() override;
};

class ModelGridAuto : public AbstractModelGrid
{
public:
    explicit ModelGridAuto(wxWindow* parent, long style = wxBORDER_THEME);
    ~ModelGridAuto() override;
};

} // namespace orvo::gui::wx
