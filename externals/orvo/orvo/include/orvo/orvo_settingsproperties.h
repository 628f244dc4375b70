#pragma once
// Bindings of one settings key to a component's value, and lists of them that load from and save
// to an ISettings in one call.

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_isettings.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

class SettingsProperty
{
public:
    explicit SettingsProperty(const String& key) : m_key(key) {}
    virtual ~SettingsProperty();
    /// Applies a stored value to the component.
    virtual void set(const Variant& value) = 0;
    /// Reads the component's current value into out and returns it.
    virtual Variant& get(Variant& out) = 0;

    /// An absent key (or an empty stored value) leaves the component unchanged.
    void load(ISettings& settings);
    /// An empty value removes the key.
    void save(ISettings& settings);

    const String& key() const
    {
        return m_key;
    }
    Variant defaultValue;

private:
    String m_key;
};

class SettingsPropertyLambda : public SettingsProperty
{
public:
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant&)>;

    SettingsPropertyLambda(const String& key, Getter getter, Setter setter)
        : SettingsProperty(key)
        , m_getter(std::move(getter))
        , m_setter(std::move(setter))
    {
    }
    /// Empty callables throw std::bad_function_call.
    void set(const Variant& value) override;
    Variant& get(Variant& out) override;

private:
    Getter m_getter;
    Setter m_setter;
};

/// Forwards to another store (not owned).
class SettingsPropertyAccess : public SettingsProperty
{
public:
    SettingsPropertyAccess(const String& key, ISettings* target) : SettingsProperty(key), m_target(target) {}
    void set(const Variant& value) override;
    Variant& get(Variant& out) override;

private:
    ISettings* m_target;
};

class SettingsProperties
{
public:
    SettingsProperties() = default;
    SettingsProperties(SettingsProperties&&) noexcept = default;
    SettingsProperties& operator=(SettingsProperties&&) noexcept = default;

    void add(std::shared_ptr<SettingsProperty> property);
    void addProperty(const String& key, SettingsPropertyLambda::Getter getter, SettingsPropertyLambda::Setter setter);
    /// In list order; an exception of one property stops the loop.
    void load(ISettings& settings) const;
    void save(ISettings& settings) const;
    std::size_t size() const
    {
        return m_properties.size();
    }

private:
    std::vector<std::shared_ptr<SettingsProperty>> m_properties;
};

} // namespace orvo
