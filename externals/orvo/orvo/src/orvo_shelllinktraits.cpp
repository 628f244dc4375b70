#include "orvo/orvo_shelllinktraits.h"

namespace orvo {

ShellLinkTraits::ShellLinkTraits()
{
    auto& name = addColumn("Name");
    name.text = [](const ShellLink& link) { return linkText(link, RoleDisplay); };
    name.textByRole[RoleEdit] = [](const ShellLink& link) { return linkText(link, RoleEdit); };
}

String ShellLinkTraits::linkText(const ShellLink& link, int role)
{
    if (role != RoleDisplay && role != RoleEdit)
        return String();
    const String own = link.description();
    return own.empty() ? link.target().getName() : own;
}

ModelIndex ShellLinkModel::find(const String& text, int role, bool exact) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
    {
        const String t = ShellLinkTraits::linkText(item(row), role);
        if (exact ? t == text : t.IsSameAs(text, false))
            return createIndex(row, 0);
    }
    return ModelIndex::invalid();
}

} // namespace orvo
