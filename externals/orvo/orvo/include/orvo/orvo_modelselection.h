#pragma once
// The selected indexes of a model, with a current and an anchor index.

#include <deque>
#include <string>
#include <vector>

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_string.h"

namespace orvo {

class Model;

class ModelSelection
{
public:
    ModelSelection() = default;
    /// Holds one index, which becomes current and anchor.
    explicit ModelSelection(const ModelIndex& index);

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
    const ModelIndex& current() const noexcept
    {
        return m_current;
    }
    const ModelIndex& anchor() const noexcept
    {
        return m_anchor;
    }
    void setCurrent(const ModelIndex& index)
    {
        m_current = index;
    }
    void setAnchor(const ModelIndex& index)
    {
        m_anchor = index;
    }

    /// Adds the index and makes it current and anchor.
    void select(const ModelIndex& index);
    /// Adds the index without touching current and anchor.
    void add(const ModelIndex& index);
    void clear();
    /// The rows of the selected indexes, sorted, without duplicates.
    std::vector<std::int32_t> rows() const;
    bool contains(const ModelIndex& index) const;

    /// True when some index is no longer selectable in the model (row out of range or flag bit 0 clear).
    bool hasUnselectable(const Model& model) const;
    /// Removes the indexes that are no longer selectable; true when any was removed.
    bool removeUnselectable(const Model& model);

    /// {"range":[current, anchor], "indices":[...]}, each index a row or [row, column].
    std::string toJson() const;

    struct JsonResult
    {
        bool ok = true;
        int result = 0;
        int line = 1;
        int column = 0;
    };
    /// Reads a selection from its JSON text; on a syntax error this selection is left as it
    /// was and the error position is returned. With a model, indexes come from its createIndex.
    JsonResult readJson(const std::string& text, const Model* model = nullptr);

    std::deque<ModelIndex>::const_iterator begin() const
    {
        return m_indexes.begin();
    }
    std::deque<ModelIndex>::const_iterator end() const
    {
        return m_indexes.end();
    }

    bool operator==(const ModelSelection& other) const;

private:
    std::deque<ModelIndex> m_indexes;
    ModelIndex m_current;
    ModelIndex m_anchor;
};

} // namespace orvo
