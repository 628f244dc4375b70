#include "orvo/orvo_propertynode.h"

namespace orvo {

PropertyNode::PropertyNode(Property* property, PropertyNode* parent) : m_property(property), m_parent(parent) {}

PropertyNode* PropertyNode::child(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_children.size())
        return nullptr;
    return m_children[static_cast<std::size_t>(row)].get();
}

int PropertyNode::row() const
{
    if (m_parent == nullptr)
        return -1;
    const auto& siblings = m_parent->m_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

PropertyNode* PropertyNode::append(Property* property)
{
    m_children.emplace_back(new PropertyNode(property, this));
    return m_children.back().get();
}

PropertyNode* PropertyNode::find(const Property* property) const
{
    for (const auto& c : m_children)
        if (c->property() == property)
            return c.get();
    for (const auto& c : m_children)
        if (PropertyNode* n = c->find(property))
            return n;
    return nullptr;
}

} // namespace orvo
