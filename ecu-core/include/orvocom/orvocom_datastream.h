#pragma once
// The definition's data stream: a scaled memory object the ECU streams; a definition has one at most.

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class DataStream : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    DataStream* clone() const override { return new DataStream(*this); }
    /// Not a kind of the definition's tables.
    KivObjectId getObjectType() const override { return UndefinedId; }
};

} // namespace orvocom
