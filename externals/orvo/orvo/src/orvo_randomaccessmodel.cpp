#include "orvo/orvo_randomaccessmodel.h"

#include <numeric>

namespace orvo {

RandomAccessModelCore::~RandomAccessModelCore() = default;

void RandomAccessModelCore::emitInserted(int row)
{
    emitRowsInserted(ModelIndex::invalid(), row, row);
    notifyChanged();
}

std::vector<int> RandomAccessModelCore::sortOrder(const std::vector<String>& keys, bool descending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[std::size_t(a)].Cmp(keys[std::size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

ModelTraitsEditorRequest RandomAccessModelCore::editorRequest(wxWindow* parent, const ModelIndex& index,
                                                              const gui::wx::ModelEditorStyle& style,
                                                              ModelEditorHost* host, int editorStyle)
{
    ModelTraitsEditorRequest request;
    request.model = this;
    request.parent = parent;
    request.index = index;
    request.style = style;
    request.host = host;
    request.isNewRow = index.row() == itemCount();
    request.editorStyle = editorStyle;
    return request;
}

void RandomAccessModelCore::clear()
{
    const int n = itemCount();
    clearItems();
    if (n > 0)
        emitRowsRemoved(ModelIndex::invalid(), 0, n - 1);
    notifyChanged();
}

void RandomAccessModelCore::eraseRow(int row)
{
    if (!isItemRow(row))
        return;
    eraseItem(row);
    emitRowsRemoved(ModelIndex::invalid(), row, row);
}

int RandomAccessModelCore::moveRowsTo(const ModelSelection& selection, int target)
{
    std::vector<std::int32_t> rows = selection.rows();
    const int n = itemCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    if (rows.empty())
        return -1;
    if (target < 0 || target > n)
        target = n;
    int fromBelow = 0;
    int result = -1;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        int c = *it;
        const bool above = c < target;
        if (c >= target)
            c += fromBelow; // earlier moves put fromBelow items in front of it
        else if (above)
            --target;
        moveItem(c, target);
        if (result < 0)
            result = target;
        else if (above)
            --result;
        if (!above)
            ++fromBelow;
    }
    notifyChanged();
    return result;
}

bool RandomAccessModelCore::setData(const ModelIndex& index, const Variant& value, int role)
{
    const int row = index.row();
    if (isItemRow(row)) {
        GuardedPtr<Model> alive(this);
        if (!setCell(index, value, role))
            return false;
        if (alive)
            notifyChanged(ModelSelection(index));
        return true;
    }
    if (row >= 0 && row == itemCount() && hasPendingItem()) {
        GuardedPtr<Model> alive(this);
        commitPendingItem();
        if (!alive)
            return false;
        return setData(index, value, role);
    }
    return false;
}

void RandomAccessModelCore::setText(const ModelIndex& index, int role, const String& text)
{
    setData(index, Variant(text), role);
}

bool RandomAccessModelCore::itemChanged(const ModelIndex& index, std::intptr_t, std::intptr_t)
{
    if (!isItemRow(index.row()))
        return false;
    notifyChanged();
    return true;
}

int RandomAccessModelCore::rowCount(const ModelIndex&) const
{
    return itemCount();
}

String RandomAccessModelCore::rowHeaderText(int, const ModelIndex&) const
{
    return String();
}

int RandomAccessModelCore::columnSpan(const ModelIndex&) const
{
    return 1;
}

int RandomAccessModelCore::rowSpan(const ModelIndex&) const
{
    return 1;
}

ModelIndex RandomAccessModelCore::parent(const ModelIndex&) const
{
    return ModelIndex();
}

bool RandomAccessModelCore::insertRow(int, const ModelIndex&)
{
    return false;
}

bool RandomAccessModelCore::removeRow(int row, const ModelIndex&)
{
    if (!isItemRow(row))
        return false;
    eraseRow(row);
    notifyChanged();
    return true;
}

void RandomAccessModelCore::selectionChanged(const ModelSelection&)
{
}

bool RandomAccessModelCore::removeRows(const ModelSelection& selection)
{
    if (selection.empty())
        return true;
    if (selection.size() == 1)
        return removeRow(selection.first().row());
    const std::vector<std::int32_t> rows = selection.rows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (isItemRow(*it))
            eraseRow(*it);
    notifyChanged();
    return true;
}

bool RandomAccessModelCore::moveRows(const ModelSelection& selection, int offset)
{
    std::vector<std::int32_t> rows = selection.rows();
    const int n = itemCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
    if (rows.empty())
        return false;
    if (offset < 0) {
        if (rows.front() == 0)
            return false;
        for (int r : rows)
            swapItems(r, r - 1);
    } else {
        if (rows.back() == n - 1)
            return false;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            swapItems(*it, *it + 1);
    }
    notifyChanged();
    return true;
}

bool RandomAccessModelCore::isValid(const ModelIndex& index) const
{
    return isItemRow(index.row());
}

bool RandomAccessModelCore::editsRootModel() const
{
    return false;
}

bool RandomAccessModelCore::drawCell(const FieldTraitsDrawParams&) const
{
    return false;
}

bool RandomAccessModelCore::columnHasIcon(int) const
{
    return false;
}

Variant RandomAccessModelCore::cellIcon(const ModelIndex&, bool) const
{
    return Variant();
}

} // namespace orvo
