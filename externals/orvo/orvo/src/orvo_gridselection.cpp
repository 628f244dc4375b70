#include "orvo/orvo_gridselection.h"

#include "orvo/orvo_model.h"

namespace orvo::gui {

namespace {

void dedupe(ModelSelection& selection)
{
    ModelSelection unique;
    for (const ModelIndex& i : selection)
        unique.add(i);
    unique.setCurrent(selection.current());
    unique.setAnchor(selection.anchor());
    selection = std::move(unique);
}

ModelSelection single(const ModelIndex& index)
{
    ModelSelection s;
    s.select(index);
    return s;
}

ModelSelection range(const Model* model, const ModelIndex& from, const ModelIndex& to)
{
    ModelSelection s;
    s.addRange(from, to, model);
    return s;
}

} // namespace

void normalizeSelectionToUnit(ModelSelection& selection, int unit)
{
    if (unit == 1 || (unit == 3 && selection.size() > 1)) {
        selection.toWholeRows();
        dedupe(selection);
    } else if (unit == 2) {
        // A whole-column entry has no node, so widening never meets a tree node here.
        ModelSelection columns;
        for (const ModelIndex& i : selection)
            if (i.column() != -1)
                columns.add(ModelIndex(-1, i.column()));
        selection = std::move(columns);
    }
}

GridPress selectionAfterPress(const Model* model, int mode, int unit, bool control, bool shift,
                              const ModelSelection& selection, const ModelIndex& pressed, const ModelIndex& anchor,
                              const ModelIndex& current)
{
    GridPress r{selection, anchor, current};
    ModelIndex s = pressed;
    const bool validAnchor = anchor.row() >= 0 || anchor.column() >= 0;
    if (unit == 3 && control && (mode == 4 || mode == 5) && !selection.empty() && selection.first().column() == -1)
        s.setColumn(-1);
    switch (mode) {
    case 2:
        r.selection.toggle(s);
        r.current = s;
        break;
    case 3:
        if (shift && validAnchor) {
            r.selection = range(model, anchor, s);
            r.current = s;
        } else {
            r.selection = single(s);
            r.anchor = r.current = s;
        }
        break;
    case 4:
        if (shift && validAnchor) {
            r.selection = range(model, anchor, s);
            r.current = s;
        } else if (control) {
            r.selection.toggle(s);
            r.anchor = r.current = s;
        } else {
            r.selection = single(s);
            r.anchor = r.current = s;
        }
        break;
    case 5:
        if (shift && validAnchor) {
            r.selection.addRange(anchor, s, model);
            r.current = s;
        } else {
            r.selection.toggle(s);
            r.anchor = r.current = s;
        }
        break;
    default:
        r.selection = single(s);
        r.current = s;
        break;
    }
    return r;
}

ModelSelection selectionAfterDrag(const Model* model, int mode, const ModelSelection& selection,
                                  const ModelSelection& base, const ModelIndex& anchor, const ModelIndex& pointer)
{
    if (mode == 1)
        return single(pointer);
    if (mode == 4 || mode == 5) {
        ModelSelection result = base;
        if (!selection.contains(anchor))
            result.removeRange(pointer, anchor, model);
        else
            result.addRange(anchor, pointer, model);
        return result;
    }
    return range(model, anchor, pointer);
}

} // namespace orvo::gui
