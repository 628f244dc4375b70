#include "orvo/orvo_modelindex.h"

#include <utility>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_model.h"

namespace orvo {

bool ModelPrivate::equals(const ModelPrivate* other) const
{
    return this == other;
}

ModelIndex::ModelIndex(std::int32_t row, std::int32_t column, ModelPrivate* node) noexcept
    : m_row(row), m_column(column), m_ownsReference(node ? 1 : 0), m_node(node)
{
    if (m_node)
        m_node->addRef();
}

ModelIndex::ModelIndex(const ModelIndex& other) noexcept
    : m_row(other.m_row), m_column(other.m_column), m_ownsReference(other.m_ownsReference), m_node(other.m_node)
{
    if (m_ownsReference && m_node)
        m_node->addRef();
}

ModelIndex::ModelIndex(ModelIndex&& other) noexcept
    : m_row(other.m_row), m_column(other.m_column), m_ownsReference(other.m_ownsReference), m_node(other.m_node)
{
    other.m_ownsReference = 0;
    other.m_node = nullptr;
}

ModelIndex& ModelIndex::operator=(const ModelIndex& other) noexcept
{
    if (this != &other) {
        // Take the new reference before dropping ours: the two may share the node.
        if (other.m_ownsReference && other.m_node)
            other.m_node->addRef();
        release();
        m_row = other.m_row;
        m_column = other.m_column;
        m_ownsReference = other.m_ownsReference;
        m_node = other.m_node;
    }
    return *this;
}

ModelIndex& ModelIndex::operator=(ModelIndex&& other) noexcept
{
    if (this != &other) {
        release();
        m_row = other.m_row;
        m_column = other.m_column;
        m_ownsReference = other.m_ownsReference;
        m_node = other.m_node;
        other.m_ownsReference = 0;
        other.m_node = nullptr;
    }
    return *this;
}

ModelIndex::~ModelIndex()
{
    release();
}

void ModelIndex::release() noexcept
{
    if (m_ownsReference && m_node)
        m_node->release();
    m_ownsReference = 0;
    m_node = nullptr;
}

void ModelIndex::setRow(std::int32_t row, const Model* model)
{
    if (row == m_row)
        return;
    if (model) {
        *this = model->createIndex(row, column(), model->parent(*this));
        return;
    }
    if (m_node)
        throw Exception(String("ModelIndex::setRow suspicious state"));
    m_row = row;
}

bool ModelIndex::operator==(const ModelIndex& other) const noexcept
{
    if (m_row != other.m_row || m_column != other.m_column)
        return false;
    if (m_node == other.m_node)
        return true;
    return m_ownsReference && other.m_ownsReference && m_node && other.m_node && m_node->equals(other.m_node);
}

const ModelIndex& ModelIndex::invalid() noexcept
{
    static const ModelIndex index;
    return index;
}

} // namespace orvo
