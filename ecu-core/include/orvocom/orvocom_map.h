#pragma once
// A map of the definition: scaled values over two axes.

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Map : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    Map* clone() const override { return new Map(*this); }
    Map* asMap() const override { return const_cast<Map*>(this); }
    KivObjectId getObjectType() const override { return MapId; }
};

} // namespace orvocom
