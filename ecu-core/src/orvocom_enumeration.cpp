#include "orvocom/orvocom_enumeration.h"

#include <algorithm>

namespace orvocom {

Enumeration::Enumeration(Kiv* kiv, const orvo::String& name) : KivItem(kiv, name)
{
    m_invalid.text = L"-";
}

int Enumeration::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Enumeration>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

Var Enumeration::stepRaw(const Var& raw, std::int32_t steps, const Axes&, ICalibration*) const
{
    const std::int32_t i = indexOfValue(raw);
    if (i < 0)
        return getItemValue(0);
    return getItemValue(std::clamp(i + steps, 0, std::max(0, getItemCount() - 1)));
}

orvo::String Enumeration::rawToText(const Var& raw, const Axes&, std::int32_t, ICalibration*) const
{
    return textOf(raw);
}

Var Enumeration::textToRaw(const orvo::String& text, const Axes&, bool* ok, ICalibration*) const
{
    const std::int32_t i = indexOfText(text);
    if (ok)
        *ok = i >= 0;
    return getItemValue(i < 0 ? 0 : i);
}

void Enumeration::getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal) const
{
    if (minimum)
        *minimum = realToRaw(getRealMinimum(cal), axes, cal);
    if (maximum)
        *maximum = realToRaw(getRealMaximum(cal), axes, cal);
}

void Enumeration::getRealLimits(Var* minimum, Var* maximum, const Axes&, bool, ICalibration* cal) const
{
    if (minimum)
        *minimum = getRealMinimum(cal);
    if (maximum)
        *maximum = getRealMaximum(cal);
}

std::uint32_t Enumeration::getRawType(ICalibration*) const
{
    return m_items.empty() ? Var::Int32 : m_items.front().value.type;
}

Var Enumeration::getRealMaximum(ICalibration*) const
{
    const Item* best = nullptr;
    for (const Item& item : m_items)
        if (!best || item.value > best->value)
            best = &item;
    if (!best)
        return Var();
    return best->upperValue.isUndefined() ? best->value : best->upperValue;
}

Var Enumeration::getRealMinimum(ICalibration*) const
{
    const Item* best = nullptr;
    for (const Item& item : m_items)
        if (!best || item.value < best->value)
            best = &item;
    return best ? best->value : Var();
}

const Enumeration::Item& Enumeration::getItem(std::int32_t index) const
{
    return isInvalidIndex(index) ? m_invalid : m_items[std::size_t(index)];
}

Var Enumeration::getItemValue(std::int32_t index) const
{
    if (m_items.empty())
        return Var();
    return isInvalidIndex(index) ? m_items.front().value : m_items[std::size_t(index)].value;
}

std::int32_t Enumeration::indexOfValue(const Var& value) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.upperValue.isUndefined() ? value == item.value : value >= item.value && value < item.upperValue)
            return std::int32_t(i);
    }
    return -1;
}

std::int32_t Enumeration::indexOfText(const orvo::String& text) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == text)
            return std::int32_t(i);
    return -1;
}

void Enumeration::addItem(const orvo::String& text, const Var& value, const Var& upperValue)
{
    m_items.push_back(Item{text, value, upperValue});
}

std::vector<orvo::String> Enumeration::getItemTexts() const
{
    std::vector<orvo::String> texts;
    for (const Item& item : m_items)
        texts.push_back(item.text);
    return texts;
}

orvo::String Enumeration::getSampleText() const
{
    const Item* longest = nullptr;
    for (const Item& item : m_items)
        if (!longest || item.text.length() > longest->text.length())
            longest = &item;
    return longest && !longest->text.empty() ? longest->text : orvo::String(L"-");
}

} // namespace orvocom
