#include "orvo/orvo_units_unitid.h"

namespace orvo::units {

UnitID::UnitID(const String& text)
{
    const int first = text.Find(L':');
    if (first == wxNOT_FOUND) {
        unit = text;
        return;
    }
    quantity = String(text.Left(std::size_t(first)));
    const String rest(text.Mid(std::size_t(first) + 1));
    const int second = rest.Find(L':');
    if (second == wxNOT_FOUND) {
        unit = rest;
        return;
    }
    unit = String(rest.Left(std::size_t(second)));
    variant = String(rest.Mid(std::size_t(second) + 1));
}

String UnitID::toString() const
{
    if (quantity.empty() && variant.empty())
        return unit;
    String text = quantity + L":" + unit;
    if (!variant.empty())
        text += L":" + variant;
    return text;
}

} // namespace orvo::units
