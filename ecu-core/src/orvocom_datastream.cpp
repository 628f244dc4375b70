#include "orvocom/orvocom_datastream.h"

namespace orvocom {

int DataStream::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<DataStream>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

} // namespace orvocom
