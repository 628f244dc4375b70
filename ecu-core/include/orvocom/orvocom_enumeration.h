#pragma once
// Names for the values of an object (0 "Off", 1 "Closed loop") or for ranges of values (0 to 99
// "Low"). Scaled objects show and parse their values through one; it also answers the value
// operations itself, like a one-dimensional object whose values are its items.

#include <cstdint>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvocom/orvocom_kivitem.h"

struct CV5_Item;

namespace orvo {
class EnumerationItemList;
}

namespace orvocom {

class FunctionString;
class KivArchive;

class Enumeration : public KivItem
{
public:
    struct Item
    {
        orvo::String text;
        /// The value, or the lower end of a range.
        Var value;
        /// Undefined for a single value; the exclusive upper end of a range otherwise.
        Var upperValue;
    };

    explicit Enumeration(Kiv* kiv = nullptr, const orvo::String& name = {});

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    Enumeration* clone() const override { return new Enumeration(*this); }
    Enumeration* asEnumeration() const override { return const_cast<Enumeration*>(this); }
    KivObjectId getObjectType() const override { return EnumerationId; }
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override { return raw; }
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override { return real; }
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    /// The value of the item of that text; ok false and item 0's value when none has it.
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool bounded,
                       ICalibration* cal = nullptr) const override;
    /// The first item's type; int32 without items.
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    /// The greatest item (its upper end for a range); undefined without items.
    Var getRealMaximum(ICalibration* cal = nullptr) const override;
    Var getRealMinimum(ICalibration* cal = nullptr) const override;
    /// An unnamed enumeration of the definition names itself "Enumeration <index + 1>" once.
    orvo::String getDisplayName(ICalibration* cal = nullptr) const override;

    std::int32_t getItemCount() const { return std::int32_t(m_items.size()); }
    /// The invalid item (the invalid text, undefined values) outside the list.
    const Item& getItem(std::int32_t index) const;
    /// Item 0's value outside the list; undefined without items.
    Var getItemValue(std::int32_t index) const;
    bool isInvalidIndex(std::int32_t index) const { return index < 0 || index >= getItemCount(); }
    /// The first item whose value (or range) holds the value; -1 for none.
    std::int32_t indexOfValue(const Var& value) const;
    /// Exact, case-sensitive; -1 for none.
    std::int32_t indexOfText(const orvo::String& text) const;
    void addItem(const orvo::String& text, const Var& value, const Var& upperValue = Var());
    std::vector<orvo::String> getItemTexts() const;
    /// The text shown for a value.
    orvo::String textOf(const Var& value) const { return getItem(indexOfValue(value)).text; }
    /// The longest item text that is longer than the given one replaces it (the first of equally
    /// long ones); "-" when none is longer.
    void getSampleText(orvo::String& text) const;
    orvo::String getSampleText() const;
    /// The items ordered by value, greatest first, numbered in that order.
    orvo::EnumerationItemList toValueTextList() const;
    /// That list, stored in a data-file item.
    void writeValueTexts(CV5_Item* item) const;
    /// The items in order; the invalid text, when not empty, as the default text.
    orvo::RCPtr<FunctionString> toFunctionString() const;
    /// The definition keys its enumerations by raw values.
    bool keysRawValues() const;
    /// The text of a value no item holds; "-" by default.
    const orvo::String& invalidText() const { return m_invalid.text; }
    void setInvalidText(const orvo::String& text) { m_invalid.text = text; }

    /// The definition-file record: from V3.17 the named form, before it the bare item list.
    void serialize(KivArchive& ar);

private:
    std::vector<Item> m_items;
    Item m_invalid;
};

} // namespace orvocom
