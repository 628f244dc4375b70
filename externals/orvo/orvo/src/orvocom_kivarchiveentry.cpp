#include "orvo/orvocom_kivarchiveentry.h"

namespace orvocom {

const bool* KivArchiveEntry::flag(std::string_view name) const
{
    const orvo::JsonValue* v = flags.find(name);
    return v ? v->boolPointer() : nullptr;
}

} // namespace orvocom
