#pragma once
// Combo boxes whose entries each carry a typed value (an enumerator, an integer or a pointer,
// kept as the entry's client data) and which report the selected value through a typed signal.

#include <cstdint>
#include <type_traits>

#include "orvo/orvo_gui_wx_combobox.h"
#include "orvo/orvo_propertyeditorupdater.h"

namespace orvo::gui::wx {

/// The value as an entry's client data: enumerators and integers by value, pointers as they are.
template <class T>
void* DataBoundClientData(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return const_cast<void*>(static_cast<const void*>(value));
    else
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

template <class T>
T DataBoundValue(void* data)
{
    if constexpr (std::is_pointer_v<T>)
        return static_cast<T>(data);
    else
        return static_cast<T>(reinterpret_cast<std::intptr_t>(data));
}

template <class T, class B = ComboBox>
class DataBoundComboBoxBase : public B
{
public:
    explicit DataBoundComboBoxBase(wxWindow* parent, long style = 0) : B(parent, style) {}

    Signal<const T&> valueChanged;

    void append(const String& text, const T& value)
    {
        B::append(text, DataBoundClientData(value));
    }
    /// No change and no signal when the current entry holds the value already; false when no
    /// entry holds it (the selection stays).
    bool setValue(const T& value)
    {
        return B::setSelectionByData(DataBoundClientData(value));
    }
    /// The selected entry's value; the value-initialised T without a selection.
    T value() const
    {
        const int index = this->getSelection();
        return index < 0 ? T{} : DataBoundValue<T>(this->getClientData(index));
    }
    /// Several objects with different values: no entry shown, the hint says so.
    void setMultiple()
    {
        B::setValue(String());
        B::setHint(multipleValueHint());
    }

protected:
    void onSelected(int index) override
    {
        GuardedPtr<GuardedObject> self(this);
        B::onSelected(index);
        if (index >= 0 && self)
            valueChanged.emit(DataBoundValue<T>(this->getClientData(index)));
    }
};

template <class T>
class DataBoundComboBox : public DataBoundComboBoxBase<T, ComboBox>
{
public:
    using DataBoundComboBoxBase<T, ComboBox>::DataBoundComboBoxBase;
};

} // namespace orvo::gui::wx
