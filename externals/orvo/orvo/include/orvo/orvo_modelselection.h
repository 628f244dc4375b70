#pragma once
// The selected cells, rows or columns of one model, plus the two corners of the last range or
// single index selected. A value type: grids keep it, models announce changes with it and
// proxies translate it along their chain.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_string.h"

namespace orvo {

class Archive;
class Model;

class ModelSelection
{
public:
    ModelSelection();
    /// select (index).
    explicit ModelSelection(const ModelIndex& index);
    /// addRange (first, second).
    ModelSelection(const ModelIndex& first, const ModelIndex& second);
    ModelSelection(const ModelSelection& other);
    ModelSelection(ModelSelection&& other) noexcept;
    ModelSelection& operator=(const ModelSelection& other);
    ModelSelection& operator=(ModelSelection&& other) noexcept;
    ~ModelSelection();
    void swap(ModelSelection& other) noexcept;

    std::size_t size() const noexcept
    {
        return m_indexes.size();
    }
    bool empty() const noexcept
    {
        return m_indexes.empty();
    }
    /// The index at the position, or the invalid index outside the range.
    const ModelIndex& at(std::size_t position) const noexcept;
    const ModelIndex& first() const noexcept
    {
        return at(0);
    }
    const ModelIndex& firstCorner() const noexcept
    {
        return m_first;
    }
    const ModelIndex& secondCorner() const noexcept
    {
        return m_second;
    }
    /// Both corners are valid.
    bool hasRange() const noexcept;
    /// Older names of the two corners.
    const ModelIndex& current() const noexcept
    {
        return m_first;
    }
    const ModelIndex& anchor() const noexcept
    {
        return m_second;
    }
    void setCurrent(const ModelIndex& index)
    {
        m_first = index;
    }
    void setAnchor(const ModelIndex& index)
    {
        m_second = index;
    }

    /// Some entry overlaps the index: same or whole row, same or whole column, equal node.
    bool contains(const ModelIndex& index) const;
    bool anyOf(const std::function<bool(const ModelIndex&)>& predicate) const;
    /// The rows (0 or more) of the entries, ascending, without repetitions.
    std::vector<std::int32_t> rows() const;

    /// Appends the index unless it is invalid or overlaps an entry; the corners stay.
    bool add(const ModelIndex& index);
    /// Both corners become the index, then add (index).
    void select(const ModelIndex& index);
    /// Erases the first entry exactly equal to the index.
    bool remove(const ModelIndex& index);
    /// Removes an exact match when some entry overlaps the index; otherwise appends it.
    void toggle(const ModelIndex& index);
    /// Adds the rectangle between the two indexes; the corners become (first, second).
    bool addRange(const ModelIndex& first, const ModelIndex& second);
    /// As addRange, each index built by the model's createIndex under the root.
    bool addRange(const ModelIndex& first, const ModelIndex& second, const Model* model);
    /// Removes by exact match every index of the rectangle; the corners stay.
    bool removeRange(const ModelIndex& first, const ModelIndex& second, const Model* model);
    /// select of every index of the other selection, in its order.
    void merge(const ModelSelection& other);
    void setRange(const ModelIndex& first, const ModelIndex& second);
    void clear();
    void removeIf(const std::function<bool(const ModelIndex&)>& predicate);
    /// Moves every entry inside its parent; when one cannot move, false and nothing changes.
    bool offset(const Model* model, int columnDelta, int rowDelta);
    void toWholeRows();
    /// Entries holding a node throw "ModelIndex::setRow suspicious state".
    void toWholeColumns();

    /// True when some index is no longer selectable in the model (row out of range or flag bit 0 clear).
    bool hasUnselectable(const Model& model) const;
    /// Removes the indexes that are no longer selectable; true when any was removed.
    bool removeUnselectable(const Model& model);

    /// {"range":[path,path],"indices":[path,...]}; a path holds one [row,column] per level.
    std::string toJson(const Model* model = nullptr) const;

    struct TextResult
    {
        bool success = true;
        int line = 0;
        int column = 0;
        String message;
    };
    /// Reads the text form into this selection; on a syntax error, or a range of more than
    /// 65536 entries ("Selection range too large"), nothing changes.
    TextResult fromText(const std::string& text, const Model* model = nullptr);

    struct JsonResult
    {
        bool ok = true;
        int result = 0;
        int line = 1;
        int column = 0;
    };
    /// Replaces this selection by the one of the text; on an error of fromText nothing changes.
    JsonResult readJson(const std::string& text, const Model* model = nullptr);

    /// Count, then row and column of every index, then the two corners, all unnamed.
    void serialize(Archive& archive);

    std::deque<ModelIndex>::const_iterator begin() const
    {
        return m_indexes.begin();
    }
    std::deque<ModelIndex>::const_iterator end() const
    {
        return m_indexes.end();
    }

    /// The indexes position by position; the corners are not compared.
    bool operator==(const ModelSelection& other) const;
    bool operator!=(const ModelSelection& other) const
    {
        return !(*this == other);
    }

private:
    template <class Make>
    bool addRectangle(const ModelIndex& first, const ModelIndex& second, Make make);
    /// Drops the overlap lookup after changes other than add.
    void changed() noexcept;

    struct Lookup;

    std::deque<ModelIndex> m_indexes;
    ModelIndex m_first;
    ModelIndex m_second;
    // Built on demand for large selections, so that adding n indexes is not quadratic.
    mutable std::unique_ptr<Lookup> m_lookup;
};

/// Same or whole row, same or whole column, and equal nodes.
bool indexesOverlap(const ModelIndex& a, const ModelIndex& b) noexcept;

} // namespace orvo
