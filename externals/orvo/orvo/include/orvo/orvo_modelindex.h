#pragma once
// A position in an item model: row, column and an optional counted node of tree models.

#include <cstdint>

#include "orvo/orvo_rcobject.h"

namespace orvo {

class Model;

/// Per-node data of tree models.
class ModelPrivate : public RCObject
{
public:
    /// Identity by default; nodes that stand for the same item in another form say so here.
    virtual bool equals(const ModelPrivate* other) const;
};

class ModelIndex
{
public:
    /// The invalid index, which also stands for the root.
    ModelIndex() noexcept : m_row(-1), m_column(-1), m_ownsReference(0), m_node(nullptr) {}
    ModelIndex(std::int32_t row, std::int32_t column, ModelPrivate* node = nullptr) noexcept;
    ModelIndex(const ModelIndex& other) noexcept;
    ModelIndex(ModelIndex&& other) noexcept;
    ModelIndex& operator=(const ModelIndex& other) noexcept;
    ModelIndex& operator=(ModelIndex&& other) noexcept;
    ~ModelIndex();

    std::int32_t row() const noexcept
    {
        return m_row;
    }
    /// -1 means no column, which also stands for the whole row.
    std::int32_t column() const noexcept
    {
        return m_column;
    }
    ModelPrivate* node() const noexcept
    {
        return m_node;
    }
    bool ownsReference() const noexcept
    {
        return m_ownsReference != 0;
    }
    /// Row -1: the absent index or the root.
    bool isRoot() const noexcept
    {
        return m_row < 0;
    }

    /// With a model the index is rebuilt through model.createIndex; without one an index
    /// that has a node throws "ModelIndex::setRow suspicious state".
    void setRow(std::int32_t row, const Model* model = nullptr);
    void setColumn(std::int32_t column) noexcept
    {
        m_column = column;
    }

    bool operator==(const ModelIndex& other) const noexcept;
    bool operator!=(const ModelIndex& other) const noexcept
    {
        return !(*this == other);
    }

    static const ModelIndex& invalid() noexcept;

private:
    void release() noexcept;

    std::int32_t m_row;
    std::int32_t m_column : 31;
    std::uint32_t m_ownsReference : 1;
    ModelPrivate* m_node;
};

} // namespace orvo
