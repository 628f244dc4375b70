#include "orvo/orvo_model.h"

namespace orvo {

namespace {
struct DepthScope
{
    int& depth;
    explicit DepthScope(int& d) : depth(d)
    {
        ++depth;
    }
    ~DepthScope()
    {
        --depth;
    }
};
} // namespace

Model::Model() = default;

Model::Model(const Model& other)
    : RefCountedGuardedObject(), changed(other.changed), rowsInserted(other.rowsInserted),
      rowsRemoved(other.rowsRemoved), columnsInserted(other.columnsInserted),
      columnsRemoved(other.columnsRemoved), aboutToReset(other.aboutToReset), reset(other.reset),
      sourceChanged(other.sourceChanged), m_notifyDepth(other.m_notifyDepth)
{
}

Model::~Model() = default;

const ModelSelection& Model::emptySelection()
{
    static const ModelSelection empty;
    return empty;
}

String Model::text(const ModelIndex& index, int role) const
{
    if (Model* s = sourceModel())
        return s->text(mapToSource(index), role);
    return String();
}

Variant Model::data(const ModelIndex& index, int role) const
{
    if (Model* s = sourceModel())
        return s->data(mapToSource(index), role);
    return Variant();
}

bool Model::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* s = sourceModel())
        return s->setData(mapToSource(index), value, role);
    return false;
}

Variant Model::headerData(const ModelIndex& index, int role) const
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), s);
        return s->headerData(mapped, role);
    }
    if (role == RoleDisplay)
        return Variant(columnName(index.column(), ModelIndex::invalid()));
    return Variant();
}

bool Model::setHeaderData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), s);
        return s->setData(mapped, value, role);
    }
    return false;
}

Variant Model::rowHeaderData(const ModelIndex& index, int role) const
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setColumn(index.column());
        return s->rowHeaderData(mapped, role);
    }
    if (role == RoleDisplay)
        return Variant(rowHeaderText(index.row(), ModelIndex::invalid()));
    return Variant();
}

bool Model::setRowHeaderData(const ModelIndex& index, const Variant& value, int role)
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setColumn(index.column());
        return s->setData(mapped, value, role);
    }
    return false;
}

bool Model::itemChanged(const ModelIndex& index, std::intptr_t a, std::intptr_t b)
{
    if (Model* s = sourceModel())
        return s->itemChanged(mapToSource(index), a, b);
    return false;
}

void Model::setText(const ModelIndex& index, int role, const String& text)
{
    if (Model* s = sourceModel())
        s->setText(mapToSource(index), role, text);
}

ModelIndex Model::find(const String& text, int role, bool exact) const
{
    if (Model* s = sourceModel())
        return s->find(text, role, exact);
    const int rows = rowCount(ModelIndex::invalid());
    for (int row = 0; row < rows; ++row) {
        ModelIndex index = createIndex(row, 0, ModelIndex::invalid());
        const String t = this->text(index, role);
        if (exact ? (t.length() == text.length() && t == text) : t.CmpNoCase(text) == 0)
            return index;
    }
    return ModelIndex();
}

int Model::rowCount(const ModelIndex& parent) const
{
    if (Model* s = sourceModel())
        return s->rowCount(mapToSource(parent));
    return 0;
}

String Model::rowHeaderText(int row, const ModelIndex& parent) const
{
    if (Model* s = sourceModel())
        return s->rowHeaderText(row, mapToSource(parent));
    return String();
}

int Model::columnCount(const ModelIndex& parent) const
{
    if (Model* s = sourceModel())
        return s->columnCount(mapToSource(parent));
    return 1;
}

String Model::columnName(int column, const ModelIndex& parent) const
{
    if (Model* s = sourceModel())
        return s->columnName(column, mapToSource(parent));
    return String();
}

std::uint32_t Model::flags(const ModelIndex& index) const
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        return mapped == ModelIndex::invalid() ? 0 : s->flags(mapped);
    }
    return 7;
}

Variant Model::editValue(const ModelIndex& index, int role) const
{
    if (Model* s = sourceModel())
        return s->editValue(mapToSource(index), role);
    return Variant();
}

bool Model::cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const
{
    if (Model* s = sourceModel())
        return s->cellColour(mapToSource(index), role, colour);
    return false;
}

bool Model::hasChildren(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->hasChildren(mapToSource(index));
    return false;
}

bool Model::isExpandable(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->isExpandable(mapToSource(index));
    return hasChildren(index);
}

int Model::columnSpan(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->columnSpan(mapToSource(index));
    return 1;
}

int Model::rowSpan(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->rowSpan(mapToSource(index));
    return 1;
}

ModelIndex Model::createIndex(int row, int column, const ModelIndex&) const
{
    return ModelIndex(row, column);
}

ModelIndex Model::parent(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->parent(mapToSource(index));
    return ModelIndex();
}

void Model::emitChanged(const ModelSelection& selection)
{
    if (m_notifyDepth > MaxNotifyDepth)
        return;
    DepthScope scope(m_notifyDepth);
    changed.emit(selection, this);
}

void Model::notifyChanged()
{
    emitChanged(emptySelection());
}

void Model::notifyChanged(const ModelSelection& selection)
{
    emitChanged(selection);
}

bool Model::insertRow(int, const ModelIndex&)
{
    return false;
}

bool Model::removeRow(int, const ModelIndex&)
{
    return false;
}

bool Model::isExpanded(const ModelIndex& index) const
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        if (mapped != ModelIndex::invalid())
            return s->isExpanded(mapped);
    }
    return index == ModelIndex::invalid();
}

void Model::setExpanded(const ModelIndex& index, bool expanded)
{
    if (Model* s = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        if (mapped != ModelIndex::invalid())
            s->setExpanded(mapped, expanded);
    }
}

void Model::selectionChanged(const ModelSelection& selection)
{
    if (Model* s = sourceModel())
        s->selectionChanged(mapSelectionToSource(selection));
}

void Model::applySelection(const ModelSelection& selection)
{
    if (Model* s = sourceModel())
        s->applySelection(mapSelectionToSource(selection));
}

bool Model::removeRows(const ModelSelection& selection)
{
    if (Model* s = sourceModel()) {
        ModelSelection mapped = mapSelectionToSource(selection);
        return !mapped.empty() && s->removeRows(mapped);
    }
    return false;
}

bool Model::moveRows(const ModelSelection& selection, int offset)
{
    if (Model* s = sourceModel()) {
        ModelSelection mapped = mapSelectionToSource(selection);
        return !mapped.empty() && s->moveRows(mapped, offset);
    }
    return false;
}

bool Model::dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection, ModelSelection* result)
{
    Model* s = sourceModel();
    if (!s)
        return false;
    ModelSelection mapped = mapSelectionToSource(selection);
    ModelIndex mappedTarget = mapToSource(target);
    if (mapped.empty() || mappedTarget == ModelIndex::invalid())
        return false;
    ModelSelection sourceResult;
    if (!s->dropSelection(mode, mappedTarget, mapped, result ? &sourceResult : nullptr))
        return false;
    if (result)
        *result = mapSelectionFromSource(sourceResult);
    return true;
}

int Model::compare(const ModelIndex& a, const ModelIndex& b) const
{
    if (Model* s = sourceModel())
        return s->compare(mapToSource(a), mapToSource(b));
    const Variant va = data(a, RoleSortValue);
    if (!va.isEmpty() && va.type() != Variant::Type::Null)
        return va.compare(data(b, RoleSortValue));
    return text(a, RoleDisplay).CmpNoCase(text(b, RoleDisplay));
}

bool Model::isValid(const ModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0)
        return false;
    const ModelIndex p = parent(index);
    return index.row() < rowCount(p) && index.column() < columnCount(p);
}

bool Model::isRowMarked(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->isRowMarked(mapToSource(index));
    return false;
}

bool Model::isRowExpanded(const ModelIndex& index) const
{
    if (Model* s = sourceModel())
        return s->isRowExpanded(mapToSource(index));
    return false;
}

Model* Model::rootModel()
{
    if (Model* s = sourceModel())
        return s->rootModel();
    return this;
}

Model* Model::sourceModel() const
{
    return nullptr;
}

ModelIndex Model::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapToRoot(const ModelIndex& index) const
{
    Model* s = sourceModel();
    if (!s)
        return index;
    ModelIndex mapped = mapToSource(index);
    if (mapped == ModelIndex::invalid())
        return mapped;
    return s->mapToRoot(mapped);
}

ModelIndex Model::mapFromRoot(const ModelIndex& index) const
{
    Model* s = sourceModel();
    if (!s)
        return index;
    return mapFromSource(s->mapFromRoot(index));
}

namespace {
// Each mapped index that is not the invalid index is selected; with mapCorners the corners are
// then the mapped corners of the given selection, else those of the last index selected.
template <class F>
ModelSelection mapEach(const ModelSelection& selection, F map, bool mapCorners)
{
    ModelSelection out;
    for (const auto& i : selection) {
        ModelIndex m = map(i);
        if (m != ModelIndex::invalid())
            out.select(m);
    }
    if (mapCorners)
        out.setRange(map(selection.firstCorner()), map(selection.secondCorner()));
    return out;
}
} // namespace

ModelSelection Model::mapSelectionFromRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapFromRoot(i); }, false);
}

ModelSelection Model::mapSelectionToRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapToRoot(i); }, false);
}

ModelSelection Model::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapFromSource(i); }, true);
}

ModelSelection Model::mapSelectionToSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(selection, [this](const ModelIndex& i) { return mapToSource(i); }, true);
}

ModelIndex Model::mapIndexToModel(const ModelIndex& index, const Model* target) const
{
    if (target == this)
        return index;
    Model* s = sourceModel();
    if (!s)
        return ModelIndex();
    ModelIndex mapped = mapToSource(index);
    if (s == target)
        return mapped;
    return s->mapIndexToModel(mapped, target);
}

ModelIndex Model::mapIndexFromModel(const Model* model, const ModelIndex& index) const
{
    if (model == this)
        return index;
    Model* s = sourceModel();
    if (!s)
        return ModelIndex();
    if (model == s)
        return mapFromSource(index);
    ModelIndex fromSource = s->mapIndexFromModel(model, index);
    if (fromSource == ModelIndex::invalid())
        return ModelIndex();
    return mapFromSource(fromSource);
}

ModelSelection Model::mapSelectionToModel(const ModelSelection& selection, const Model* target) const
{
    if (target == this)
        return selection;
    Model* s = sourceModel();
    if (!s)
        return ModelSelection();
    ModelSelection mapped = mapSelectionToSource(selection);
    if (s == target)
        return mapped;
    return s->mapSelectionToModel(mapped, target);
}

ModelSelection Model::mapSelectionFromModel(const Model* model, const ModelSelection& selection) const
{
    if (model == this)
        return selection;
    Model* s = sourceModel();
    if (!s)
        return ModelSelection();
    if (model == s)
        return mapSelectionFromSource(selection);
    return mapSelectionFromSource(s->mapSelectionFromModel(model, selection));
}

void Model::emitSourceChanged(Model* newSource)
{
    sourceChanged.emit(this, newSource);
}

void Model::emitRowsInserted(const ModelIndex& parent, int first, int last)
{
    rowsInserted.emit(parent, first, last);
}

void Model::emitRowsRemoved(const ModelIndex& parent, int first, int last)
{
    rowsRemoved.emit(parent, first, last);
}

void Model::emitColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void Model::emitColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

void Model::emitAboutToReset()
{
    aboutToReset.emit();
}

void Model::notifyReset()
{
    reset.emit();
    notifyChanged();
}

bool offsetIndex(const Model& model, ModelIndex& index, int columnDelta, int rowDelta)
{
    std::int64_t row = index.row();
    std::int64_t column = index.column();
    if (row != -1) {
        row += rowDelta;
        if (row < 0)
            return false;
    }
    if (column != -1) {
        column += columnDelta;
        if (column < 0)
            return false;
    }
    const ModelIndex parent = model.parent(index);
    if (column >= model.columnCount(parent) || row >= model.rowCount(parent))
        return false;
    ModelIndex moved = model.createIndex(int(row), int(column), parent);
    if (moved == ModelIndex::invalid())
        return false;
    index = std::move(moved);
    return true;
}

ModelIndex rootIndexOf(const Model& model, int row, int column)
{
    return model.mapToRoot(model.createIndex(row, column, ModelIndex::invalid()));
}

} // namespace orvo
