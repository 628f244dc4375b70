#pragma once
// Draws the cells of a property grid: a value cell is drawn by its property, in bold when the
// property is not at its default; every other cell by the basic drawing.

#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_property.h"

namespace orvo {

class Model;

class PropertyGridCellRenderer : public gui::wx::BasicGridCellRenderer, public PropertyValueRenderer
{
public:
    /// What the renderer needs of the grid it draws (the model grids implement it); a grid
    /// without it gets the basic drawing.
    class Grid
    {
    public:
        virtual ~Grid() = default;
        /// Null when the grid shows no model.
        virtual Model* model() const = 0;
        /// The root-model index of a cell of the grid.
        virtual ModelIndex rootIndexAt(int row, int column) const;
    };

    void draw(gui::wx::GridCellRenderInfo& info) override;
    void drawDefaultValue(gui::wx::GridCellRenderInfo& info) override;
};

} // namespace orvo
