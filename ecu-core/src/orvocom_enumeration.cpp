#include "orvocom/orvocom_enumeration.h"

#include "corvane5/cv5.h"
#include "orvo/orvo_enumerationitemlist.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_functionstring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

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

void Enumeration::getSampleText(orvo::String& text) const
{
    const Item* longest = nullptr;
    for (const Item& item : m_items)
        if (item.text.length() > (longest ? longest->text.length() : text.length()))
            longest = &item;
    text = longest ? longest->text : orvo::String(L"-");
}

orvo::String Enumeration::getSampleText() const
{
    orvo::String text;
    getSampleText(text);
    return text;
}

orvo::String Enumeration::getDisplayName(ICalibration* cal) const
{
    if (getName().empty() && getIndex() >= 0) {
        // Stored, so that the name stays when the enumeration moves later.
        const_cast<Enumeration*>(this)->setName(
            orvo::String(orvo::translate("Enumeration %1")).arg(getIndex() + 1).str());
    }
    return KivItem::getDisplayName(cal);
}

orvo::EnumerationItemList Enumeration::toValueTextList() const
{
    struct Keyed
    {
        std::uint64_t value;
        const orvo::String* text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_items.size());
    for (const Item& item : m_items) {
        const std::uint64_t v = item.value.isFloating() ? std::uint64_t(item.value.toInt64()) : item.value.payload;
        keyed.push_back({v, &item.text});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.value > b.value; });
    orvo::EnumerationItemList list;
    for (std::size_t i = 0; i < keyed.size(); ++i)
        list.add(orvo::EnumerationItem{std::uint16_t(i), keyed[i].value, *keyed[i].text});
    list.setMatchOnValue(true);
    list.rebuildLookup();
    return list;
}

void Enumeration::writeValueTexts(CV5_Item* item) const
{
    toValueTextList().writeDataFile(item);
}

orvo::RCPtr<FunctionString> Enumeration::toFunctionString() const
{
    orvo::RCPtr<FunctionString> f(new FunctionString);
    std::vector<FunctionString::Entry> entries;
    for (const Item& item : m_items)
        entries.push_back({item.value, item.upperValue, item.text});
    f->setEntries(std::move(entries));
    if (!m_invalid.text.empty())
        f->defaultText = m_invalid.text;
    return f;
}

bool Enumeration::keysRawValues() const
{
    return getKiv() && getKiv()->keepIdentityWidths();
}

namespace {

// Enumeration record fields by first version (code).
constexpr std::int32_t FirstNamedEnumerationVersion = 19;
constexpr std::int32_t FirstRangeEnumerationVersion = 33;
constexpr std::int32_t FirstEnumerationItemPartVersion = 34;

} // namespace

void Enumeration::serialize(KivArchive& ar)
{
    const std::int32_t v = ar.version();
    const bool loading = ar.isLoading();
    if (v < FirstNamedEnumerationVersion) {
        std::int16_t count = std::int16_t(m_items.size());
        serializeInt16(ar, count);
        if (loading) {
            if (count < 0 || !ar.canRead(std::uint64_t(count), 4))
                throw orvo::ArchiveReadFailException();
            m_items.assign(std::size_t(count), Item{});
        }
        for (Item& item : m_items) {
            std::int16_t value = std::int16_t(item.value.toInt());
            serializeInt16(ar, value);
            std::string bytes = loading ? std::string() : orvo::ToAnsi(item.text);
            std::int16_t length = std::int16_t(std::min<std::size_t>(bytes.size(), 0x7FFF));
            serializeInt16(ar, length);
            if (loading && length < 0)
                throw orvo::Exception(orvo::translate("Enumeration: Invalid length value"));
            bytes.resize(std::size_t(length));
            ar.moveBytes(bytes.data(), bytes.size());
            if (loading) {
                item.value = Var(std::uint64_t(std::int64_t(value)), Var::Int16);
                item.text = orvo::String(orvo::FromAnsi(bytes.data(), bytes.size()));
            }
        }
        return;
    }
    if (!loading) {
        bool ranges = false;
        for (const Item& item : m_items)
            ranges = ranges || !item.upperValue.isUndefined();
        if (v < FirstRangeEnumerationVersion && ranges)
            ar.warn(orvo::translate("Range based enumerations not supported in KIV versions prior to 3.32"));
        if (v < FirstRangeEnumerationVersion && !m_invalid.text.empty())
            ar.warn(orvo::translate("Enumeration: invalid string not supported in KIV versions prior to 3.32"));
        if (v < FirstEnumerationItemPartVersion) {
            if (!identifier().empty())
                ar.warn(orvo::translate("Enumeration: 'Identifier' field not supported in KIV versions prior to 3.33"));
            if (!longIdentifier().empty())
                ar.warn(orvo::translate("Enumeration: 'LongIdentifier' field not supported in KIV versions prior to 3.33"));
            if (!displayIdentifier().empty())
                ar.warn(orvo::translate("Enumeration: 'DisplayIdentifier' field not supported in KIV versions prior to 3.33"));
            if (!attributes().empty())
                ar.warn(orvo::translate("Enumeration: Attributes not supported in Kiv file versions < 3.33"));
        }
    }
    orvo::String name = getName();
    ar.moveText(name);
    if (loading)
        KivItem::setName(name);
    std::uint32_t count = std::uint32_t(m_items.size());
    ar.moveCount(count);
    if (loading) {
        // Every item holds at least a text count and a value of four bytes or a type code.
        if (!ar.canRead(count, 6))
            throw orvo::ArchiveReadFailException();
        m_items.assign(count, Item{});
    }
    for (Item& item : m_items) {
        ar.moveText(item.text);
        if (v >= FirstRangeEnumerationVersion) {
            serializeTyped(ar, item.value);
            serializeTyped(ar, item.upperValue);
        } else {
            serializeLegacyInt32(ar, item.value);
        }
    }
    if (v >= FirstRangeEnumerationVersion)
        ar.moveText(m_invalid.text);
    if (v >= FirstEnumerationItemPartVersion)
        serializeItemPart(ar);
}

} // namespace orvocom
