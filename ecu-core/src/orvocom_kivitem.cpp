#include "orvocom/orvocom_kivitem.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_typedisplayname.h"

#include <algorithm>

namespace orvocom {

namespace {

// Versions that first hold the item part's fields.
constexpr std::int32_t FirstCategoriesVersion = 23;
constexpr std::int32_t FirstDescriptionVersion = 24;
constexpr std::int32_t FirstDynamicNameVersion = 29;
constexpr std::int32_t FirstIdentifiersVersion = 33;

void serializeIdentifier(KivArchive& ar, orvo::String& text, const char* warning)
{
    if (ar.version() >= FirstIdentifiersVersion)
        ar.moveText(text);
    else if (!ar.isLoading() && !text.empty())
        ar.warn(orvo::translate(orvo::String(warning)));
}

} // namespace

KivItem::KivItem(Kiv* kiv, const orvo::String& name) : m_name(name), m_kiv(kiv)
{
}

KivItem::KivItem(const KivItem& other) = default;

int KivItem::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<KivItem>*>(&visitor))
        return target->visit(*this);
    return MetaObject::accept(visitor);
}

orvo::String KivItem::getText(std::int32_t field, ICalibration* cal) const
{
    switch (field) {
    case 0: return getDisplayName(cal);
    case 1: return m_description;
    case 2: return typeDisplayName(*this);
    case 4: return getName();
    case 5: return getAttribute(L"_v");
    default: return orvo::String();
    }
}

std::int32_t KivItem::getAxisCount(ICalibration*) const { return 0; }
std::int32_t KivItem::getElementCount(ICalibration*) const { return 0; }
bool KivItem::isWritable(ICalibration*) const { return false; }
MetaObject* KivItem::getAxis(std::int32_t, ICalibration*) const { return nullptr; }

Var KivItem::readRaw(const Axes&, std::int32_t*, ICalibration*) const
{
    return Var();
}

Var KivItem::readLoadedRaw(const Axes&, ICalibration*) const
{
    return Var();
}

bool KivItem::writeRaw(const Var&, const Axes&, std::uint8_t, ICalibration*) const
{
    return false;
}

Var KivItem::stepRaw(const Var& raw, std::int32_t steps, const Axes&, ICalibration*) const
{
    Var v = raw;
    v.offsetBy(steps);
    return v;
}

Var KivItem::rawToReal(const Var& raw, const Axes&, ICalibration*) const
{
    return raw;
}

Var KivItem::realToRaw(const Var&, const Axes&, ICalibration*) const
{
    return Var();
}

orvo::String KivItem::rawToText(const Var&, const Axes&, std::int32_t, ICalibration*) const
{
    return orvo::String();
}

Var KivItem::textToRaw(const orvo::String&, const Axes&, bool* ok, ICalibration*) const
{
    if (ok)
        *ok = false;
    return Var();
}

void KivItem::getRawLimits(Var*, Var*, const Axes&, ICalibration*) const
{
}

void KivItem::getRealLimits(Var*, Var*, const Axes&, bool, ICalibration*) const
{
}

std::int32_t KivItem::getDependencyCount(ICalibration*) const
{
    return 1;
}

MetaObject* KivItem::getDependency(std::int32_t index, ICalibration*) const
{
    return index == 0 ? getDynamicNameOption() : nullptr;
}

EcuDataRef KivItem::getComCode(const Axes&, ICalibration*) const
{
    return EcuDataRef{};
}

void KivItem::setName(const orvo::String& name)
{
    m_name = name;
    if (m_kiv)
        m_kiv->onItemRenamed(this);
}

orvo::String KivItem::getUnitsText(ICalibration* cal) const
{
    const orvo::units::UnitID& units = getUnits(cal);
    if (m_unitsTextCached && units == m_cachedUnits)
        return m_cachedUnitsText;
    if (!m_kiv)
        return units.unit;
    m_cachedUnits = units;
    m_cachedUnitsText = m_kiv->unitsDisplayText(units);
    m_unitsTextCached = true;
    return m_cachedUnitsText;
}

bool KivItem::isInCategory(const Category* category) const
{
    if (!category || category->getIndex() < 0)
        return false;
    return std::find(m_categories.begin(), m_categories.end(), category->getIndex()) != m_categories.end();
}

Category* KivItem::getCategory(std::int32_t index) const
{
    if (!m_kiv || index < 0 || index >= getCategoryCount())
        return nullptr;
    return m_kiv->getCategory(m_categories[std::size_t(index)]);
}

orvo::String KivItem::getOldName(std::int32_t index) const
{
    return index >= 0 && index < getOldNameCount() ? m_oldNames[std::size_t(index)] : orvo::String();
}

bool KivItem::isIgnoredInCompareAndConvert(ICalibration*) const
{
    return false;
}

bool KivItem::hasAttribute(const orvo::String& key) const
{
    return m_attributes.count(key) != 0;
}

orvo::String KivItem::getAttribute(const orvo::String& key) const
{
    const auto it = m_attributes.find(key);
    return it == m_attributes.end() ? orvo::String() : it->second;
}

orvo::String KivItem::getDisplayName(ICalibration* cal) const
{
    if (m_dynamicNameOption < 0 || !m_kiv || !m_kiv->dynamicNamesEnabled())
        return m_name;
    ICalibration* source = calibrationOr(cal);
    if (!source)
        return m_name;
    if (const Option* option = getDynamicNameOption()) {
        const Var raw = option->readRaw(Axes::empty(), nullptr, source);
        if (!(raw.type == m_cachedOptionRaw.type && raw.payload == m_cachedOptionRaw.payload) ||
            m_cachedDisplayName.empty()) {
            m_cachedOptionRaw = raw;
            // The option's own text of the value: its enumeration's, keyed as the option keys it.
            if (option->getEnumeration(source))
                m_cachedDisplayName = option->rawToText(raw, Axes::empty(), -1, source);
        }
    }
    if (m_cachedDisplayName.empty() || m_cachedDisplayName == L"-")
        return m_name;
    return m_cachedDisplayName;
}

ICalibration* KivItem::getCalibration() const
{
    return m_kiv ? m_kiv->getCalibration() : nullptr;
}

bool KivItem::matchesProfileFilter(const std::vector<std::int32_t>& profiles) const
{
    if (profiles.empty())
        return true;
    return std::any_of(profiles.begin(), profiles.end(), [](std::int32_t p) { return p == -1 || p == -2; });
}

void KivItem::setOldNames(std::vector<orvo::String> names)
{
    m_oldNames = std::move(names);
    if (m_kiv)
        m_kiv->onItemRenamed(this);
}

void KivItem::addOldName(const orvo::String& name)
{
    m_oldNames.push_back(name);
    if (m_kiv)
        m_kiv->onItemRenamed(this);
}

void KivItem::setDynamicNameOption(std::int32_t index)
{
    if (index == m_dynamicNameOption)
        return;
    m_dynamicNameOption = index;
    m_cachedOptionRaw = Var();
    m_cachedDisplayName.clear();
    if (m_kiv)
        m_kiv->onItemRenamed(this);
}

void KivItem::renumberDynamicNameOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_dynamicNameOption == oldIndex)
        setDynamicNameOption(newIndex);
}

Option* KivItem::getDynamicNameOption() const
{
    return m_kiv && m_dynamicNameOption >= 0 ? m_kiv->getOption(m_dynamicNameOption) : nullptr;
}

void KivItem::addCategory(std::int32_t index)
{
    if (index < 0 || std::find(m_categories.begin(), m_categories.end(), index) != m_categories.end())
        return;
    m_categories.push_back(index);
}

std::int32_t KivItem::getCategoryIndex(std::int32_t i) const
{
    return i >= 0 && i < getCategoryCount() ? m_categories[std::size_t(i)] : -1;
}

void KivItem::renumberCategory(std::int32_t oldIndex, std::int32_t newIndex)
{
    std::replace(m_categories.begin(), m_categories.end(), oldIndex, newIndex);
}

void KivItem::setAttribute(const orvo::String& key, const orvo::String& value)
{
    m_attributes[key] = value;
}

void KivItem::removeAttribute(const orvo::String& key)
{
    m_attributes.erase(key);
}

bool KivItem::getSourceFile(orvo::String& fileName, std::int32_t& line) const
{
    if (!m_kiv)
        return false;
    const std::vector<orvo::String>* files = m_kiv->findMetaEntry(L"_srcfiles");
    const auto it = m_attributes.find(L"_f");
    if (!files || it == m_attributes.end())
        return false;
    const orvo::String& value = it->second;
    const std::size_t comma = value.find(L',');
    if (comma == orvo::String::npos)
        return false;
    bool ok = false;
    const std::int32_t number = orvo::StringToInt(orvo::Trim(value.mid(0, comma)), &ok, 10);
    // The entry's first text is its key; the files follow it.
    if (!ok || number < 0 || std::size_t(number) + 1 >= files->size())
        return false;
    bool lineOk = false;
    const std::int32_t parsedLine = orvo::StringToInt(orvo::Trim(value.mid(comma + 1)), &lineOk, 10);
    line = lineOk ? parsedLine : -1;
    fileName = (*files)[std::size_t(number) + 1];
    return true;
}

void KivItem::setSymbolOffset(std::int32_t offset)
{
    if (offset != 0)
        setAttribute(L"_voff", orvo::IntToString(offset));
    else
        removeAttribute(L"_voff");
}

std::int32_t KivItem::changeCounterOf(const ICalibration* cal)
{
    return cal ? cal->changeCounter() : 0;
}

void KivItem::refreshCaches(ICalibration* cal) const
{
    const ICalibration* source = calibrationOr(cal);
    if (!source) {
        const_cast<KivItem*>(this)->clearCaches();
        return;
    }
    const std::int32_t calStamp = source->changeCounter();
    const std::int32_t kivStamp = m_kiv ? m_kiv->changeCounter() : 0;
    if (source == m_cacheCalibration && calStamp == m_cacheCalibrationStamp && kivStamp == m_cacheKivStamp)
        return;
    m_cacheCalibration = source;
    m_cacheCalibrationStamp = calStamp;
    m_cacheKivStamp = kivStamp;
    const_cast<KivItem*>(this)->clearCaches();
}

void KivItem::serializeItemPart(KivArchive& ar)
{
    if (ar.version() >= FirstCategoriesVersion) {
        std::vector<std::uint32_t> categories(m_categories.begin(), m_categories.end());
        serializeUInt32Vector(ar, categories);
        if (ar.isLoading()) {
            m_categories.clear();
            for (std::uint32_t c : categories)
                addCategory(std::int32_t(c));
        }
    }
    if (ar.version() >= FirstDescriptionVersion)
        ar.moveText(m_description);
    if (ar.version() >= FirstDynamicNameVersion) {
        std::int32_t option = m_dynamicNameOption;
        serializeInt32(ar, option);
        if (ar.isLoading()) {
            m_dynamicNameOption = option;
            m_cachedDisplayName.clear();
            m_cachedOptionRaw = Var();
        }
    }
    serializeIdentifier(ar, m_identifier, "'Identifier' field not supported in KIV versions prior to 3.32");
    serializeIdentifier(ar, m_longIdentifier, "'LongIdentifier' field not supported in KIV versions prior to 3.32");
    serializeIdentifier(ar, m_displayIdentifier,
                        "'DisplayIdentifier' field not supported in KIV versions prior to 3.32");
    if (ar.version() >= FirstIdentifiersVersion) {
        StringPairs pairs = m_attributes;
        serializeStringPairs(ar, pairs);
        if (ar.isLoading())
            m_attributes = std::move(pairs);
    } else if (!ar.isLoading() && !m_attributes.empty() && !dynamic_cast<const EcuObject*>(this)) {
        // Memory objects carry their attributes in their own part of the record.
        ar.warn(orvo::String(orvo::translate("Attributes not supported for objects of type '%0' in KIV versions prior to 3.32"))
                    .arg(objectTypeName(getObjectType()))
                    .str());
    }
}

} // namespace orvocom
