#pragma once
// A typed handle on one settings key: the key, the value it has while nothing is stored, and the
// store (which may be null: then reads give the default and writes do nothing).

#include <cstdint>
#include <string>

#include "orvo/orvo_isettings.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

template <class T>
struct SettingsValue
{
    std::string key;
    T defaultValue{};
    orvo::ISettings* store = nullptr;

    double getDouble() const
    {
        const orvo::Variant v = stored();
        if ((v.type() == orvo::Variant::Type::Null))
            return double(defaultValue);
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : double(defaultValue);
    }
    void setDouble(double value) const
    {
        if (store)
            store->setValueForKey(orvo::String(key), orvo::Variant(value));
    }
    /// The value read as an unsigned 32-bit integer, in decimal.
    orvo::String getUIntText() const
    {
        const orvo::Variant v = stored();
        std::uint32_t value = std::uint32_t(defaultValue);
        if (!(v.type() == orvo::Variant::Type::Null)) {
            bool ok = false;
            const std::uint32_t u = v.toUInt(&ok);
            if (ok)
                value = u;
        }
        return orvo::String(std::to_string(value));
    }

private:
    /// Null when there is no store or the key is absent.
    orvo::Variant stored() const
    {
        return store ? store->valueForKey(orvo::String(key), orvo::Variant::null()) : orvo::Variant::null();
    }
};

template <class T>
SettingsValue<T> makeSettingsValue(std::string key, T defaultValue, orvo::ISettings* store)
{
    return SettingsValue<T>{std::move(key), defaultValue, store};
}
