#include "orvo/orvo_fieldtraits.h"

#include "orvo/orvo_exception.h"

namespace orvo {

String FieldTraitsColumnBase::name() const
{
    return m_nameFunction ? m_nameFunction() : m_name;
}

Variant FieldTraitsColumnBase::headerData(int role) const
{
    switch (role) {
    case 5:
        return Variant(name());
    case 6:
        return Variant(m_description);
    case 12:
        return Variant(std::int32_t(m_width));
    default:
        return Variant();
    }
}

void throwNoDisplayText()
{
    throw InternalException(String("ModelTraits: Unexpected function call getDisplayText"));
}

} // namespace orvo
