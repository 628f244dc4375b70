#pragma once
// One row of the general-purpose list model: Variants by role, optionally one item per
// column, plus flags and spans.

#include <map>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

class StandardModelItem : public RCObject
{
public:
    enum Role : int {
        RoleText = 5,
        RoleChecked = 9,
        RoleIcon = 10,
        RoleUserData = 18,
    };

    /// The text goes under role 5.
    StandardModelItem(const String& text, int flags);
    explicit StandardModelItem(int flags = 0);
    ~StandardModelItem() override;

    int flags() const noexcept
    {
        return m_flags;
    }
    void setFlags(int flags) noexcept
    {
        m_flags = flags;
    }

    /// Replaces any older value of the role.
    bool setData(int role, const Variant& value);
    /// A shared empty Variant for a role without a value.
    const Variant& data(int role) const;

    /// Without column items: this item's data in column 0, empty elsewhere; with them: the
    /// column item's data, empty outside the column items.
    Variant dataAt(int role, int column) const;
    /// Routed as dataAt; false for a column without an item.
    bool setDataAt(int role, int column, const Variant& value);
    String textAt(int role, int column) const;

    void appendColumnItem(const RCPtr<StandardModelItem>& item);
    const std::vector<RCPtr<StandardModelItem>>& columnItems() const noexcept
    {
        return m_columns;
    }

    /// A Variant holding a bitmap.
    void setIcon(const Variant& bitmap);
    void setChecked(bool checked = true);
    bool isChecked() const;
    void setUserData(const Variant& value);
    const Variant& userData() const;

    int columnSpan() const noexcept
    {
        return m_columnSpan;
    }
    int rowSpan() const noexcept
    {
        return m_rowSpan;
    }
    void setColumnSpan(int span) noexcept
    {
        m_columnSpan = span;
    }
    void setRowSpan(int span) noexcept
    {
        m_rowSpan = span;
    }
    /// Without column items this item's span; otherwise the column item's, 1 for a missing one.
    int columnSpanAt(int column) const;

private:
    const StandardModelItem* columnItem(int column) const;

    int m_flags;
    std::map<int, Variant> m_values;
    std::vector<RCPtr<StandardModelItem>> m_columns;
    int m_columnSpan = 1;
    int m_rowSpan = 1;
};

} // namespace orvo
