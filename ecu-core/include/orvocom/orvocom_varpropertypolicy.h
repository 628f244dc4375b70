#pragma once
// The property policy of typed values (engineering values of views): shown and edited as text,
// parsed as Var::fromString parses it. Its editor is a one-line text edit that follows the
// property and sets it when the user commits a text; a property that cannot be edited gets a
// read-only edit. Either side may go first: both are watched through guarded pointers.

#include "orvo/orvo_propertypolicy.h"
#include "orvo/orvo_texteditor.h"
#include "orvo/orvo_variant.h"
#include "orvo/orvocom_var.h"


namespace orvocom {

template <class T>
struct TVarPropertyPolicy : orvo::PropertyPolicy
{
    using Value = T;

    explicit TVarPropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault, const T& defaultValue_ = T())
        : orvo::PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    orvo::String toText(const T& value) const
    {
        return value.toString();
    }
    /// A text that gives no value is refused.
    bool fromText(const orvo::String& text, T& value) const
    {
        const T parsed = T::fromString(text);
        if (parsed.type == Var::Undefined)
            return false;
        value = parsed;
        return true;
    }
    orvo::Variant toVariant(const T& value) const
    {
        return orvo::Variant(value.toString());
    }
    bool fromVariant(const orvo::Variant& v, T& value) const
    {
        if (v.type() == orvo::Variant::Type::String || v.type() == orvo::Variant::Type::Utf8)
            return fromText(v.toString(), value);
        bool ok = true;
        const double d = v.toDouble(&ok);
        if (ok)
            value = T::fromDouble(d);
        return ok;
    }
    bool isDefaultValue(const T& value) const
    {
        return value == defaultValue;
    }
    /// Unchanged only when type and payload are the same, so 1 and 1.0 are different values.
    static bool same(const T& a, const T& b)
    {
        return a.type == b.type && a.payload == b.payload;
    }

    template <class Property>
    static wxWindow* createEditor(Property& property, wxWindow* parent, const orvo::String& text, int id)
    {
        orvo::ITextEditor* editor = orvo::makeTextEditor(parent, text, id);
        if (!editor)
            return nullptr;
        if (!property.isEditable())
            editor->setReadOnly();
        property.valueChanged.connect([p = orvo::GuardedPtr<Property>(&property),
                                       e = orvo::GuardedPtr<orvo::ITextEditor>(editor)](const T&) {
            Property* prop = p.get();
            orvo::ITextEditor* ed = e.get();
            if (!prop || !ed)
                return;
            if (prop->isEditable())
                ed->setText(prop->valueText());
            else
                ed->setReadOnly();
        });
        editor->committed.connect([p = orvo::GuardedPtr<Property>(&property)](const orvo::String& committed) {
            if (Property* prop = p.get())
                prop->setValueText(committed);
        });
        return editor->window();
    }

    T defaultValue;
};

using RealVarPropertyPolicy = TVarPropertyPolicy<Real>;

} // namespace orvocom
