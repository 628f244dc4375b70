#include "orvo/orvocom_kivarchiveentry.h"

namespace orvocom {

const bool* KivArchiveEntry::flag(std::string_view name) const
{
    const orvo::JsonValue* v = flags.find(name);
    if (!v || v->kind() != orvo::JsonValue::Boolean)
        return nullptr;
    m_flagValue = v->boolValue();
    return &m_flagValue;
}

} // namespace orvocom
