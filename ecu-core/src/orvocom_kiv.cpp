#include "orvocom/orvocom_kiv.h"

#include "orvo/orvo_dom.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_units_unitsmodel.h"
#include "orvo/orvo_units_unitsystem.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kivaddressindex.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <algorithm>
#include <bit>
#include <mutex>

namespace orvocom {

namespace {

constexpr const char* RegisterNames[] = {"PCTL", "PACK", "STAT1", "SCMD1", "SCMD2", ""};
constexpr KivObjectId FixedStringKinds[] = {TitleId, CalibrationNameId, AuthorId, SerialNumberId, FeatureStatId,
                                            FeatureCtrlId};

std::mutex& loaderLock()
{
    static std::mutex m;
    return m;
}

Kiv::Loader& loader()
{
    static Kiv::Loader l;
    return l;
}

// Fills a field of a fixed width with spaces; a text of that length or longer stays.
orvo::String padded(const orvo::String& text, std::size_t width)
{
    orvo::String s = text;
    while (s.length() < width)
        s += L" ";
    return s;
}

template <class T>
T* itemAs(const EcuItemCollection& table, std::int32_t index)
{
    return static_cast<T*>(table.at(index));
}

template <class T>
T* findAs(const EcuItemCollection& table, const orvo::String& name, const LookupOptions& options)
{
    return static_cast<T*>(table.findByName(name, options));
}

} // namespace

bool operator==(const Kiv::ConnectionRecord& a, const Kiv::ConnectionRecord& b)
{
    return a.name == b.name && a.number == b.number && a.texts == b.texts && a.protocol == b.protocol;
}

Kiv::Kiv()
    : m_defaultProtocol(ProtocolSelection::definitionDefault()),
      m_definitionUnits(std::make_unique<orvo::units::UnitsModel>()),
      m_userUnits(std::make_unique<orvo::units::UnitsModel>())
{
    buildBuiltIns();
    padIdentityTexts();
}

void Kiv::buildBuiltIns()
{
    for (std::size_t i = 0; i < RegisterCount; ++i) {
        m_registers[i] = std::make_unique<EcuRegister>(this);
        m_registers[i]->KivItem::setName(orvo::String(RegisterNames[i]));
        m_registers[i]->setIndex(std::int32_t(i));
    }
    m_logBuffer = std::make_unique<EcuLogBuffer>(this);
    for (std::size_t i = 0; i < FixedStringCount; ++i)
        m_fixedStrings[i] = std::make_unique<EcuString>(this, objectTypeName(FixedStringKinds[i]));
    m_security = std::make_unique<Security>(this);
}

Kiv::Kiv(const Kiv& other)
    : orvo::RefCountedGuardedObject(), headerFields(other.headerFields), headerText(other.headerText),
      fileVersion(other.fileVersion), timings(other.timings), xcp(other.xcp), blobs(other.blobs), m_ecuName(other.m_ecuName),
      m_ecuVersion(other.m_ecuVersion), m_versionText(other.m_versionText), m_identity(other.m_identity),
      m_keepIdentityWidths(other.m_keepIdentityWidths), m_upgradeOnly(other.m_upgradeOnly), m_endianMode(other.m_endianMode),
      m_descriptionsPath(other.m_descriptionsPath), m_defaultProtocol(other.m_defaultProtocol),
      m_connections(other.m_connections), m_metaEntries(other.m_metaEntries),
      m_dynamicNamesEnabled(other.m_dynamicNamesEnabled), m_unsecurePages(other.m_unsecurePages),
      m_changeCounter(other.m_changeCounter), m_hasLogCodeOptions(other.m_hasLogCodeOptions),
      m_hasChannelMapLinks(other.m_hasChannelMapLinks),
      m_definitionUnits(std::make_unique<orvo::units::UnitsModel>(*other.m_definitionUnits)),
      m_userUnits(std::make_unique<orvo::units::UnitsModel>(*other.m_userUnits))
{
    flags[0] = other.flags[0];
    flags[1] = other.flags[1];
    filePath = other.filePath;
    logSize = other.logSize;
    userUnitsText = other.userUnitsText;
    accessLists = other.accessLists;
    for (std::size_t i = 0; i < RegisterCount; ++i) {
        m_registers[i].reset(other.m_registers[i]->clone());
        m_registers[i]->setKiv(this);
    }
    m_logBuffer.reset(other.m_logBuffer->clone());
    m_logBuffer->setKiv(this);
    for (std::size_t i = 0; i < FixedStringCount; ++i) {
        m_fixedStrings[i].reset(other.m_fixedStrings[i]->clone());
        m_fixedStrings[i]->setKiv(this);
    }
    m_security = std::make_unique<Security>(*other.m_security);
    for (SecurityChar& c : m_security->chars)
        c.setKiv(this);
    if (other.m_dataStream) {
        m_dataStream.reset(other.m_dataStream->clone());
        m_dataStream->setKiv(this);
    }
    other.m_options.assignClones(m_options, this);
    other.m_parameters.assignClones(m_parameters, this);
    other.m_tables.assignClones(m_tables, this);
    other.m_maps.assignClones(m_maps, this);
    other.m_regions.assignClones(m_regions, this);
    other.m_userScalars.assignClones(m_userScalars, this);
    other.m_strings.assignClones(m_strings, this);
    other.m_logMaps.assignClones(m_logMaps, this);
    other.m_enumerations.assignClones(m_enumerations, this);
    other.m_parameterTables.assignClones(m_parameterTables, this);
    other.m_profiles.assignClones(m_profiles, this);
    other.m_categories.assignClones(m_categories, this);
    if (other.m_unitsDatabase)
        m_unitsDatabase = std::make_shared<orvo::units::UnitSystem>(*other.m_unitsDatabase);
}

Kiv::~Kiv()
{
    if (m_calibration)
        m_calibration->destroyed.disconnect(m_destroyedConnection);
}

void Kiv::padIdentityTexts()
{
    if (m_keepIdentityWidths)
        return;
    m_ecuName = padded(m_ecuName, 8);
    m_ecuVersion = padded(m_ecuVersion, 5);
}

void Kiv::setEcuName(const orvo::String& name)
{
    m_ecuName = name;
    padIdentityTexts();
    m_identity.setString("Name", m_ecuName);
}

void Kiv::setEcuVersion(const orvo::String& version)
{
    m_ecuVersion = version;
    m_versionText.clear();
    padIdentityTexts();
    m_identity.setString("Version", m_ecuVersion);
}

void Kiv::setIdentity(const EcuIdentity& identity)
{
    m_identity = identity;
    m_versionText.clear();
    setMetaValue(L"IDENTITY", orvo::FromUtf8(m_identity.toJson()));
}

const orvo::String& Kiv::getVersion() const
{
    if (m_versionText.empty())
        m_versionText = m_identity.getVersion();
    return m_versionText;
}

orvo::String Kiv::getVersionSuffix() const
{
    const orvo::String& v = getVersion();
    return v.empty() ? orvo::String() : L"." + v;
}

std::string Kiv::getIdentityDescription() const
{
    return orvo::ToUtf8(m_identity.getDescription());
}

bool Kiv::matchesIdentity(const EcuIdentity& identity) const
{
    return m_identity.compare(identity);
}

bool Kiv::matchesCalibration(const ICalibration* calibration) const
{
    const Kiv* other = calibration ? calibration->getKiv() : nullptr;
    return other && m_identity.compare(other->identity());
}

EcuRegister* Kiv::getRegister(std::int32_t index) const
{
    return index >= 0 && std::size_t(index) < RegisterCount ? m_registers[std::size_t(index)].get() : nullptr;
}

EcuString* Kiv::getFixedString(KivObjectId kind) const
{
    for (std::size_t i = 0; i < FixedStringCount; ++i)
        if (FixedStringKinds[i] == kind)
            return m_fixedStrings[i].get();
    return nullptr;
}

SecurityChar* Kiv::getSecurityChar(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= Security::CharCount)
        return nullptr;
    return &m_security->chars[std::size_t(index)];
}

DataStream* Kiv::getDataStream(bool ignore) const
{
    return ignore ? nullptr : m_dataStream.get();
}

void Kiv::setDataStream(std::unique_ptr<DataStream> stream)
{
    m_dataStream = std::move(stream);
    if (m_dataStream)
        m_dataStream->setKiv(this);
    clearAddressIndex();
}

EcuItemCollection* Kiv::table(KivObjectId kind)
{
    return const_cast<EcuItemCollection*>(static_cast<const Kiv*>(this)->table(kind));
}

const EcuItemCollection* Kiv::table(KivObjectId kind) const
{
    switch (kind) {
    case OptionId: return &m_options;
    case ParameterId: return &m_parameters;
    case TableId: return &m_tables;
    case MapId: return &m_maps;
    case StringId: return &m_strings;
    case UserScalarId: return &m_userScalars;
    case EnumerationId: return &m_enumerations;
    case ParameterTableId: return &m_parameterTables;
    case ProfileId: return &m_profiles;
    case LogMapId: return &m_logMaps;
    case CategoryId: return &m_categories;
    default: return nullptr;
    }
}

Option* Kiv::getOption(std::int32_t index) const { return itemAs<Option>(m_options, index); }
Parameter* Kiv::getParameter(std::int32_t index) const { return itemAs<Parameter>(m_parameters, index); }
Table* Kiv::getTable(std::int32_t index) const { return itemAs<Table>(m_tables, index); }
Map* Kiv::getMap(std::int32_t index) const { return itemAs<Map>(m_maps, index); }
Region* Kiv::getRegion(std::int32_t index) const { return itemAs<Region>(m_regions, index); }
UserScalar* Kiv::getUserScalar(std::int32_t index) const { return itemAs<UserScalar>(m_userScalars, index); }
EcuString* Kiv::getString(std::int32_t index) const { return itemAs<EcuString>(m_strings, index); }
LogMap* Kiv::getLogMap(std::int32_t index) const { return itemAs<LogMap>(m_logMaps, index); }
Enumeration* Kiv::getEnumeration(std::int32_t index) const { return itemAs<Enumeration>(m_enumerations, index); }
ParameterTable* Kiv::getParameterTable(std::int32_t index) const
{
    return itemAs<ParameterTable>(m_parameterTables, index);
}
Category* Kiv::getCategory(std::int32_t index) const { return itemAs<Category>(m_categories, index); }
Profile* Kiv::getProfile(std::int32_t index) const { return itemAs<Profile>(m_profiles, index); }

LogMapTarget* Kiv::getLogMapTarget(std::int32_t logMapIndex) const
{
    const LogMap* logMap = getLogMap(logMapIndex);
    return logMap ? logMap->getTarget() : nullptr;
}

Option* Kiv::findOption(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Option>(m_options, name, o);
}
Parameter* Kiv::findParameter(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Parameter>(m_parameters, name, o);
}
Table* Kiv::findTable(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Table>(m_tables, name, o);
}
Map* Kiv::findMap(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Map>(m_maps, name, o);
}
UserScalar* Kiv::findUserScalar(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<UserScalar>(m_userScalars, name, o);
}
Category* Kiv::findCategory(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Category>(m_categories, name, o);
}
Profile* Kiv::findProfile(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Profile>(m_profiles, name, o);
}
ParameterTable* Kiv::findParameterTable(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<ParameterTable>(m_parameterTables, name, o);
}
Enumeration* Kiv::findEnumeration(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<Enumeration>(m_enumerations, name, o);
}
LogMap* Kiv::findLogMap(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<LogMap>(m_logMaps, name, o);
}
EcuString* Kiv::findString(const orvo::String& name, const LookupOptions& o) const
{
    return findAs<EcuString>(m_strings, name, o);
}

LogMapTarget* Kiv::findLogMapTarget(const orvo::String& name, const LookupOptions& o) const
{
    const LogMap* logMap = findLogMap(name, o);
    return logMap ? logMap->getTarget() : nullptr;
}

MetaObject* Kiv::findObject(std::int32_t kind, const orvo::String& name, const LookupOptions& o) const
{
    switch (kind) {
    case OptionId: return findOption(name, o);
    case ParameterId: return findParameter(name, o);
    case TableId: return findTable(name, o);
    case MapId: return findMap(name, o);
    case StringId: return findString(name, o);
    case UserScalarId: return findUserScalar(name, o);
    case EnumerationId: return findEnumeration(name, o);
    case ParameterTableId: return findParameterTable(name, o);
    case ProfileId: return findProfile(name, o);
    case LogMapId: return findLogMap(name, o);
    case CategoryId: return findCategory(name, o);
    case LogMapTargetId: return findLogMapTarget(name, o);
    default: return nullptr;
    }
}

KivItem* Kiv::addItem(std::unique_ptr<KivItem> item)
{
    EcuItemCollection* target = item->asRegion() ? &m_regions : table(item->getObjectType());
    if (!target)
        throw orvo::Exception(orvo::translate(orvo::String("Kiv::addItem: the item's kind has no table")));
    item->setKiv(this);
    if (item->getObjectType() == OptionId && orvo::StartsWith(item->getName(), orvo::String(L"log code ")))
        m_hasLogCodeOptions = true;
    clearAddressIndex();
    return target->add(std::move(item));
}

Region* Kiv::createRegion()
{
    return static_cast<Region*>(addItem(std::make_unique<Region>(this)));
}

Parameter* Kiv::createParameter()
{
    return static_cast<Parameter*>(addItem(std::make_unique<Parameter>(this)));
}

Table* Kiv::createTable()
{
    return static_cast<Table*>(addItem(std::make_unique<Table>(this)));
}

Category* Kiv::createCategory()
{
    return static_cast<Category*>(addItem(std::make_unique<Category>(this)));
}

Parameter* Kiv::insertParameter(std::unique_ptr<Parameter> channel, std::int32_t position)
{
    clearAddressIndex();
    channel->setKiv(this);
    Parameter* inserted = static_cast<Parameter*>(m_parameters.insert(std::move(channel), position));
    renumberChannelReferencesFrom(inserted->getIndex());
    return inserted;
}

void Kiv::renumberChannelReferencesFrom(std::int32_t inserted)
{
    // The channels behind the new one moved up by one; highest first, so that no reference
    // moves twice. References to channels before it, and to none, stay.
    for (std::int32_t k = m_parameters.count() - 1; k > inserted; --k)
        renumberChannel(k - 1, k);
}

UserScalar* Kiv::addAssignedUserScalar(std::unique_ptr<UserScalar> scalar)
{
    scalar->setKiv(this);
    UserScalar* raw = scalar.get();
    m_assignedUserScalars.add(std::move(scalar));
    return raw;
}

bool Kiv::removeAssignedUserScalar(UserScalar* scalar)
{
    for (std::int32_t i = 0; i < m_assignedUserScalars.count(); ++i) {
        if (m_assignedUserScalars.at(i) == scalar) {
            m_assignedUserScalars.removeAt(i);
            return true;
        }
    }
    return false;
}

void Kiv::forEachTable(const std::function<void(EcuItemCollection&)>& f)
{
    for (EcuItemCollection* t : {&m_options, &m_parameters, &m_tables, &m_maps, &m_regions, &m_userScalars,
                                 &m_strings, &m_logMaps, &m_enumerations, &m_parameterTables, &m_profiles,
                                 &m_categories})
        f(*t);
}

void Kiv::reindexAll()
{
    forEachTable([](EcuItemCollection& t) { t.reindex(); });
}

void Kiv::onItemRenamed(KivItem* item)
{
    if (!item)
        return;
    const KivObjectId kind = item->getObjectType();
    if (kind == LogMapTargetId) {
        m_logMaps.setDirty();
        return;
    }
    if (EcuItemCollection* t = table(kind))
        t->setDirty();
}

void Kiv::resetAllChannelValues()
{
    for (std::int32_t i = 0; i < m_parameters.count(); ++i)
        getParameter(i)->resetSeenRange();
}

void Kiv::setUserScalarsEnabled(bool enabled)
{
    for (std::int32_t i = 0; i < m_userScalars.count(); ++i)
        getUserScalar(i)->setActive(enabled);
    notifyKivChanged();
}

void Kiv::notifyKivChanged()
{
    ++m_changeCounter;
    changeSignal.emit(this);
}

const Kiv::MetaEntry* Kiv::findMetaEntry(const orvo::String& key) const
{
    for (const MetaEntry& e : m_metaEntries)
        if (!e.empty() && e.front() == key)
            return &e;
    return nullptr;
}

orvo::String Kiv::getPinConfig() const
{
    const MetaEntry* e = findMetaEntry(L"pin_config");
    return e && e->size() >= 2 ? (*e)[1] : orvo::String();
}

std::vector<Kiv::Blob> Kiv::getBlobs() const
{
    std::vector<Blob> result;
    for (const MetaEntry& e : m_metaEntries) {
        if (e.size() < 4 || e.front() != L"BLOB")
            continue;
        Blob b;
        b.name = e[1];
        bool ok = false;
        b.first = orvo::StringToInt(e[2], &ok, 10);
        b.second = orvo::StringToInt(e[3], &ok, 10);
        result.push_back(b);
    }
    return result;
}

void Kiv::addSystemConstants(const std::function<void(const orvo::String&, const orvo::String&)>& add) const
{
    const MetaEntry* e = findMetaEntry(L"SYSTEM_CONSTANTS");
    if (!e)
        return;
    for (std::size_t i = 1; i + 1 < e->size(); i += 2)
        add((*e)[i], (*e)[i + 1]);
}

EcuString* Kiv::getSerialNumberObject() const
{
    if (EcuString* oem = findString(L"SERIAL_OEM"))
        return oem;
    return getFixedString(SerialNumberId);
}

bool Kiv::hasSerialNumber() const
{
    const EcuString* s = getSerialNumberObject();
    return s && s->dataRef().hasAddress() && s->length() != 0;
}

EcuString* Kiv::getUniqueIdObject() const
{
    return findString(L"UNIQUE_ID");
}

Parameter* Kiv::findAnalogInput(std::int32_t number) const
{
    return findParameter(orvo::String(L"Analog %0").arg(number, 2, 10, '0').str());
}

const Kiv::ConnectionRecord* Kiv::getConnection(std::int32_t index) const
{
    return index >= 0 && std::size_t(index) < m_connections.size() ? &m_connections[std::size_t(index)] : nullptr;
}

std::int32_t Kiv::findConnectionIndex(const ConnectionRecord& record) const
{
    for (std::size_t i = 0; i < m_connections.size(); ++i)
        if (m_connections[i] == record)
            return std::int32_t(i);
    return -1;
}

const ProtocolSelection& Kiv::getConnectionProtocol(const ConnectionRecord& record) const
{
    const ConnectionRecord* match = getConnection(findConnectionIndex(record));
    if (!match || match->protocol.isInvalid())
        return m_defaultProtocol;
    return match->protocol;
}

bool Kiv::isInCalibrationRegion(const EcuDataRef& code) const
{
    for (std::int32_t i = 0; i < m_regions.count(); ++i)
        if (getRegion(i)->containsAddress(code.address))
            return true;
    return false;
}

bool Kiv::isInAnyRegion(const EcuDataRef& range) const
{
    return isInCalibrationRegion(range);
}

bool Kiv::isWritableRange(const EcuDataRef& range) const
{
    const Region* region = findRegion(range);
    return !region || region->memoryType() == 5 || region->memoryType() == 8;
}

bool Kiv::isInUnsecurePages(const EcuDataRef& code) const
{
    for (const EcuDataRef& page : m_unsecurePages)
        if (page.addressExtension == code.addressExtension && code.address >= page.address &&
            std::uint64_t(code.address) < std::uint64_t(page.address) + page.size)
            return true;
    return false;
}

Region* Kiv::findRegion(const EcuDataRef& ref) const
{
    for (std::int32_t i = 0; i < m_regions.count(); ++i)
        if (getRegion(i)->containsAddress(ref.address))
            return getRegion(i);
    return nullptr;
}

void Kiv::findObjectsOverlapping(const EcuDataRef& range, std::vector<EcuObject*>& objects) const
{
    if (!m_addressIndex) {
        m_addressIndex = std::make_unique<KivAddressIndex>();
        m_addressIndex->build(*this);
    }
    std::set<EcuObject*> found;
    m_addressIndex->findObjects(range, found);
    objects.assign(found.begin(), found.end());
}

std::vector<EcuObject*> Kiv::findObjectsOverlapping(const EcuDataRef& range) const
{
    std::vector<EcuObject*> objects;
    findObjectsOverlapping(range, objects);
    return objects;
}

void Kiv::clearAddressIndex() const
{
    m_addressIndex.reset();
}

EcuComCode Kiv::adjustComCode(std::uint8_t byteMask, const EcuComCode& code) const
{
    const std::uint32_t byteCount = std::uint32_t(std::popcount(unsigned(byteMask)));
    const std::uint32_t elementSize = code.byteSize();
    const std::uint32_t offset = std::min<std::uint32_t>(std::uint32_t(std::countr_zero(unsigned(byteMask) | 0x100u)), 8);
    EcuComCode adjusted = code;
    if (byteCount == 0 || !adjusted.setByteSize(byteCount))
        throw orvo::Exception(orvo::translate(orvo::String("Kiv::adjustComCode: Invalid byte count.")));
    if (m_endianMode == 1)
        adjusted.setAddress(code.address() + offset);
    else if (m_endianMode == 2)
        adjusted.setAddress(code.address() + elementSize - offset - byteCount);
    else
        throw orvo::Exception(orvo::translate(orvo::String("Kiv::adjustComCode: Unsupported Endian Mode")));
    return adjusted;
}

void Kiv::setCalibration(ICalibration* calibration)
{
    m_calibrationData = nullptr;
    if (calibration != m_calibration) {
        if (m_calibration)
            m_calibration->destroyed.disconnect(m_destroyedConnection);
        m_calibration = calibration;
        m_destroyedConnection = {};
        if (calibration)
            m_destroyedConnection = calibration->destroyed.connect(this, &Kiv::calibrationDestroyed);
    }
    if (m_calibration)
        m_calibrationData = m_calibration->getCalibration();
    for (std::int32_t i = 0; i < m_regions.count(); ++i)
        getRegion(i)->bindCalibration(calibration);
    KivObjectIterator it;
    for (it.reset(this); it != KivObjectIterator::end(); it.next())
        it.current()->bindCalibration(calibration);
}

void Kiv::calibrationDestroyed(ICalibration* calibration)
{
    if (calibration != m_calibration)
        return;
    m_calibration = nullptr;
    m_calibrationData = nullptr;
    m_destroyedConnection = {};
}

void Kiv::setUnits(const orvo::units::UnitsModel& units)
{
    *m_definitionUnits = units;
    m_unitsDatabase.reset();
}

void Kiv::setUserUnits(const orvo::units::UnitsModel& units)
{
    *m_userUnits = units;
    userUnitsText.clear();
    m_unitsDatabase.reset();
}

void Kiv::rebuildUnitsDatabase()
{
    m_unitsDatabase.reset();
    unitsDatabase();
    for (std::int32_t i = 0; i < m_userScalars.count(); ++i)
        getUserScalar(i)->clearCaches();
}

const orvo::units::UnitsModel& Kiv::definitionUnits() const
{
    return *m_definitionUnits;
}

const orvo::units::UnitSystem& Kiv::unitsDatabase() const
{
    if (!m_unitsDatabase) {
        // The built-in units with the definition's and the user's quantities laid over them.
        auto database = std::make_shared<orvo::units::UnitSystem>();
        orvo::units::UnitsModel extra(*m_definitionUnits);
        for (int i = 0; i < m_userUnits->quantityCount(); ++i)
            extra.appendQuantity(m_userUnits->quantity(i));
        try {
            database->setUserUnits(std::move(extra));
        } catch (const orvo::Exception&) {
            // Malformed extra units leave the built-in table.
        }
        const_cast<Kiv*>(this)->m_unitsDatabase = database;
    }
    return *m_unitsDatabase;
}

orvo::String Kiv::unitsDisplayText(const orvo::units::UnitID& units) const
{
    return unitsDatabase().merged().displayText(units);
}

bool Kiv::findUnitConversion(const orvo::units::UnitID& from, const orvo::units::UnitID& to,
                             orvo::units::UnitConversion& conversion) const
{
    const orvo::units::UnitSystem& db = unitsDatabase();
    try {
        orvo::units::UnitConversion c;
        if (db.convert(from, to, c)) {
            conversion = c;
            return true;
        }
        if (from.isEmpty())
            return false;
        orvo::units::UnitID source = from, target = to;
        db.resolve(source);
        db.resolve(target);
        if (db.convert(source, target, c)) {
            conversion = c;
            return true;
        }
    } catch (const orvo::Exception&) {
        // A loop through relative units converts nothing.
    }
    return false;
}

void Kiv::loadDescriptions()
{
    if (m_descriptionsLoaded)
        return;
    m_descriptionsLoaded = true;
    if (m_descriptionsPath.empty())
        return;
    orvo::Dom dom;
    try {
        orvo::TFileStream file(m_descriptionsPath, orvo::TFileStream::ModeRead);
        orvo::XmlFormat format;
        format.throwOnError = false;
        if (!format.read(dom, file, orvo::CP_Utf8).ok)
            return;
    } catch (const std::exception&) {
        return; // an unreadable file is not an error of the definition
    }
    const orvo::DomElement* root = nullptr;
    for (const auto& node : dom.document().children())
        if (const orvo::DomElement* e = node->asElement()) {
            root = e;
            break;
        }
    if (!root || root->name() != L"descriptions")
        return;
    static const std::pair<const wchar_t*, KivObjectId> kinds[] = {
        {L"param", ParameterId}, {L"option", OptionId},  {L"table", TableId},         {L"map", MapId},
        {L"logmap", LogMapId},   {L"logtarget", LogMapTargetId}, {L"paramtable", ParameterTableId},
    };
    const LookupOptions exact{true, true};
    for (const auto& node : root->children()) {
        const orvo::DomElement* e = node->asElement();
        if (!e)
            continue;
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                       [&](const auto& k) { return e->name() == k.first; });
        if (kind == std::end(kinds))
            continue;
        bool hasName = false;
        const orvo::String name = e->attribute(L"name", hasName);
        if (!hasName)
            continue;
        MetaObject* object = findObject(kind->second, name, exact);
        if (!object)
            continue;
        orvo::String text;
        for (const auto& child : e->children())
            if (!child->asElement())
                text += child->text();
        object->setLongDescription(text);
        bool hasTip = false;
        const orvo::String tip = e->attribute(L"tip", hasTip);
        if (hasTip)
            object->setTip(tip);
    }
}

void Kiv::setLoader(Loader l)
{
    std::lock_guard<std::mutex> lock(loaderLock());
    loader() = std::move(l);
}

orvo::RefCountedGuardedPtr<Kiv> Kiv::loadKivForIdentity(const EcuIdentity& identity)
{
    Loader l;
    {
        std::lock_guard<std::mutex> lock(loaderLock());
        l = loader();
    }
    return l ? l(identity) : orvo::RefCountedGuardedPtr<Kiv>();
}

const EcuIdentity& definitionIdentity(const orvo::GuardedPtr<Kiv>& definition)
{
    const Kiv* kiv = definition.get();
    if (!kiv)
        throw orvo::Exception(orvo::translate(orvo::String("Invalid ECU definition pointer")));
    return kiv->identity();
}

} // namespace orvocom
