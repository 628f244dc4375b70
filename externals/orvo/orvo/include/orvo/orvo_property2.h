#pragma once
// The concrete typed property: reads and writes its value through an accessor into the object
// that owns the value. An owner that is a GuardedObject is watched: once it is gone the property
// is expired.

#include <functional>
#include <type_traits>

#include "orvo/orvo_propertybase2.h"

namespace orvo {

namespace detail {
/// Watches an owner that can be watched; any other owner counts as alive.
class PropertyOwnerGuard
{
public:
    PropertyOwnerGuard() = default;
    template <class O>
    explicit PropertyOwnerGuard(O* owner)
    {
        if constexpr (std::is_base_of_v<GuardedObject, O>) {
            if (owner != nullptr)
                m_guard = GuardRef(static_cast<const GuardedObject*>(owner)->guard());
            m_watched = owner != nullptr;
        }
    }
    bool isGone() const
    {
        return m_watched && !m_guard.isAlive();
    }

private:
    GuardRef m_guard;
    bool m_watched = false;
};
} // namespace detail

/// A field of the owner (with an optional change callback), or a getter and a setter.
template <class T>
class PropertyAccessor
{
public:
    using Value = T;
    static constexpr bool readOnly = false;

    PropertyAccessor(std::function<T()> getter, std::function<void(const T&)> setter)
        : m_get(std::move(getter)), m_set(std::move(setter))
    {
    }
    template <class O>
    PropertyAccessor(O* owner, T O::*field, std::function<void()> onChange = {})
        : m_owner(owner),
          m_get([owner, field] { return owner->*field; }),
          m_set([owner, field, onChange](const T& v) {
              owner->*field = v;
              if (onChange)
                  onChange();
          })
    {
    }

    T get() const
    {
        return m_get();
    }
    void set(const T& v) const
    {
        m_set(v);
    }
    bool isGone() const
    {
        return m_owner.isGone();
    }

private:
    detail::PropertyOwnerGuard m_owner;
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
};

/// A getter and a setter member function of the owner; the setter's result is ignored.
template <class O, class T>
class PropertyAccessorMfn
{
public:
    using Value = T;
    static constexpr bool readOnly = false;

    template <class G, class S>
    PropertyAccessorMfn(O* owner, G getter, S setter)
        : m_guard(owner), m_owner(owner), m_get(getter), m_set([setter](O& o, const T& v) { (o.*setter)(v); })
    {
    }

    T get() const
    {
        return m_get(*m_owner);
    }
    void set(const T& v) const
    {
        m_set(*m_owner, v);
    }
    bool isGone() const
    {
        return m_owner == nullptr || m_guard.isGone();
    }

private:
    detail::PropertyOwnerGuard m_guard;
    O* m_owner;
    std::function<T(O&)> m_get;
    std::function<void(O&, const T&)> m_set;
};

template <class T>
class PropertyAccessorReadOnly
{
public:
    using Value = T;
    static constexpr bool readOnly = true;

    explicit PropertyAccessorReadOnly(std::function<T()> getter) : m_get(std::move(getter)) {}
    template <class O>
    PropertyAccessorReadOnly(O* owner, T O::*field) : m_owner(owner), m_get([owner, field] { return owner->*field; })
    {
    }

    T get() const
    {
        return m_get();
    }
    void set(const T&) const {}
    bool isGone() const
    {
        return m_owner.isGone();
    }

private:
    detail::PropertyOwnerGuard m_owner;
    std::function<T()> m_get;
};

template <class O, class T>
class PropertyAccessorMfnReadOnly
{
public:
    using Value = T;
    static constexpr bool readOnly = true;

    template <class G>
    PropertyAccessorMfnReadOnly(O* owner, G getter) : m_guard(owner), m_owner(owner), m_get(getter)
    {
    }

    T get() const
    {
        return m_get(*m_owner);
    }
    void set(const T&) const {}
    bool isGone() const
    {
        return m_owner == nullptr || m_guard.isGone();
    }

private:
    detail::PropertyOwnerGuard m_guard;
    O* m_owner;
    std::function<T(O&)> m_get;
};

template <class Accessor, class Policy>
class Property2 : public PropertyBase2<IntToType<1>, typename Accessor::Value, Policy>
{
public:
    using Base = PropertyBase2<IntToType<1>, typename Accessor::Value, Policy>;
    using Value = typename Base::Value;

    Property2(const Policy& policy, std::shared_ptr<const PropertyDescription> description, Accessor accessor)
        : Base(policy, std::move(description)), m_accessor(std::move(accessor))
    {
    }
    Property2(const Policy& policy, const String& id, const String& name, const String& help, Accessor accessor)
        : Base(policy, id, name, help), m_accessor(std::move(accessor))
    {
    }

    bool isEditable() const override
    {
        return !Accessor::readOnly;
    }
    bool isExpired() const override
    {
        return Base::isExpired() || m_accessor.isGone();
    }
    void write(const Value& v) override
    {
        m_accessor.set(v);
    }
    Value value() const override
    {
        if (isExpired())
            throw ObjectExpiredException();
        return m_accessor.get();
    }

private:
    Accessor m_accessor;
};

} // namespace orvo
