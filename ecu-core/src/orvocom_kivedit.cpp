// Editing a loaded definition: creating and removing objects while the references between them
// (indexes into the definition's tables) stay valid, the region lookups by address and the small
// setters the file readers use for header values.

#include "orvocom/orvocom_kiv.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

namespace orvocom {

namespace {

// Carried with every memory object: it lies in a region that calibrations hold.
constexpr std::uint16_t kStoredRegionFlag = 0x80;

bool holdsCalibrationData(const Region& region)
{
    const std::int32_t type = region.memoryType();
    return region.isStored() && type >= 0 && type <= 7 && type != 5;
}

// After the item at `removed` went, each reference to it becomes -1 and each one behind it moves
// down by one. Ascending, so that a reference moved to k is not met again as k.
template <class F>
void forEachMove(std::int32_t removed, std::int32_t remaining, F&& move)
{
    move(removed, -1);
    for (std::int32_t k = removed + 1; k <= remaining; ++k)
        move(k, k - 1);
}

template <class T, class F>
void forEachItem(const EcuItemCollection& table, F&& f)
{
    for (std::int32_t i = 0; i < table.count(); ++i)
        f(*static_cast<T*>(table.at(i)));
}

} // namespace

EcuString* Kiv::createString()
{
    return static_cast<EcuString*>(addItem(std::make_unique<EcuString>(this)));
}

UserScalar* Kiv::createUserScalar()
{
    return static_cast<UserScalar*>(addItem(std::make_unique<UserScalar>(this)));
}

Map* Kiv::createMap()
{
    return static_cast<Map*>(addItem(std::make_unique<Map>(this)));
}

Option* Kiv::createOption()
{
    return static_cast<Option*>(addItem(std::make_unique<Option>(this)));
}

Enumeration* Kiv::createEnumeration()
{
    auto* e = static_cast<Enumeration*>(addItem(std::make_unique<Enumeration>(this)));
    e->KivItem::setName(orvo::String(L"Enumeration %1").arg(m_enumerations.count()).str());
    m_enumerations.setDirty();
    return e;
}

bool Kiv::removeFrom(EcuItemCollection& table, std::int32_t index, bool dropsAddressIndex)
{
    std::unique_ptr<KivItem> item = table.take(index);
    if (!item)
        return false;
    if (dropsAddressIndex)
        clearAddressIndex();
    // Objects keep pointers to others found by address; the destroyed one must not stay among them.
    forgetObjectPointers();
    item.reset();
    return true;
}

void Kiv::forgetObjectPointers()
{
    KivObjectIterator it;
    for (it.reset(this); it != KivObjectIterator::end(); it.next()) {
        MetaObject* object = it.current();
        if (const EcuObject* memory = object ? object->asEcuObject() : nullptr)
            memory->forgetOverlappingObjects();
        if (ComType* scaled = object ? object->asComType() : nullptr)
            scaled->rememberPointedObject(nullptr);
    }
}

bool Kiv::removeParameterTable(std::int32_t index)
{
    if (!removeFrom(m_parameterTables, index, true))
        return false;
    notifyKivChanged();
    return true;
}

bool Kiv::removeLogMap(std::int32_t index)
{
    if (!removeFrom(m_logMaps, index, false))
        return false;
    notifyKivChanged();
    return true;
}

bool Kiv::removeUserScalar(std::int32_t index)
{
    if (!removeFrom(m_userScalars, index, true))
        return false;
    const std::int32_t n = m_userScalars.count();
    forEachMove(index, n, [&](std::int32_t o, std::int32_t k) {
        forEachItem<ComType>(m_parameters, [&](ComType& c) { c.renumberUserScalar(o, k); });
        forEachItem<ComType>(m_options, [&](ComType& c) { c.renumberUserScalar(o, k); });
        // The data stream is a scaled object of the file too.
        if (m_dataStream)
            m_dataStream->renumberUserScalar(o, k);
    });
    forEachMove(index, n, [&](std::int32_t o, std::int32_t k) {
        forEachItem<UserScalar>(m_userScalars, [&](UserScalar& s) { s.renumberUserScalar(o, k); });
    });
    forEachMove(index, n, [&](std::int32_t o, std::int32_t k) {
        forEachItem<Table>(m_tables, [&](Table& t) { t.renumberUserScalar(o, k); });
        forEachItem<Map>(m_maps, [&](Map& m) { m.renumberUserScalar(o, k); });
    });
    forEachMove(index, n, [&](std::int32_t o, std::int32_t k) {
        forEachItem<ParameterTable>(m_parameterTables, [&](ParameterTable& t) { t.renumberUserScalar(o, k); });
    });
    notifyKivChanged();
    return true;
}

bool Kiv::removeMap(std::int32_t index)
{
    if (!removeFrom(m_maps, index, true))
        return false;
    forEachMove(index, m_maps.count(), [&](std::int32_t o, std::int32_t k) {
        forEachItem<Parameter>(m_parameters, [&](Parameter& p) { p.onMapMoved(o, k); });
        forEachItem<LogMap>(m_logMaps, [&](LogMap& l) { l.mapIndexChanged(o, k); });
    });
    notifyKivChanged();
    return true;
}

bool Kiv::removeTable(std::int32_t index)
{
    if (!removeFrom(m_tables, index, true))
        return false;
    forEachMove(index, m_tables.count(), [&](std::int32_t o, std::int32_t k) {
        forEachItem<Map>(m_maps, [&](Map& m) { m.renumberTable(o, k); });
        forEachItem<Table>(m_tables, [&](Table& t) { t.renumberTable(o, k); });
        forEachItem<ParameterTable>(m_parameterTables, [&](ParameterTable& t) { t.renumberTable(o, k); });
        forEachItem<LogMap>(m_logMaps, [&](LogMap& l) { l.otherIndexChanged(o, k); });
    });
    notifyKivChanged();
    return true;
}

bool Kiv::removeOption(std::int32_t index)
{
    if (!removeFrom(m_options, index, true))
        return false;
    forEachMove(index, m_options.count(), [&](std::int32_t o, std::int32_t k) {
        forEachItem<UserScalar>(m_userScalars, [&](UserScalar& s) { s.renumberOption(o, k); });
        forEachItem<Table>(m_tables, [&](Table& t) { t.renumberOption(o, k); });
        forEachItem<Map>(m_maps, [&](Map& m) { m.renumberOption(o, k); });
        forEachItem<ParameterTable>(m_parameterTables, [&](ParameterTable& t) { t.renumberOption(o, k); });
        forEachItem<LogMap>(m_logMaps, [&](LogMap& l) { l.itemIndexChanged(o, k); });
        // Every other item may take its display name from an option as well.
        for (EcuItemCollection* t : {&m_parameters, &m_options, &m_strings, &m_enumerations, &m_profiles, &m_categories})
            forEachItem<KivItem>(*t, [&](KivItem& item) { item.renumberDynamicNameOption(o, k); });
        if (m_dataStream)
            m_dataStream->renumberDynamicNameOption(o, k);
    });
    notifyKivChanged();
    return true;
}

bool Kiv::removeParameter(std::int32_t index)
{
    if (!removeFrom(m_parameters, index, true))
        return false;
    forEachMove(index, m_parameters.count(), [&](std::int32_t o, std::int32_t k) { renumberChannel(o, k); });
    notifyKivChanged();
    return true;
}

void Kiv::renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
{
    forEachItem<ParameterTable>(m_parameterTables, [&](ParameterTable& t) { t.renumberChannel(oldIndex, newIndex); });
    forEachItem<Table>(m_tables, [&](Table& t) { t.renumberChannel(oldIndex, newIndex); });
    forEachItem<LogMap>(m_logMaps, [&](LogMap& l) { l.parameterIndexChanged(oldIndex, newIndex); });
    forEachItem<Map>(m_maps, [&](Map& m) { m.renumberChannel(oldIndex, newIndex); });
}

void Kiv::refreshDerivedState()
{
    KivObjectIterator it;
    for (it.reset(this); it != KivObjectIterator::end(); it.next()) {
        EcuObject* object = it.current() ? it.current()->asEcuObject() : nullptr;
        if (!object)
            continue;
        const Region* region = findRegion(object->dataRef());
        object->setFlagBits(kStoredRegionFlag, region && holdsCalibrationData(*region));
    }
    forEachItem<Table>(m_tables, [](Table& t) { t.resetConversion(); });
    forEachItem<Map>(m_maps, [](Map& m) { m.resetConversion(); });
    for (std::int32_t i = 0; i < m_regions.count(); ++i)
        getRegion(i)->bindCalibration(m_calibration);
    for (it.reset(this); it != KivObjectIterator::end(); it.next())
        if (MetaObject* object = it.current())
            object->bindCalibration(m_calibration);
}

void Kiv::setProtocolVariant(bool variant)
{
    if (m_defaultProtocol.index() == 0)
        m_defaultProtocol.maxWriteLength = variant ? 2 : 1;
}

const ProtocolSelection& Kiv::getConnectionProtocol(std::int32_t index) const
{
    static const ProtocolSelection invalid;
    const ConnectionRecord* record = getConnection(index);
    return record ? record->protocol : invalid;
}

Region* Kiv::findRegionContaining(const EcuComCode& code) const
{
    return getRegion(findRegionIndexContaining(code));
}

std::int32_t Kiv::findRegionIndexContaining(const EcuComCode& code) const
{
    for (std::int32_t i = 0; i < m_regions.count(); ++i)
        if (getRegion(i)->containsAddress(code.address()))
            return i;
    return -1;
}

Parameter* Kiv::findParameterByComCode(const EcuComCode& code) const
{
    if (code.isRegister())
        return nullptr;
    const std::uint32_t size = code.byteSize();
    for (std::int32_t i = 0; i < m_parameters.count(); ++i) {
        Parameter* p = getParameter(i);
        const EcuDataRef& ref = p->dataRef();
        if (ref.address == code.address() && (size == 0 || ref.size == size))
            return p;
    }
    return nullptr;
}

void Kiv::clearDescriptions()
{
    m_descriptionsPath.clear();
    m_descriptionsLoaded = false;
}

void Kiv::releaseCalibration(ICalibration* calibration)
{
    if (!calibration || calibration != m_calibration)
        return;
    m_calibration->destroyed.disconnect(m_destroyedConnection);
    m_destroyedConnection = {};
    m_calibration = nullptr;
    m_calibrationData = nullptr;
}

} // namespace orvocom
