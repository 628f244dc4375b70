#pragma once
// A table of the definition: scaled values along one axis.

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Table : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    Table* clone() const override { return new Table(*this); }
    Table* asTable() const override { return const_cast<Table*>(this); }
    KivObjectId getObjectType() const override { return TableId; }
};

} // namespace orvocom
