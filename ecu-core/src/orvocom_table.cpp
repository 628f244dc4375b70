#include "orvocom/orvocom_table.h"

#include "orvo/orvo_stringtoint.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_option.h"

namespace orvocom {

Table::Table(Kiv* kiv) : ComType(kiv), m_axis(kiv)
{
}

Table::Table(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef)
    : ComType(kiv, name, dataRef), m_axis(kiv)
{
}

Table::Table(const Table& other)
    : ComType(other), m_axis(other.m_axis), m_isAxisTableCache(other.m_isAxisTableCache),
      m_invertLookupCache(other.m_invertLookupCache)
{
}

int Table::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Table>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

std::int32_t Table::getDependencyCount(ICalibration* cal) const
{
    return 3 + m_axis.getDependencyCount(cal);
}

MetaObject* Table::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index <= 2)
        return ComType::getDependency(index, cal);
    return m_axis.getDependency(index - 3, cal);
}

bool Table::isAxisTable() const
{
    if (m_isAxisTableCache >= 0)
        return m_isAxisTableCache != 0;
    const Kiv* kiv = getKiv();
    if (!kiv)
        return false;
    bool found = false;
    KivObjectIterator it;
    for (it.reset(kiv); !found && it != KivObjectIterator::end(); it.next()) {
        const MetaObject* object = it.current();
        if (!object)
            continue;
        for (std::int32_t i = 0; !found && i < object->getAxisCount(nullptr); ++i) {
            const MetaObject* a = object->getAxis(i, nullptr);
            const Axis* axis = a ? a->asAxis() : nullptr;
            found = axis && axis->getTable(nullptr) == this;
        }
    }
    m_isAxisTableCache = found ? 1 : 0;
    return found;
}

bool Table::isInvertLookup(ICalibration*) const
{
    if (m_invertLookupCache < 0) {
        bool invert = false;
        if (hasAttribute(L"invert_lookup")) {
            bool ok = false;
            const bool value = orvo::StringToBool(getAttribute(L"invert_lookup"), &ok);
            invert = ok ? value : true;
        } else {
            invert = isAxisTable();
        }
        m_invertLookupCache = invert ? 1 : 0;
    }
    return m_invertLookupCache != 0;
}

bool Table::usesLinkedConversion(ICalibration* cal) const
{
    return hasIndirectAxis() && isInvertLookup(cal);
}

void Table::setKiv(Kiv* kiv)
{
    ComType::setKiv(kiv);
    m_axis.setKiv(kiv);
}

void Table::serialize(KivArchive& ar)
{
    serializeComType(ar);
    m_axis.serializeLegacy16(ar);
    std::int16_t scalar = std::int16_t(m_axis.userScalarIndex());
    serializeInt16(ar, scalar);
    if (ar.isLoading())
        setAxisUserScalarIndex(scalar);
    serializeComTypeTrailer(ar);
}

void Table::resetConversion()
{
    ComType::resetConversion();
    if (!hasAttribute(L"axis_x_param_cc"))
        return;
    const orvo::String name = getAttribute(L"axis_x_param_cc");
    if (name.empty())
        return;
    std::int32_t found = -1;
    if (const Kiv* kiv = getKiv()) {
        for (std::int32_t i = 0; found < 0 && i < kiv->table(OptionId)->count(); ++i)
            if (kiv->getOption(i)->getDisplayName(nullptr) == name)
                found = i;
    }
    m_axis.setIndirectChannelOptionIndex(found);
}

void Table::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    ComType::renumberUserScalar(oldIndex, newIndex);
    m_axis.renumberUserScalar(oldIndex, newIndex);
}

void Table::renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_axis.renumberChannel(oldIndex, newIndex);
}

void Table::renumberOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    renumberDynamicNameOption(oldIndex, newIndex);
    m_axis.renumberOption(oldIndex, newIndex);
}

void Table::renumberTable(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_axis.renumberTable(oldIndex, newIndex);
}

bool Table::setAxisUserScalarIndex(std::int32_t index)
{
    m_axis.setUserScalarIndex(std::int16_t(index) < 0 ? -1 : std::int16_t(index));
    return true;
}

} // namespace orvocom
