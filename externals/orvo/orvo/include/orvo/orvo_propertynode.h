#pragma once
// A node of the property model's tree: holds its property by counted reference.

#include <vector>

#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_property.h"

namespace orvo {

class PropertyNode : public ModelPrivate
{
public:
    /// A node without a property is the root.
    explicit PropertyNode(Property* property = nullptr, PropertyNode* parent = nullptr);

    Property* property() const
    {
        return m_property.get();
    }
    PropertyNode* parentNode() const
    {
        return m_parent;
    }
    const std::vector<RCPtr<PropertyNode>>& children() const
    {
        return m_children;
    }
    PropertyNode* child(int row) const;
    /// The position among the parent's children, -1 for the root.
    int row() const;
    PropertyNode* append(Property* property);
    void clearChildren()
    {
        m_children.clear();
    }
    /// The direct children first, then each child's subtree in order.
    PropertyNode* find(const Property* property) const;

private:
    RefCountedGuardedPtr<Property> m_property;
    PropertyNode* m_parent;
    std::vector<RCPtr<PropertyNode>> m_children;
};

} // namespace orvo
