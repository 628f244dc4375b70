#pragma once
// The selection rules of the model grids: what a press, a drag or the selection unit makes of
// a selection. Selection modes: 1 single, 2 toggle, 3 range, 4 extended, 5 extended and
// additive. Units: 0 cells, 1 rows, 2 columns, 3 cells until more than one is selected.

#include "orvo/orvo_modelselection.h"

namespace orvo {
class Model;
}

namespace orvo::gui {

/// Rows drop whole-column entries and widen to whole rows, columns the other way round;
/// entries made equal by widening appear once.
void normalizeSelectionToUnit(ModelSelection& selection, int unit);

struct GridPress
{
    ModelSelection selection;
    ModelIndex anchor;
    ModelIndex current;
};

/// The selection after a press on `pressed` (already adjusted to the unit's whole rows or
/// columns) with the modifiers held.
GridPress selectionAfterPress(const Model* model, int mode, int unit, bool control, bool shift,
                              const ModelSelection& selection, const ModelIndex& pressed, const ModelIndex& anchor,
                              const ModelIndex& current);

/// The selection while dragging to `pointer` from a press at `anchor`; `base` is the
/// selection when the drag began (extended modes).
ModelSelection selectionAfterDrag(const Model* model, int mode, const ModelSelection& selection,
                                  const ModelSelection& base, const ModelIndex& anchor, const ModelIndex& pointer);

} // namespace orvo::gui
