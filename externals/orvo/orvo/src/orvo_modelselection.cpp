#include "orvo/orvo_modelselection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_model.h"

namespace orvo {

ModelSelection::ModelSelection(const ModelIndex& index)
{
    select(index);
}

const ModelIndex& ModelSelection::at(std::size_t position) const noexcept
{
    return position < m_indexes.size() ? m_indexes[position] : ModelIndex::invalid();
}

void ModelSelection::select(const ModelIndex& index)
{
    m_indexes.push_back(index);
    m_current = index;
    m_anchor = index;
}

void ModelSelection::add(const ModelIndex& index)
{
    m_indexes.push_back(index);
}

void ModelSelection::clear()
{
    m_indexes.clear();
    m_current = ModelIndex();
    m_anchor = ModelIndex();
}

std::vector<std::int32_t> ModelSelection::rows() const
{
    std::vector<std::int32_t> r;
    r.reserve(m_indexes.size());
    for (const auto& i : m_indexes)
        r.push_back(i.row());
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

bool ModelSelection::contains(const ModelIndex& index) const
{
    return std::find(m_indexes.begin(), m_indexes.end(), index) != m_indexes.end();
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
    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                                   [&](const ModelIndex& i) { return !selectable(model, i); }),
                    m_indexes.end());
    return m_indexes.size() != before;
}

bool ModelSelection::operator==(const ModelSelection& other) const
{
    return m_indexes == other.m_indexes && m_current == other.m_current && m_anchor == other.m_anchor;
}

namespace {
void writeIndex(std::string& out, const ModelIndex& i)
{
    if (i.column() < 0)
        out += std::to_string(i.row());
    else
        out += "[" + std::to_string(i.row()) + "," + std::to_string(i.column()) + "]";
}

// Event-driven reader of the selection text: indexes are numbers (rows) or [row, column].
struct SelectionReader
{
    enum class Key { None, Range, Indices, Skip };

    const Model* model = nullptr;
    ModelSelection* out = nullptr;
    int depth = 0;
    bool topIsArray = false;
    Key key = Key::None;
    int listDepth = -1;              // depth of the array whose elements are indexes
    std::vector<long long> numbers; // numbers of the index array being read
    bool inIndexArray = false;
    std::vector<ModelIndex> range;

    ModelIndex make(double row, double column) const
    {
        const auto r = std::int32_t(row), c = std::int32_t(column);
        return model ? model->createIndex(r, c, ModelIndex::invalid()) : ModelIndex(r, c);
    }

    void take(const ModelIndex& index)
    {
        if (key == Key::Range)
            range.push_back(index);
        else if (key != Key::Skip)
            out->add(index);
    }

    void finishRange()
    {
        if (range.size() < 2)
            return;
        const ModelIndex& a = range[0];
        const ModelIndex& b = range[1];
        const int r0 = std::min(a.row(), b.row()), r1 = std::max(a.row(), b.row());
        const bool wholeRows = a.column() < 0 || b.column() < 0;
        const int c0 = std::min(a.column(), b.column()), c1 = std::max(a.column(), b.column());
        for (int r = r0; r <= r1; ++r) {
            if (wholeRows)
                out->add(make(r, -1));
            else
                for (int c = c0; c <= c1; ++c)
                    out->add(make(r, c));
        }
        range.clear();
    }

    void on(JsonEvent e, const JsonEventParser& p)
    {
        switch (e) {
        case JsonEvent::BeginArray:
            ++depth;
            if (depth == 1 && !topIsArray && key == Key::None) {
                topIsArray = true;
                listDepth = 1;
            } else if (depth == 2 && !topIsArray && (key == Key::Range || key == Key::Indices)) {
                listDepth = 2;
            } else if (depth == listDepth + 1) {
                inIndexArray = true;
                numbers.clear();
            }
            break;
        case JsonEvent::EndArray:
            if (inIndexArray && depth == listDepth + 1) {
                inIndexArray = false;
                if (!numbers.empty())
                    take(make(double(numbers[0]), numbers.size() > 1 ? double(numbers[1]) : -1.0));
            } else if (depth == listDepth) {
                if (key == Key::Range)
                    finishRange();
                listDepth = topIsArray ? 1 : -1;
            }
            --depth;
            break;
        case JsonEvent::BeginObject:
            ++depth;
            break;
        case JsonEvent::EndObject:
            --depth;
            break;
        case JsonEvent::Key:
            if (depth == 1 && !topIsArray)
                key = p.text() == "range" ? Key::Range : p.text() == "indices" ? Key::Indices : Key::Skip;
            break;
        case JsonEvent::Value:
            if (p.valueKind() != JsonValueKind::Number)
                break;
            if (inIndexArray && depth == listDepth + 1)
                numbers.push_back(std::strtoll(p.text().c_str(), nullptr, 0));
            else if (depth == listDepth)
                take(make(double(std::strtoll(p.text().c_str(), nullptr, 0)), -1));
            break;
        case JsonEvent::None:
            break;
        }
    }

    static void callback(JsonEvent e, JsonEventParser& p)
    {
        static_cast<SelectionReader*>(p.user())->on(e, p);
    }
};
} // namespace

std::string ModelSelection::toJson() const
{
    std::string out = "{\"range\":[";
    writeIndex(out, m_current);
    out += ",";
    writeIndex(out, m_anchor);
    out += "],\"indices\":[";
    for (std::size_t i = 0; i < m_indexes.size(); ++i) {
        if (i)
            out += ",";
        writeIndex(out, m_indexes[i]);
    }
    out += "]}";
    return out;
}

ModelSelection::JsonResult ModelSelection::readJson(const std::string& text, const Model* model)
{
    ModelSelection read;
    SelectionReader reader;
    reader.model = model;
    reader.out = &read;
    JsonEventParser parser(&SelectionReader::callback, &reader);
    const JsonParseResult r = JsonParseText(parser, text.data(), text.size());
    JsonResult result;
    result.result = r.result;
    result.line = r.line;
    result.column = r.column;
    result.ok = r.result == 0 && !parser.failed();
    if (result.ok)
        *this = read;
    return result;
}

} // namespace orvo
