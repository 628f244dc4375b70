#pragma once
// A category: a named group of items, which items name by index; categories form a tree
// through their parents.

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class Category : public KivItem
{
public:
    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    Category* clone() const override { return new Category(*this); }
    Category* asCategory() const override { return const_cast<Category*>(this); }
    KivObjectId getObjectType() const override { return CategoryId; }
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::UInt32; }
    /// 0 the item's own, 1 the parent.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 2; }
    /// Above 1 throws std::out_of_range.
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;

    /// The category's own text, stored apart from the item's description.
    const orvo::String& description() const { return m_description; }
    void setDescription(const orvo::String& text) { m_description = text; }
    /// The text shown for the category; its name when empty.
    orvo::String caption() const { return m_caption.empty() ? getName() : m_caption; }
    void setCaption(const orvo::String& text) { m_caption = text; }
    std::int32_t parentIndex() const { return m_parent; }
    /// Below -1, or (with a definition) beyond its categories, stores -1.
    void setParent(std::int32_t index);
    /// Null without a definition or a parent.
    Category* getParent() const;

private:
    orvo::String m_description;
    orvo::String m_caption;
    std::int32_t m_parent = -1;
};

} // namespace orvocom
