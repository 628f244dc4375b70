#include "orvo/orvo_modelselection.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_parsers_errors.h"

namespace orvo {

namespace {
constexpr std::int32_t WholeRow = -1; // the 31-bit column 0x7fffffff
// A range read from a text holds at most this many entries (each costs about 2 us to add): a
// damaged or hostile file must not make a selection of billions of cells.
constexpr std::int64_t kMaxTextRangeEntries = std::int64_t(1) << 16;

bool sameNode(const ModelIndex& a, const ModelIndex& b) noexcept
{
    if (a.node() == b.node())
        return true;
    return a.ownsReference() && b.ownsReference() && a.node() && b.node() && a.node()->equals(b.node());
}
} // namespace

bool indexesOverlap(const ModelIndex& a, const ModelIndex& b) noexcept
{
    const bool rows = a.row() == b.row() || a.row() == -1 || b.row() == -1;
    const bool columns = a.column() == b.column() || a.column() == WholeRow || b.column() == WholeRow;
    return rows && columns && sameNode(a, b);
}

// Counts of the entries without a node by their row and column, so an overlap test is a few
// look-ups; entries with a node are compared one by one.
struct ModelSelection::Lookup
{
    std::unordered_map<std::uint64_t, int> cells;
    std::unordered_map<std::int32_t, int> perRow;
    std::unordered_map<std::int32_t, int> perColumn;
    int wholeRows = 0;
    int wholeColumns = 0;
    int plain = 0;
    int withNode = 0;

    static std::uint64_t key(std::int32_t row, std::int32_t column)
    {
        return (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(column);
    }
    void insert(const ModelIndex& i)
    {
        if (i.node()) {
            ++withNode;
            return;
        }
        ++plain;
        ++cells[key(i.row(), i.column())];
        ++perRow[i.row()];
        ++perColumn[i.column()];
        wholeRows += i.column() == WholeRow;
        wholeColumns += i.row() == -1;
    }
    bool has(const std::unordered_map<std::int32_t, int>& counts, std::int32_t v) const
    {
        auto it = counts.find(v);
        return it != counts.end() && it->second > 0;
    }
    bool overlapsPlain(const ModelIndex& i) const
    {
        const std::int32_t r = i.row(), c = i.column();
        if (r != -1 && c != WholeRow)
            return cells.count(key(r, c)) || cells.count(key(r, WholeRow)) || cells.count(key(-1, c));
        if (r != -1)
            return has(perRow, r) || wholeColumns > 0;
        if (c != WholeRow)
            return has(perColumn, c) || wholeRows > 0;
        return plain > 0;
    }
};

namespace {
constexpr std::size_t LookupThreshold = 24;
} // namespace

ModelSelection::ModelSelection() = default;

ModelSelection::ModelSelection(const ModelIndex& index)
{
    select(index);
}

ModelSelection::ModelSelection(const ModelSelection& other)
    : m_indexes(other.m_indexes), m_first(other.m_first), m_second(other.m_second)
{
}

ModelSelection::ModelSelection(ModelSelection&& other) noexcept
    : m_indexes(std::move(other.m_indexes)), m_first(std::move(other.m_first)),
      m_second(std::move(other.m_second)), m_lookup(std::move(other.m_lookup))
{
    other.m_indexes.clear();
}

ModelSelection& ModelSelection::operator=(const ModelSelection& other)
{
    if (this != &other) {
        m_indexes = other.m_indexes;
        m_first = other.m_first;
        m_second = other.m_second;
        changed();
    }
    return *this;
}

ModelSelection& ModelSelection::operator=(ModelSelection&& other) noexcept
{
    if (this != &other) {
        m_indexes = std::move(other.m_indexes);
        m_first = std::move(other.m_first);
        m_second = std::move(other.m_second);
        m_lookup = std::move(other.m_lookup);
        other.m_indexes.clear();
        other.changed();
    }
    return *this;
}

ModelSelection::~ModelSelection() = default;

void ModelSelection::changed() noexcept
{
    m_lookup.reset();
}

ModelSelection::ModelSelection(const ModelIndex& first, const ModelIndex& second)
{
    addRange(first, second);
}

void ModelSelection::swap(ModelSelection& other) noexcept
{
    m_indexes.swap(other.m_indexes);
    m_lookup.swap(other.m_lookup);
    std::swap(m_first, other.m_first);
    std::swap(m_second, other.m_second);
}

const ModelIndex& ModelSelection::at(std::size_t position) const noexcept
{
    return position < m_indexes.size() ? m_indexes[position] : ModelIndex::invalid();
}

bool ModelSelection::hasRange() const noexcept
{
    return m_first != ModelIndex::invalid() && m_second != ModelIndex::invalid();
}

bool ModelSelection::contains(const ModelIndex& index) const
{
    auto scan = [&](bool nodesOnly) {
        return std::any_of(m_indexes.begin(), m_indexes.end(), [&](const ModelIndex& i) {
            return (!nodesOnly || i.node()) && indexesOverlap(i, index);
        });
    };
    if (m_indexes.size() < LookupThreshold)
        return scan(false);
    if (!m_lookup) {
        m_lookup = std::make_unique<Lookup>();
        for (const auto& i : m_indexes)
            m_lookup->insert(i);
    }
    // An index without a node overlaps only entries without one, and the other way round.
    if (!index.node())
        return m_lookup->overlapsPlain(index);
    return m_lookup->withNode > 0 && scan(true);
}

bool ModelSelection::anyOf(const std::function<bool(const ModelIndex&)>& predicate) const
{
    return std::any_of(m_indexes.begin(), m_indexes.end(), predicate);
}

std::vector<std::int32_t> ModelSelection::rows() const
{
    std::vector<std::int32_t> r;
    r.reserve(m_indexes.size());
    for (const auto& i : m_indexes)
        if (i.row() >= 0)
            r.push_back(i.row());
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

bool ModelSelection::add(const ModelIndex& index)
{
    if (index == ModelIndex::invalid() || contains(index))
        return false;
    m_indexes.push_back(index);
    if (m_lookup)
        m_lookup->insert(index);
    return true;
}

void ModelSelection::select(const ModelIndex& index)
{
    m_first = index;
    m_second = index;
    add(index);
}

bool ModelSelection::remove(const ModelIndex& index)
{
    auto it = std::find(m_indexes.begin(), m_indexes.end(), index);
    if (it == m_indexes.end())
        return false;
    m_indexes.erase(it);
    changed();
    return true;
}

void ModelSelection::toggle(const ModelIndex& index)
{
    if (index == ModelIndex::invalid())
        return; // never an entry
    if (contains(index)) {
        remove(index);
        return;
    }
    m_indexes.push_back(index);
    if (m_lookup)
        m_lookup->insert(index);
}

template <class Make>
bool ModelSelection::addRectangle(const ModelIndex& first, const ModelIndex& second, Make make)
{
    const std::int32_t r0 = std::min(first.row(), second.row());
    const std::int32_t r1 = std::max(first.row(), second.row());
    const std::int32_t c0 = std::min(first.column(), second.column());
    const std::int32_t c1 = std::max(first.column(), second.column());
    bool added = false;
    // 64-bit counters: a corner on the largest row or column must not wrap the loop.
    if (r0 >= 0) {
        for (std::int64_t r = r0; r <= r1; ++r) {
            if (c0 == WholeRow)
                added |= add(make(std::int32_t(r), WholeRow));
            else
                for (std::int64_t c = c0; c <= c1; ++c)
                    added |= add(make(std::int32_t(r), std::int32_t(c)));
        }
    } else if (first.column() == WholeRow) {
        added |= add(ModelIndex::invalid());
    } else {
        for (std::int64_t c = first.column(); c <= c1; ++c)
            added |= add(make(-1, std::int32_t(c)));
    }
    m_first = first;
    m_second = second;
    return added;
}

bool ModelSelection::addRange(const ModelIndex& first, const ModelIndex& second)
{
    return addRectangle(first, second, [](std::int32_t r, std::int32_t c) { return ModelIndex(r, c); });
}

bool ModelSelection::addRange(const ModelIndex& first, const ModelIndex& second, const Model* model)
{
    if (!model)
        return addRange(first, second);
    return addRectangle(first, second, [model](std::int32_t r, std::int32_t c) {
        return model->createIndex(r, c, ModelIndex::invalid());
    });
}

bool ModelSelection::removeRange(const ModelIndex& first, const ModelIndex& second, const Model* model)
{
    auto make = [model](std::int32_t r, std::int32_t c) {
        return model ? model->createIndex(r, c, ModelIndex::invalid()) : ModelIndex(r, c);
    };
    const std::int32_t r0 = std::min(first.row(), second.row());
    const std::int32_t r1 = std::max(first.row(), second.row());
    const std::int32_t c0 = std::min(first.column(), second.column());
    const std::int32_t c1 = std::max(first.column(), second.column());
    bool removed = false;
    if (r0 < 0) {
        for (std::int32_t c = c0; c <= c1; ++c)
            removed |= remove(make(-1, c));
    } else {
        for (std::int32_t r = r0; r <= r1; ++r) {
            if (c0 == WholeRow)
                removed |= remove(make(r, WholeRow));
            else
                for (std::int32_t c = c0; c <= c1; ++c)
                    removed |= remove(make(r, c));
        }
    }
    return removed;
}

void ModelSelection::merge(const ModelSelection& other)
{
    if (&other == this) {
        const ModelSelection copy(other);
        merge(copy);
        return;
    }
    for (const auto& i : other)
        select(i);
}

void ModelSelection::setRange(const ModelIndex& first, const ModelIndex& second)
{
    m_first = first;
    m_second = second;
}

void ModelSelection::clear()
{
    m_indexes.clear();
    changed();
    m_first = ModelIndex();
    m_second = ModelIndex();
}

void ModelSelection::removeIf(const std::function<bool(const ModelIndex&)>& predicate)
{
    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(), predicate), m_indexes.end());
    changed();
}

bool ModelSelection::offset(const Model* model, int columnDelta, int rowDelta)
{
    if (!model)
        return false;
    ModelSelection moved;
    for (const auto& i : m_indexes) {
        ModelIndex copy = i;
        if (!offsetIndex(*model, copy, columnDelta, rowDelta))
            return false;
        moved.select(copy);
    }
    offsetIndex(*model, m_first, columnDelta, rowDelta);
    offsetIndex(*model, m_second, columnDelta, rowDelta);
    m_indexes.swap(moved.m_indexes);
    changed();
    return true;
}

void ModelSelection::toWholeRows()
{
    removeIf([](const ModelIndex& i) { return i.row() == -1; });
    changed();
    for (auto& i : m_indexes)
        i.setColumn(WholeRow);
    m_first.setColumn(WholeRow);
    m_second.setColumn(WholeRow);
}

void ModelSelection::toWholeColumns()
{
    removeIf([](const ModelIndex& i) { return i.column() == WholeRow; });
    changed();
    for (auto& i : m_indexes)
        i.setRow(-1);
    m_first.setRow(-1);
    m_second.setRow(-1);
}

namespace {
bool selectable(const Model& model, const ModelIndex& index)
{
    return index.row() < model.rowCount(model.parent(index)) && (model.flags(index) & 1u);
}
} // namespace

bool ModelSelection::hasUnselectable(const Model& model) const
{
    return std::any_of(m_indexes.begin(), m_indexes.end(), [&](const ModelIndex& i) { return !selectable(model, i); });
}

bool ModelSelection::removeUnselectable(const Model& model)
{
    const auto before = m_indexes.size();
    removeIf([&](const ModelIndex& i) { return !selectable(model, i); });
    return m_indexes.size() != before;
}

bool ModelSelection::operator==(const ModelSelection& other) const
{
    return m_indexes == other.m_indexes;
}

namespace {
void writePath(std::string& out, const ModelIndex& index, const Model* model)
{
    std::vector<ModelIndex> levels{index};
    if (model) {
        // A model that loops its parents must not hang the writer.
        for (ModelIndex p = model->parent(index); p != ModelIndex::invalid() && levels.size() < 4096;
             p = model->parent(p))
            levels.push_back(p);
    }
    out += '[';
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (it != levels.rbegin())
            out += ',';
        out += '[' + std::to_string(it->row()) + ',' + std::to_string(it->column()) + ']';
    }
    out += ']';
}

bool isNumber(const JsonValue& v)
{
    return v.kind() == JsonValue::Number;
}

std::int32_t toInt(const JsonValue& v)
{
    switch (v.numberKind()) {
    case JsonValue::Signed:
        return std::int32_t(std::clamp<std::int64_t>(v.intValue(), INT32_MIN, INT32_MAX));
    case JsonValue::Unsigned:
        return std::int32_t(std::min<std::uint64_t>(v.uintValue(), INT32_MAX));
    default:
        return std::int32_t(std::clamp(v.doubleValue(), double(INT32_MIN), double(INT32_MAX)));
    }
}

ModelIndex makeIndex(const Model* model, std::int32_t row, std::int32_t column, const ModelIndex& parent)
{
    return model ? model->createIndex(row, column, parent) : ModelIndex(row, column);
}

// One level: [row] or [row, column]; anything else leaves the index as it was.
void readLevel(const JsonValue& level, const Model* model, ModelIndex& index)
{
    if (level.kind() != JsonValue::Array)
        return;
    const JsonArray& a = level.asArray();
    if (a.empty() || !isNumber(a[0]))
        return;
    const std::int32_t column = a.size() > 1 && isNumber(a[1]) ? toInt(a[1]) : WholeRow;
    index = makeIndex(model, toInt(a[0]), column, index);
}

// The entries addRectangle makes of two corners.
std::int64_t rectangleEntries(const ModelIndex& first, const ModelIndex& second)
{
    const std::int64_t r0 = std::min(first.row(), second.row());
    const std::int64_t r1 = std::max(first.row(), second.row());
    const std::int64_t c0 = std::min(first.column(), second.column());
    const std::int64_t c1 = std::max(first.column(), second.column());
    if (r0 >= 0)
        return (r1 - r0 + 1) * (c0 == WholeRow ? 1 : c1 - c0 + 1);
    if (first.column() == WholeRow)
        return 1;
    return std::max<std::int64_t>(0, c1 - first.column() + 1);
}

ModelIndex readPath(const JsonValue& path, const Model* model)
{
    ModelIndex index;
    if (path.kind() != JsonValue::Array)
        return index;
    const JsonArray& levels = path.asArray();
    if (!levels.empty() && isNumber(levels[0])) {
        readLevel(path, model, index);
        return index;
    }
    for (const auto& level : levels)
        readLevel(level, model, index);
    return index;
}
} // namespace

std::string ModelSelection::toJson(const Model* model) const
{
    std::string out = "{";
    if (hasRange()) {
        out += "\"range\":[";
        writePath(out, m_first, model);
        out += ',';
        writePath(out, m_second, model);
        out += ']';
    }
    if (!m_indexes.empty()) {
        if (out.size() > 1)
            out += ',';
        out += "\"indices\":[";
        for (std::size_t i = 0; i < m_indexes.size(); ++i) {
            if (i)
                out += ',';
            writePath(out, m_indexes[i], model);
        }
        out += ']';
    }
    out += '}';
    return out;
}

ModelSelection::TextResult ModelSelection::fromText(const std::string& text, const Model* model)
{
    TextResult result;
    JsonValue document;
    parsers::ErrorRecord error;
    try {
        error = document.parse(text);
    } catch (const parsers::ErrorException& e) {
        error = e.record();
        if (!error)
            error.code = parsers::SyntaxErrorCode;
    } catch (const std::exception& e) {
        error.code = parsers::SyntaxErrorCode;
        error.message = e.what();
    }
    if (error) {
        result.success = false;
        result.line = int(error.location.line);
        result.column = int(error.location.column);
        result.message = FromUtf8(error.message);
        return result;
    }
    if (document.kind() != JsonValue::Object)
        return result;
    ModelSelection read(*this);
    for (const auto& member : document.asObject()) {
        if (member.key == "range") {
            if (member.value.kind() != JsonValue::Array)
                continue;
            const JsonArray& corners = member.value.asArray();
            const ModelIndex first = corners.size() > 0 ? readPath(corners[0], model) : ModelIndex();
            const ModelIndex second = corners.size() > 1 ? readPath(corners[1], model) : ModelIndex();
            if (rectangleEntries(first, second) > kMaxTextRangeEntries) {
                result.success = false;
                result.message = String("Selection range too large");
                return result;
            }
            read.addRange(first, second, model);
        } else if (member.key == "indices") {
            if (member.value.kind() != JsonValue::Array)
                continue;
            for (const auto& path : member.value.asArray())
                read.select(readPath(path, model));
        }
    }
    swap(read);
    return result;
}

ModelSelection::JsonResult ModelSelection::readJson(const std::string& text, const Model* model)
{
    ModelSelection read;
    const TextResult r = read.fromText(text, model);
    JsonResult result;
    result.ok = r.success;
    result.result = r.success ? 0 : 1;
    result.line = r.line;
    result.column = r.column;
    if (r.success)
        swap(read);
    return result;
}

void ModelSelection::serialize(Archive& archive)
{
    auto index = [&archive](ModelIndex& i) {
        std::int32_t row = i.row(), column = i.column();
        archive.serialize(row);
        archive.serialize(column);
        if (archive.isLoading())
            i = ModelIndex(row, column);
    };
    if (archive.isStoring()) {
        std::uint32_t count = std::uint32_t(m_indexes.size());
        archive.serialize(count);
        for (ModelIndex i : m_indexes)
            index(i);
        ModelIndex first = m_first, second = m_second;
        index(first);
        index(second);
        return;
    }
    // Read aside so a truncated archive leaves this selection as it was.
    ModelSelection read;
    std::uint32_t count = 0;
    archive.serialize(count);
    for (std::uint32_t n = 0; n < count; ++n) {
        ModelIndex i;
        index(i);
        read.add(i);
    }
    index(read.m_first);
    index(read.m_second);
    swap(read);
}

} // namespace orvo
