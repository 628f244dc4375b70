#pragma once
// The keyed settings interface shared by the settings store and everything that keeps options.

#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

class ISettings
{
public:
    virtual ~ISettings();
    /// An empty Variant removes the key; true when the stored value changed.
    virtual bool setValueForKey(const String& key, const Variant& value) = 0;
    virtual Variant valueForKey(const String& key, const Variant& defaultValue) const = 0;
    virtual void clearValueForKey(const String& key) = 0;
};

} // namespace orvo
