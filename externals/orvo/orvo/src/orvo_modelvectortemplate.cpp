#include "orvo/orvo_modelvectortemplate.h"

namespace orvo {

ModelOneColumnCore::~ModelOneColumnCore() = default;

String ModelOneColumnCore::text(const ModelIndex& index, int role) const
{
    if ((role != RoleDisplay && role != RoleEdit) || index.column() != 0 || index.row() < 0 || index.row() >= size())
        return String();
    return rowText(index.row());
}

int ModelOneColumnCore::rowCount(const ModelIndex&) const
{
    return size();
}

int ModelOneColumnCore::columnCount(const ModelIndex&) const
{
    return 1;
}

String ModelOneColumnCore::columnName(int column, const ModelIndex&) const
{
    return column == 0 ? m_header : String();
}

} // namespace orvo
