#pragma once
// The editors of the typed properties' own policies are GUI controls, which the non-GUI library
// cannot make: the GUI library installs one maker per policy kind at start-up, and a typed
// property hands itself to the maker seen through its value type only (a PolicyEditorAccess,
// which the editor then owns). Without installed makers no editor is made.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertypolicy.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo {

/// Once the property is gone or expired, reads answer the empty value and writes do nothing.
template <class V>
class PolicyEditorAccess : public GuardedObject
{
public:
    using Value = V;

    virtual Value value() const = 0;
    virtual void setValue(const Value& value) = 0;
    virtual String valueText() const = 0;
    virtual void setValueText(const String& text) = 0;
    virtual bool isMulti() const = 0;
    virtual bool isUniform() const = 0;
    virtual bool isExpired() const = 0;

    /// Follows the property's valueChanged.
    Signal<Value> valueChanged;
};

/// An enumeration is seen through the integers of its enumerators.
class EnumEditorAccess : public PolicyEditorAccess<int>
{
public:
    using Entries = std::vector<std::pair<String, int>>;
    /// The table's names and values, ordered by name without regard to case.
    virtual Entries enumEntries() const = 0;
};

/// A real property whose policy gives a range is edited with a knob over it.
struct RealKnobSpan
{
    double minimum = 0.0;
    double range = 0.0;
    /// Negative: no rounding.
    int decimals = -1;
};

struct PolicyEditorMakers
{
    template <class A>
    using Maker = wxWindow* (*)(std::unique_ptr<A> access, const PropertyEditorOptions& options, long style);

    Maker<EnumEditorAccess> enumEditor = nullptr;
    Maker<PolicyEditorAccess<bool>> boolEditor = nullptr;
    Maker<PolicyEditorAccess<double>> realEditor = nullptr;
    wxWindow* (*realKnobEditor)(std::unique_ptr<PolicyEditorAccess<double>> access, const PropertyEditorOptions& options,
                                long style, const RealKnobSpan& span) = nullptr;
    Maker<PolicyEditorAccess<std::uint32_t>> uintEditor = nullptr;
    Maker<PolicyEditorAccess<String>> dirEditor = nullptr;
    Maker<PolicyEditorAccess<bool>> yesNoEditor = nullptr;
};

/// The table must live as long as it is installed; null removes it.
void setPolicyEditorMakers(const PolicyEditorMakers* makers) noexcept;
const PolicyEditorMakers* policyEditorMakers() noexcept;

namespace detail {

template <class P, class Base>
class PolicyEditorAccessOf : public Base
{
public:
    using Value = typename Base::Value;

    explicit PolicyEditorAccessOf(P& property) : m_property(&property)
    {
        property.valueChanged.connect(this, &PolicyEditorAccessOf::forward);
    }

    Value value() const override
    {
        const P* p = live();
        return p ? static_cast<Value>(p->value()) : Value{};
    }
    void setValue(const Value& value) override
    {
        if (P* p = live())
            p->setValue(static_cast<typename P::Value>(value));
    }
    String valueText() const override
    {
        const P* p = live();
        return p ? p->valueText() : String();
    }
    void setValueText(const String& text) override
    {
        if (P* p = live())
            p->setValueText(text);
    }
    bool isMulti() const override
    {
        const P* p = m_property.get();
        return p && p->isMulti();
    }
    bool isUniform() const override
    {
        const P* p = live();
        return !p || p->isUniform();
    }
    bool isExpired() const override
    {
        return live() == nullptr;
    }

private:
    void forward(const typename P::Value& value)
    {
        this->valueChanged.emit(static_cast<Value>(value));
    }
    P* live() const
    {
        P* p = m_property.get();
        return p && !p->isExpired() ? p : nullptr;
    }

    GuardedPtr<P> m_property;
};

template <class P>
class EnumEditorAccessOf final : public PolicyEditorAccessOf<P, EnumEditorAccess>
{
public:
    using PolicyEditorAccessOf<P, EnumEditorAccess>::PolicyEditorAccessOf;

    EnumEditorAccess::Entries enumEntries() const override
    {
        EnumEditorAccess::Entries entries;
        for (const auto& [name, value] : EnumNames<typename P::Value>::instance().byName())
            entries.emplace_back(name, static_cast<int>(value));
        return entries;
    }
};

template <class P, class Policy, class Value>
concept PolicyWithValue = std::is_base_of_v<Policy, typename P::PolicyType> && std::is_same_v<typename P::Value, Value>;

template <class P>
using AccessPtr = std::unique_ptr<PolicyEditorAccessOf<P, PolicyEditorAccess<typename P::Value>>>;

template <class P>
AccessPtr<P> makeAccess(P& property)
{
    return std::make_unique<PolicyEditorAccessOf<P, PolicyEditorAccess<typename P::Value>>>(property);
}

} // namespace detail

/// Whether the policy of the typed property P is one of the kinds the makers cover.
template <class P>
inline constexpr bool hasPolicyEditorMaker =
    detail::PolicyWithValue<P, BoolPropertyPolicy, bool> || detail::PolicyWithValue<P, RealPropertyPolicy, double> ||
    detail::PolicyWithValue<P, IntPolicyBase<std::uint32_t>, std::uint32_t> ||
    detail::PolicyWithValue<P, DirPolicy, String> ||
    (std::is_enum_v<typename P::Value> && std::is_base_of_v<EnumPolicy<typename P::Value>, typename P::PolicyType>);

/// The editor of a typed property of a covered policy kind, through the installed maker; null
/// without one.
template <class P>
    requires hasPolicyEditorMaker<P>
wxWindow* makePolicyEditor(P& property, const PropertyEditorOptions& options, long style)
{
    const PolicyEditorMakers* makers = policyEditorMakers();
    if (makers == nullptr)
        return nullptr;
    using Policy = typename P::PolicyType;
    // YesNoPolicy is a BoolPropertyPolicy that is edited as text: asked first.
    if constexpr (std::is_base_of_v<YesNoPolicy, Policy>) {
        return makers->yesNoEditor ? makers->yesNoEditor(detail::makeAccess(property), options, style) : nullptr;
    } else if constexpr (std::is_base_of_v<BoolPropertyPolicy, Policy>) {
        return makers->boolEditor ? makers->boolEditor(detail::makeAccess(property), options, style) : nullptr;
    } else if constexpr (std::is_base_of_v<RealPropertyPolicy, Policy>) {
        const Policy& policy = property.policy();
        if (policy.rangeMaximum > policy.rangeMinimum) {
            const RealKnobSpan span{policy.rangeMinimum, policy.rangeMaximum - policy.rangeMinimum, policy.decimals};
            return makers->realKnobEditor ? makers->realKnobEditor(detail::makeAccess(property), options, style, span)
                                          : nullptr;
        }
        return makers->realEditor ? makers->realEditor(detail::makeAccess(property), options, style) : nullptr;
    } else if constexpr (std::is_base_of_v<IntPolicyBase<std::uint32_t>, Policy>) {
        return makers->uintEditor ? makers->uintEditor(detail::makeAccess(property), options, style) : nullptr;
    } else if constexpr (std::is_base_of_v<DirPolicy, Policy>) {
        return makers->dirEditor ? makers->dirEditor(detail::makeAccess(property), options, style) : nullptr;
    } else {
        return makers->enumEditor ? makers->enumEditor(std::make_unique<detail::EnumEditorAccessOf<P>>(property),
                                                       options, style)
                                  : nullptr;
    }
}

} // namespace orvo
