#pragma once
// The name of an item's class as users see it ("Channel", "Map", "Data Stream"); a class
// without one of its own is shown by its class name.

#include <typeinfo>

#include "orvo/orvo_string.h"

namespace orvocom {

class MetaObject;

/// By the object's exact class.
orvo::String typeDisplayName(const MetaObject& object);
orvo::String typeDisplayName(const std::type_info& type);

} // namespace orvocom
