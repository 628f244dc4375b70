#pragma once
// Typed properties: a value of type T shown, parsed and compared by a policy, and the multiple
// property that edits the same property of several objects at once. The value itself lives
// elsewhere (see Property2): the typed property only reads and writes it.

#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_policyeditormakers.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertypolicy.h"
#include "orvo/orvo_signal.h"

namespace orvo {

template <int N>
struct IntToType
{
    static constexpr int value = N;
};

struct PropertyDescription
{
    enum Option : std::uint8_t {
        NoMultiple = 0x01,
    };

    PropertyDescription(const String& id_, const String& name_, const String& description_ = String(),
                        std::uint8_t options_ = 0)
        : id(id_), name(name_), description(description_), options(options_)
    {
    }

    String id;
    String name;
    String description;
    std::uint8_t options;
};

namespace detail {
/// A failed write reaches the log; the editors then show the unchanged value again.
void reportPropertyWriteFailure(const Property& property, const std::exception& e);
} // namespace detail

template <class P>
class MultiProperty;

template <class Tag, class T, class Policy>
class PropertyBase2 : public Property, public Policy
{
public:
    using Value = std::remove_cvref_t<T>;
    using PolicyType = Policy;

    PropertyBase2(const Policy& policy, std::shared_ptr<const PropertyDescription> description)
        : Policy(policy), m_description(std::move(description))
    {
    }
    PropertyBase2(const Policy& policy, const String& id, const String& name, const String& help = String())
        : PropertyBase2(policy, std::make_shared<const PropertyDescription>(id, name, help))
    {
    }

    const Policy& policy() const
    {
        return *this;
    }
    const std::shared_ptr<const PropertyDescription>& descriptionRecord() const
    {
        return m_description;
    }

    String id() const override
    {
        return m_description->id;
    }
    String name() const override
    {
        return m_description->name;
    }
    String description() const override
    {
        return m_description->description;
    }
    /// Empty once expired.
    String valueText() const override
    {
        return isExpired() ? String() : policy().toText(value());
    }
    void setValueText(const String& text) override
    {
        if (isExpired())
            return;
        Value v = value();
        if (policy().fromText(text, v))
            setValue(v);
    }
    Variant variant() const override
    {
        return isExpired() ? Variant() : policy().toVariant(value());
    }
    void setVariant(const Variant& variant) override
    {
        if (isExpired())
            return;
        Value v = value();
        if (policy().fromVariant(variant, v))
            setValue(v);
    }
    bool isDefault() const override
    {
        if (isUnset())
            return true;
        return isExpired() || policy().isDefaultValue(value());
    }
    bool shouldSave() const override
    {
        switch (Policy::modifiedMode) {
        case PropertyPolicy::ModifiedWhenNotDefault:
            return !isDefault();
        case PropertyPolicy::AlwaysModified:
            return true;
        default:
            return false;
        }
    }
    /// Emits valueChanged with the current value, then tells the listeners.
    void notifyChanged() override
    {
        if (isExpired())
            return;
        GuardedPtr<Property> self(this);
        valueChanged.emit(value());
        if (self)
            notifyListeners();
    }
    bool isExpired() const override
    {
        return m_expired;
    }
    void expire() override
    {
        m_expired = true;
    }
    bool equals(const Property& other) const override
    {
        auto* o = dynamic_cast<const PropertyBase2*>(&other);
        if (o == nullptr || isExpired() || o->isExpired())
            return false;
        return Policy::same(value(), o->value());
    }
    RefCountedGuardedPtr<Property> createMultiProperty(Property* const* properties, std::size_t count) override;
    /// A policy that makes its own editor gets the property, the parent, the current text and the id.
    /// The library's own policies get theirs from the makers the GUI library installs, borderless
    /// when a model hosts the editor.
    wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0) override
    {
        if constexpr (requires(PropertyBase2& p, wxWindow* w) { Policy::createEditor(p, w, String(), -1); }) {
            if (!isExpired())
                return Policy::createEditor(*this, parent, valueText(), -1);
            return nullptr;
        } else if constexpr (hasPolicyEditorMaker<PropertyBase2>) {
            if (isExpired())
                return nullptr;
            PropertyEditorOptions options;
            options.parent = parent;
            options.borderless = model != nullptr;
            return makePolicyEditor(*this, options, style);
        } else {
            return Property::createEditor(parent, model, style);
        }
    }

    /// A policy may also destroy its editors, draw its value cell and archive its value.
    void destroyEditor(wxWindow* editor) override
    {
        if constexpr (requires(wxWindow* w) { Policy::destroyPolicyEditor(w); })
            Policy::destroyPolicyEditor(editor);
        else
            Property::destroyEditor(editor);
    }
    void drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell) override
    {
        if constexpr (requires(PropertyBase2& p, gui::wx::GridCellRenderInfo& c) { Policy::drawPolicyValue(p, c); }) {
            if (!isExpired()) {
                Policy::drawPolicyValue(*this, cell);
                return;
            }
        }
        Property::drawValue(renderer, cell);
    }
    void serialize(Archive& archive) override
    {
        if constexpr (requires(PropertyBase2& p, Archive& a) { Policy::serializePolicyValue(p, a); }) {
            if (!isExpired())
                Policy::serializePolicyValue(*this, archive);
        } else {
            Property::serialize(archive);
        }
    }

    /// Stores without any check.
    virtual void write(const Value& value) = 0;
    /// Throws ObjectExpiredException once expired.
    virtual Value value() const = 0;

    /// Ignored once expired and for an unchanged value. A failed write is reported and the
    /// editors are told again so that they show the value that was kept.
    void setValue(const Value& v)
    {
        if (isExpired() || Policy::same(v, value()))
            return;
        GuardedPtr<Property> self(this);
        try {
            write(v);
        } catch (const std::exception& e) {
            detail::reportPropertyWriteFailure(*this, e);
            if (self)
                notifyChanged();
            return;
        }
        if (self)
            notifyChanged();
    }

    Signal<Value> valueChanged;

protected:
    void throwIfExpired() const
    {
        if (m_expired)
            throw ObjectExpiredException();
    }

private:
    std::shared_ptr<const PropertyDescription> m_description;
    bool m_expired = false;
};

template <class P>
class MultiProperty : public P
{
public:
    using Value = typename P::Value;

    /// `members` is not empty; the first one gives the description and the policy.
    explicit MultiProperty(const std::vector<P*>& members) : P(members.front()->policy(), members.front()->descriptionRecord())
    {
        for (P* m : members)
            m_members.emplace_back(m);
    }

    std::size_t memberCount() const
    {
        return m_members.size();
    }
    P* member(std::size_t i) const
    {
        return m_members[i].get();
    }

    bool isMulti() const override
    {
        return true;
    }
    bool isUniform() const override
    {
        if (this->isExpired())
            return true;
        const Value first = m_members.front()->value();
        for (const auto& m : m_members)
            if (!P::PolicyType::same(m->value(), first))
                return false;
        return true;
    }
    bool isEnabled() const override
    {
        for (const auto& m : m_members)
            if (m && !m->isEnabled())
                return false;
        return P::isEnabled();
    }
    bool isEditable() const override
    {
        for (const auto& m : m_members)
            if (m && !m->isEditable())
                return false;
        return true;
    }
    bool isExpired() const override
    {
        if (P::isExpired())
            return true;
        for (const auto& m : m_members)
            if (!m || m->isExpired())
                return true;
        return false;
    }
    void write(const Value& v) override
    {
        for (const auto& m : m_members)
            if (m)
                m->setValue(v);
    }
    Value value() const override
    {
        if (this->isExpired())
            throw ObjectExpiredException();
        return m_members.front()->value();
    }

private:
    std::vector<RefCountedGuardedPtr<P>> m_members;
};

template <class Tag, class T, class Policy>
RefCountedGuardedPtr<Property> PropertyBase2<Tag, T, Policy>::createMultiProperty(Property* const* properties,
                                                                                  std::size_t count)
{
    if ((m_description->options & PropertyDescription::NoMultiple) != 0 || count == 0)
        return {};
    std::vector<PropertyBase2*> members;
    for (std::size_t i = 0; i < count; ++i) {
        Property* p = properties[i];
        if (auto* multi = dynamic_cast<MultiProperty<PropertyBase2>*>(p)) {
            for (std::size_t j = 0; j < multi->memberCount(); ++j)
                if (PropertyBase2* m = multi->member(j))
                    members.push_back(m);
        } else if (auto* typed = dynamic_cast<PropertyBase2*>(p)) {
            members.push_back(typed);
        } else {
            return {};
        }
    }
    if (members.empty())
        return {};
    return RefCountedGuardedPtr<Property>(new MultiProperty<PropertyBase2>(members));
}

} // namespace orvo
