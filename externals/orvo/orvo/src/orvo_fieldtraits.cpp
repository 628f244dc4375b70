#include "orvo/orvo_fieldtraits.h"

#include "orvo/orvo_exception.h"

namespace orvo {

void throwNoDisplayText()
{
    throw InternalException(String("ModelTraits: Unexpected function call getDisplayText"));
}

bool isUnanswered(const Variant& value)
{
    return value.type() == Variant::Type::Empty || value.type() == Variant::Type::Null;
}

} // namespace orvo
