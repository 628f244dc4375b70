#pragma once
// Draws the cells of a grid that shows a container model (through any chain of proxies) from the
// model's column descriptors: a column's own drawing first, else its icon before the text in
// columns that show icons. It watches the model without keeping it alive; once the model is
// gone the basic drawing remains.

#include "orvo/orvo_gui_propertygridcellrenderer.h"
#include "orvo/orvo_guardedobject.h"

class wxBitmap;

namespace orvo {

class RandomAccessModelCore;

class ModelTraitsRenderer : public gui::wx::BasicGridCellRenderer
{
public:
    /// The grid reaches the renderer as a PropertyGridCellRenderer::Grid; a grid without that
    /// interface gets the default drawing.
    using Grid = PropertyGridCellRenderer::Grid;
    static constexpr int kIconSpacing = 4;

    explicit ModelTraitsRenderer(RandomAccessModelCore& model);
    ~ModelTraitsRenderer() override;

    void draw(gui::wx::GridCellRenderInfo& info) override;
    int preferredWidth(gui::wx::GridCellRenderInfo& info) override;

    /// The text's width plus the larger of the spacing and the cell's icon width.
    int cellWidth(gui::wx::GridCellRenderInfo& info);

    const RandomAccessModelCore* model() const;

private:
    /// The cell as an index of the watched model; false when the grid maps it to no item of it.
    bool modelIndex(const gui::wx::GridCellRenderInfo& info, ModelIndex& index) const;
    /// The icon of a cell in a column that shows icons.
    bool cellBitmap(const gui::wx::GridCellRenderInfo& info, const ModelIndex& index, wxBitmap& bitmap) const;

    GuardedPtr<RandomAccessModelCore> m_model;
};

} // namespace orvo
