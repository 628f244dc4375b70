#include "orvocom/orvocom_calibration.h"

#include "orvo/orvo_digest.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitid.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_pinmodel.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_regionchecksumsequence.h"
#include "orvocom/orvocom_userscalar.h"

#include <algorithm>
#include <cstring>

namespace orvocom {

namespace {

constexpr std::uint64_t PageSize = 4096;

std::uint64_t readNumber(const std::uint8_t* bytes, std::uint32_t width)
{
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < width; ++i)
        v |= std::uint64_t(bytes[i]) << (8 * i);
    return v;
}

// A stored checksum as an integer: floating values truncated.
std::int64_t checksumInteger(const Var& v)
{
    return v.isFloating() ? v.toInt64() : std::int64_t(v.payload);
}

} // namespace

Calibration::Calibration(Kiv* kiv)
    : m_kiv(kiv), m_producerProduct(productName()), m_producerVersion(productVersion()),
      m_producerVendor(vendorName()), m_pinout(EcuDefExtension::create())
{
    initialiseFromDefinition();
}

void Calibration::initialiseFromDefinition()
{
    buildRegionTable();
    const Kiv* kiv = m_kiv.get();
    if (kiv) {
        const std::int32_t n = kiv->regions().count();
        m_regionData.assign(std::size_t(n), {});
        m_loadedData.assign(std::size_t(n), {});
        m_regionStates.assign(std::size_t(n), {});
        for (std::int32_t i = 0; i < n; ++i) {
            if (!isStoredRegion(i))
                continue;
            const std::size_t length = m_regionTable[std::size_t(i)].length;
            m_regionData[std::size_t(i)].assign(length, 0);
            m_loadedData[std::size_t(i)].assign(length, 0);
            m_regionStates[std::size_t(i)].assign(length, 0);
        }
        for (std::int32_t i = 0; i < kiv->table(LogMapId)->count(); ++i) {
            const LogMap* logMap = kiv->getLogMap(i);
            m_logMapData[logMap] = makeCells(*logMap);
        }
        createUserScalarSetups();
    }
    rebuildPinout();
}

Calibration::Calibration(const Calibration& other)
    : ICalibration(other), m_kiv(other.m_kiv ? new Kiv(*other.m_kiv) : nullptr),
      m_producerProduct(productName()), m_producerVersion(productVersion()), m_producerVendor(vendorName()),
      m_pinout(EcuDefExtension::create())
{
    buildRegionTable();
    m_producerProduct = other.m_producerProduct;
    m_producerVersion = other.m_producerVersion;
    m_producerVendor = other.m_producerVendor;
    m_regionData = other.m_regionData;
    m_loadedData = other.m_loadedData;
    m_regionStates = other.m_regionStates;
    if (const Kiv* kiv = m_kiv.get()) {
        for (const auto& [source, cells] : other.m_logMapData) {
            for (std::int32_t i = 0; i < kiv->table(LogMapId)->count(); ++i) {
                const LogMap* mine = kiv->getLogMap(i);
                if (mine->getDisplayName(nullptr) == source->getDisplayName(nullptr))
                    m_logMapData[mine] = cells;
            }
        }
        for (std::int32_t i = 0; i < kiv->table(LogMapId)->count(); ++i)
            m_logMapData.try_emplace(kiv->getLogMap(i), makeCells(*kiv->getLogMap(i)));
    }
    for (const auto& [number, page] : other.m_sparseStore)
        m_sparseStore.emplace(number, std::make_unique<Page>(*page));
    m_notes = other.m_notes;
    m_extensionSources = other.m_extensionSources;
    buildRegionTable();
    rebuildPinout();
    if (m_kiv)
        m_kiv->setCalibration(this);
    createUserScalarSetups();
}

// A bound definition unbinds itself when the interface announces the destruction.
Calibration::~Calibration() = default;

SwitchModel* Calibration::getSwitchModel()
{
    if (!m_switchModel)
        m_switchModel = new SwitchModel(this);
    return m_switchModel.get();
}

PwmPinModel* Calibration::getPwmPinModel()
{
    if (!m_pwmPinModel)
        m_pwmPinModel = new PwmPinModel(this);
    return m_pwmPinModel.get();
}

OutPinModel* Calibration::getOutPinModel()
{
    if (!m_outPinModel)
        m_outPinModel = new OutPinModel(this);
    return m_outPinModel.get();
}

A2DPinModel* Calibration::getA2DPinModel()
{
    if (!m_a2dPinModel)
        m_a2dPinModel = new A2DPinModel(this);
    return m_a2dPinModel.get();
}

orvo::RefCountedGuardedPtr<Calibration> Calibration::create(Kiv* kiv)
{
    return orvo::RefCountedGuardedPtr<Calibration>(new Calibration(kiv));
}

orvo::RefCountedGuardedPtr<Calibration> Calibration::createFrom(ICalibration& source)
{
    if (Calibration* c = source.asCalibration())
        return orvo::RefCountedGuardedPtr<Calibration>(c->clone());
    if (Calibration* c = source.getCalibration())
        return orvo::RefCountedGuardedPtr<Calibration>(c->clone());
    const Kiv* kiv = source.getKiv();
    if (!kiv)
        return nullptr;
    orvo::RefCountedGuardedPtr<Kiv> definition = Kiv::loadKivForIdentity(kiv->identity());
    if (!definition)
        return nullptr;
    orvo::RefCountedGuardedPtr<Calibration> copy(new Calibration(definition.get()));
    definition->setCalibration(copy.get());
    copy->copyFromCompatible(source);
    return copy;
}

bool Calibration::sameRegionLayout(const Kiv* mine, const Kiv* theirs)
{
    if (!mine || !theirs)
        return false;
    if (mine->ecuName() + mine->getVersion() != theirs->ecuName() + theirs->getVersion())
        return false;
    const std::int32_t n = mine->regions().count();
    if (n != theirs->regions().count())
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        const Region* a = mine->getRegion(i);
        const Region* b = theirs->getRegion(i);
        if (!(a->getRange() == b->getRange()) || a->checksumLocation().address != b->checksumLocation().address)
            return false;
    }
    return true;
}

bool Calibration::copyFromCompatible(ICalibration& source)
{
    const Kiv* mine = m_kiv.get();
    if (!sameRegionLayout(mine, source.getKiv()))
        return false;
    const std::int32_t n = mine->regions().count();
    for (std::int32_t i = 0; i < n; ++i) {
        std::vector<std::uint8_t>& data = m_regionData[std::size_t(i)];
        if (data.empty())
            continue;
        EcuDataRef range = mine->getRegion(i)->getRange();
        range.size = std::uint32_t(data.size());
        source.readBytes(range, data.data(), m_regionStates[std::size_t(i)].data());
    }
    ++m_changeCounter;
    return true;
}

void Calibration::buildRegionTable()
{
    m_regionTable.clear();
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
        const EcuDataRef range = kiv->getRegion(i)->getRange();
        m_regionTable.push_back(RegionRecord{range.address, range.size, range.addressExtension});
    }
}

void Calibration::createUserScalarSetups()
{
    m_userScalarSetups.clear();
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    for (std::int32_t i = 0; i < kiv->table(UserScalarId)->count(); ++i)
        m_userScalarSetups.push_back(UserScalarSetup{});
}

std::int32_t Calibration::regionIndexOf(std::uint32_t address) const
{
    for (std::size_t i = 0; i < m_regionTable.size(); ++i) {
        const RegionRecord& r = m_regionTable[i];
        if (address >= r.start && std::uint64_t(address) < std::uint64_t(r.start) + r.length)
            return std::int32_t(i);
    }
    return -1;
}

bool Calibration::isStoredRegion(std::int32_t index) const
{
    const Kiv* kiv = m_kiv.get();
    const Region* region = kiv ? kiv->getRegion(index) : nullptr;
    return !region || region->isStored();
}

Calibration::Page& Calibration::page(std::uint64_t number)
{
    auto& slot = m_sparseStore[number];
    if (!slot) {
        slot = std::make_unique<Page>();
        std::memset(slot->data, 0, sizeof slot->data);
        std::memset(slot->states, StateUnknown, sizeof slot->states);
    }
    return *slot;
}

void Calibration::sparseRead(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    const std::uint64_t base = (std::uint64_t(range.addressExtension) << 48) + range.address;
    for (std::uint64_t i = 0; i < range.size; ++i) {
        const std::uint64_t key = base + i;
        Page& p = page(key / PageSize);
        if (bytes)
            bytes[i] = p.data[key % PageSize];
        if (states)
            states[i] = p.states[key % PageSize];
    }
}

EcuRaw Calibration::readRaw(const EcuDataRef& range, std::uint8_t* state)
{
    const std::int32_t r = regionIndexOf(range.address);
    for (CalibrationReadObserver* observer : m_readObservers)
        observer->calibrationRead(range, r >= 0);
    const std::uint32_t length = std::min<std::uint32_t>(range.size, 8);
    std::uint8_t bytes[8] = {};
    if (r >= 0 && isStoredRegion(r) && !m_regionData[std::size_t(r)].empty()) {
        const std::vector<std::uint8_t>& data = m_regionData[std::size_t(r)];
        const std::size_t offset = range.address - m_regionTable[std::size_t(r)].start;
        // Bytes past the region's end read as 0; nothing is read outside its image.
        const std::size_t available = std::min<std::size_t>(length, data.size() - std::min(offset, data.size()));
        std::copy_n(data.begin() + std::ptrdiff_t(offset), available, bytes);
        if (state)
            *state = offset < data.size() ? m_regionStates[std::size_t(r)][offset] : 0;
        return EcuRaw(bytes, std::uint8_t(length));
    }
    std::uint8_t states[8] = {};
    EcuDataRef window = range;
    window.size = length;
    sparseRead(window, bytes, states);
    if (state)
        *state = std::any_of(states, states + length, [](std::uint8_t s) { return (s & StateUnknown) != 0; })
                     ? StateUnknown
                     : 0;
    return EcuRaw(bytes, std::uint8_t(length));
}

EcuRaw Calibration::readLoadedRaw(const EcuDataRef& range)
{
    bool found = false;
    return readLoadedRawFound(range, found);
}

EcuRaw Calibration::readLoadedRawFound(const EcuDataRef& range, bool& found)
{
    const std::uint32_t length = std::min<std::uint32_t>(range.size, 8);
    const std::int32_t r = regionIndexOf(range.address);
    found = false;
    if (r < 0 || !isStoredRegion(r) || m_loadedData[std::size_t(r)].empty())
        return EcuRaw(std::uint64_t(0), std::uint8_t(length));
    const std::vector<std::uint8_t>& data = m_loadedData[std::size_t(r)];
    const std::size_t offset = range.address - m_regionTable[std::size_t(r)].start;
    std::uint8_t bytes[8] = {};
    const std::size_t available = std::min<std::size_t>(length, data.size() - std::min(offset, data.size()));
    std::copy_n(data.begin() + std::ptrdiff_t(offset), available, bytes);
    found = true;
    return EcuRaw(bytes, std::uint8_t(length));
}

bool Calibration::readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    const std::int32_t r = regionIndexOf(range.address);
    if (r >= 0 && isStoredRegion(r) && !m_regionData[std::size_t(r)].empty()) {
        const std::vector<std::uint8_t>& data = m_regionData[std::size_t(r)];
        const std::size_t offset = range.address - m_regionTable[std::size_t(r)].start;
        const std::size_t count = std::min<std::size_t>(range.size, data.size() - std::min(offset, data.size()));
        if (bytes)
            std::copy_n(data.begin() + std::ptrdiff_t(offset), count, bytes);
        if (states)
            std::copy_n(m_regionStates[std::size_t(r)].begin() + std::ptrdiff_t(offset), count, states);
        return true;
    }
    if (m_kiv && !m_kiv->isWritableRange(range))
        return false;
    sparseRead(range, bytes, states);
    return true;
}

bool Calibration::writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool)
{
    return writeRange(range, bytes, nullptr, state);
}

bool Calibration::writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes,
                                       const std::uint8_t* states, bool)
{
    return writeRange(range, bytes, states, KeepState);
}

bool Calibration::writeRange(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                             std::uint8_t state)
{
    if (range.size == 0)
        return true;
    const std::int32_t r = regionIndexOf(range.address);
    const bool locking = lockEnforcement();
    if (r >= 0 && isStoredRegion(r) && !m_regionData[std::size_t(r)].empty()) {
        std::vector<std::uint8_t>& data = m_regionData[std::size_t(r)];
        std::vector<std::uint8_t>& stateBytes = m_regionStates[std::size_t(r)];
        const std::size_t offset = range.address - m_regionTable[std::size_t(r)].start;
        bool changed = false;
        // Bytes past the region's end are dropped.
        for (std::size_t i = 0; i < range.size && offset + i < data.size(); ++i) {
            const std::size_t at = offset + i;
            if (locking && (stateBytes[at] & StateLocked) != 0)
                continue;
            if (data[at] != bytes[i]) {
                data[at] = bytes[i];
                changed = true;
            }
            const std::uint8_t wanted = states ? states[i] : state;
            if (wanted != KeepState && wanted != stateBytes[at]) {
                stateBytes[at] = wanted;
                changed = true;
            }
        }
        if (changed) {
            m_cachedHash.clear();
            notifyChanged(range);
        }
        return true;
    }
    if (m_kiv && !m_kiv->isWritableRange(range))
        return false;
    const bool insideRegion = r >= 0;
    const std::uint64_t base = (std::uint64_t(range.addressExtension) << 48) + range.address;
    bool allEqual = true;
    for (std::uint64_t i = 0; i < range.size; ++i) {
        const std::uint64_t key = base + i;
        Page& p = page(key / PageSize);
        std::uint8_t& byte = p.data[key % PageSize];
        std::uint8_t& byteState = p.states[key % PageSize];
        if (byte != bytes[i] || (byteState & StateUnknown) != 0)
            allEqual = false;
        byte = bytes[i];
        if (states)
            byteState = states[i];
        else if (insideRegion || state == KeepState)
            byteState = std::uint8_t(byteState & ~StateUnknown);
        else
            byteState = state;
    }
    if (!allEqual)
        notifyChanged(range);
    return true;
}

void Calibration::notifyChanged(const EcuDataRef& range)
{
    if (m_kiv && m_kiv->isInAnyRegion(range))
        m_pendingRegionChanges.push_back(range);
    else
        m_pendingOtherChanges.push_back(range);
    if (m_batchDepth == 0)
        flush();
}

void Calibration::closeChangeBatch()
{
    if (m_batchDepth <= 0)
        return;
    if (--m_batchDepth == 0)
        flush();
}

void Calibration::flush()
{
    // Receivers may write while they are told; their notices collect in the emptied lists and
    // go out with the next flush.
    if (!m_pendingRegionChanges.empty()) {
        Changes list;
        list.swap(m_pendingRegionChanges);
        ++m_changeCounter;
        regionChanges.emit(list);
        changes.emit(list);
        if (m_pendingRegionChanges.empty()) {
            list.clear();
            m_pendingRegionChanges.swap(list);
        }
    }
    if (!m_pendingOtherChanges.empty()) {
        Changes list;
        list.swap(m_pendingOtherChanges);
        otherChanges.emit(list);
        changes.emit(list);
    }
}

void Calibration::notifyAllRegionsChanged()
{
    if (const Kiv* kiv = m_kiv.get()) {
        for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
            const EcuDataRef range = kiv->getRegion(i)->getRange();
            if (range.size != 0)
                m_pendingRegionChanges.push_back(range);
        }
    }
    flush();
}

Calibration::LogMapCells Calibration::makeCells(const LogMap& logMap) const
{
    LogMapCells c;
    const std::size_t count = std::size_t(std::max(0, logMap.getElementCount(const_cast<Calibration*>(this))));
    const MetaObject* typed = logMap.getTarget() ? static_cast<const MetaObject*>(logMap.getTarget()) : &logMap;
    const std::uint32_t type = typed->getRawType(nullptr);
    if ((type & 0x0F) < 2) {
        c.dataType = Var::Int16;
        c.targetWidth = 2;
    } else {
        c.dataType = type;
        c.targetWidth = type & 0x0F;
    }
    c.cells.assign(count, {});
    c.targets.assign(count * c.targetWidth, 0);
    c.modifiers.assign(count, 0);
    c.cellStates.assign(count, 0);
    return c;
}

Calibration::LogMapCells* Calibration::cellsOf(const LogMap* logMap)
{
    if (!logMap)
        return nullptr;
    if (auto it = m_logMapData.find(logMap); it != m_logMapData.end())
        return &it->second;
    // Data kept for a log map of this calibration's own that answers to the same name.
    const LogMap* candidate = nullptr;
    bool sameSettings = false;
    for (const auto& own : m_ownLogMaps) {
        if (own->getName() == logMap->getName() || own->getDisplayName(nullptr) == logMap->getDisplayName(nullptr)) {
            candidate = own.get();
            if (own->hasSameSettings(*logMap)) {
                sameSettings = true;
                break;
            }
        }
    }
    LogMapCells cells = makeCells(*logMap);
    if (candidate) {
        if (auto it = m_logMapData.find(candidate);
            it != m_logMapData.end() && it->second.cells.size() == cells.cells.size() &&
            candidate->getAxisCount(this) == logMap->getAxisCount(this)) {
            cells = it->second;
            if (sameSettings)
                m_logMapData.erase(it);
        }
    }
    return &(m_logMapData[logMap] = std::move(cells));
}

std::int32_t Calibration::cellIndex(const LogMap& logMap, std::int32_t row, std::int32_t column) const
{
    auto* self = const_cast<Calibration*>(this);
    if (logMap.getAxisCount(self) != 2 || row < 0 || column < 0)
        return -1;
    const MetaObject* rows = logMap.getAxis(0, self);
    const MetaObject* columns = logMap.getAxis(1, self);
    const std::int32_t rowCount = rows ? rows->getElementCount(self) : 0;
    const std::int32_t columnCount = columns ? columns->getElementCount(self) : 0;
    if (row >= rowCount || column >= columnCount)
        return -1;
    return column + row * columnCount;
}

bool Calibration::getLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value,
                                float& weight, std::uint8_t* state)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->cells.size())
        return false;
    value = c->cells[std::size_t(i)].value;
    weight = c->cells[std::size_t(i)].weight;
    if (state)
        *state = c->cellStates[std::size_t(i)];
    return true;
}

bool Calibration::getLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, Var& raw)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->cells.size())
        return false;
    const std::uint32_t w = c->targetWidth;
    const bool known = w == 1 || w == 2 || w == 3 || w == 4 || w == 8;
    raw = Var(known ? readNumber(&c->targets[std::size_t(i) * w], w) : 0, c->dataType);
    return true;
}

bool Calibration::getLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->modifiers.size())
        return false;
    std::memcpy(&value, &c->modifiers[std::size_t(i)], 4);
    return true;
}

bool Calibration::setLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float value,
                                float weight, std::uint8_t state)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->cells.size())
        return false;
    std::uint8_t& cellState = c->cellStates[std::size_t(i)];
    if (lockEnforcement() && (cellState & StateLocked) != 0)
        return false;
    LogMapCells::Cell& cell = c->cells[std::size_t(i)];
    // An equal value is still announced when the state given differs from the cell's.
    const bool announce = cell.value != value || state != cellState;
    cell.value = value;
    cell.weight = weight;
    if (state != KeepState)
        cellState = state;
    if (announce)
        logMapChanged.emit(logMap, row, column);
    return true;
}

bool Calibration::setLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, const Var& raw)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->cells.size())
        return false;
    const std::uint32_t w = std::min<std::uint32_t>(c->targetWidth, 8);
    for (std::uint32_t b = 0; b < w; ++b)
        c->targets[std::size_t(i) * c->targetWidth + b] = std::uint8_t(raw.payload >> (8 * b));
    logMapChanged.emit(logMap, row, column);
    return true;
}

bool Calibration::setLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float value)
{
    LogMapCells* c = cellsOf(logMap);
    const std::int32_t i = c ? cellIndex(*logMap, row, column) : -1;
    if (i < 0 || std::size_t(i) >= c->modifiers.size())
        return false;
    std::memcpy(&c->modifiers[std::size_t(i)], &value, 4);
    logMapChanged.emit(logMap, row, column);
    return true;
}

void Calibration::fillStates(std::uint8_t state)
{
    for (std::vector<std::uint8_t>& states : m_regionStates)
        std::fill(states.begin(), states.end(), state);
    Changes all;
    for (const RegionRecord& r : m_regionTable)
        all.push_back(EcuDataRef{r.start, r.length, r.tag});
    announceChanges(all);
    for (auto& [logMap, cells] : m_logMapData) {
        std::fill(cells.cellStates.begin(), cells.cellStates.end(), state);
        logMapChanged.emit(logMap, -1, -1);
    }
}

void Calibration::setFileText(const orvo::String& text)
{
    if (text == m_fileText)
        return;
    m_fileText = text;
    announceChanges({});
}

void Calibration::setProperty(const orvo::String& key, const orvo::String& value)
{
    const bool differs = m_properties.find(key) != value;
    m_properties.set(key, value);
    if (differs)
        announceChanges({});
}

void Calibration::removeProperty(const orvo::String& key)
{
    const std::int32_t before = m_properties.count();
    m_properties.remove(key);
    if (m_properties.count() != before)
        announceChanges({});
}

void Calibration::clearProperties()
{
    const bool had = m_properties.count() != 0;
    m_properties.clear();
    if (had)
        announceChanges({});
}

bool Calibration::setNotes(const orvo::String& notes)
{
    if (notes != m_notes) {
        m_notes = notes;
        notesChanged.emit(this);
    }
    return true;
}

void Calibration::applyUserScalars()
{
    Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    for (std::size_t i = 0; i < m_userScalarSetups.size(); ++i) {
        UserScalar* us = kiv->getUserScalar(std::int32_t(i));
        if (!us)
            continue;
        const UserScalarSetup& setup = m_userScalarSetups[i];
        us->setUnits(orvo::units::UnitID(setup.unitsText));
        us->setFractional(setup.fractional);
        us->setFixedScaling(setup.fixedScalar, setup.fixedOffset);
        us->setActive(true);
        kiv->notifyKivChanged();
    }
}

bool Calibration::computeChecksum(std::int32_t regionIndex, std::int64_t& value)
{
    value = -1;
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return false;
    try {
        RegionChecksumSequence sequence(*kiv, regionIndex);
        while (sequence.next()) {
            const std::int32_t index = sequence.currentIndex();
            const Region* region = sequence.currentRegion();
            const std::uint32_t width = region->checksumLocation().size;
            const std::uint32_t count = width < region->length() ? region->length() - width : 0;
            const std::vector<std::uint8_t>& data = m_regionData[std::size_t(index)];
            if (data.size() < count || !sequence.add(data.data(), count))
                return false;
        }
        value = sequence.value();
        return true;
    } catch (const orvo::Exception&) {
        return false;
    }
}

bool Calibration::checksumsValid()
{
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return true;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
        const Region* region = kiv->getRegion(i);
        if (!region->hasChecksum())
            continue;
        std::int64_t computed = -1;
        computeChecksum(i, computed);
        if (checksumInteger(region->readChecksum(this)) != computed)
            return false;
    }
    return true;
}

void Calibration::fixChecksums()
{
    const Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i) {
        const Region* region = kiv->getRegion(i);
        if (!region->hasChecksum())
            continue;
        std::int64_t computed = -1;
        if (!computeChecksum(i, computed))
            continue;
        if (checksumInteger(region->readChecksum(this)) != computed)
            region->writeChecksum(this, Var(std::uint64_t(computed), Var::UInt32));
    }
}

void Calibration::addReadObserver(CalibrationReadObserver* observer)
{
    if (observer && std::find(m_readObservers.begin(), m_readObservers.end(), observer) == m_readObservers.end())
        m_readObservers.push_back(observer);
}

void Calibration::removeReadObserver(CalibrationReadObserver* observer)
{
    m_readObservers.erase(std::remove(m_readObservers.begin(), m_readObservers.end(), observer),
                          m_readObservers.end());
}

orvo::String Calibration::getCalDataHash()
{
    if (m_cachedHash.empty()) {
        orvo::Sha256Context ctx;
        orvo::Sha256Init(ctx);
        for (const std::vector<std::uint8_t>& data : m_regionData)
            orvo::Sha256Update(ctx, data.data(), data.size());
        std::uint8_t digest[32];
        orvo::Sha256Final(ctx, digest);
        char hex[65];
        for (int i = 0; i < 32; ++i) {
            static const char digits[] = "0123456789abcdef";
            hex[2 * i] = digits[digest[i] >> 4];
            hex[2 * i + 1] = digits[digest[i] & 0x0F];
        }
        hex[64] = '\0';
        m_cachedHash = orvo::String(hex);
    }
    return m_cachedHash;
}

const orvo::String* Calibration::findSystemConstant(const orvo::String& name) const
{
    const auto it = m_systemConstants.find(name);
    return it == m_systemConstants.end() ? nullptr : &it->second;
}

bool Calibration::setValueForKey(const orvo::String& key, const orvo::Variant& value)
{
    const auto it = m_settings.find(key);
    if (it != m_settings.end() && it->second == value)
        return false;
    if (value.isEmpty()) {
        if (it == m_settings.end())
            return false;
        m_settings.erase(it);
    } else {
        m_settings[key] = value;
    }
    if (key == L"SYSTEM_CONSTANTS")
        rebuildSystemConstants();
    notesChanged.emit(this);
    return true;
}

orvo::Variant Calibration::valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const
{
    const auto it = m_settings.find(key);
    return it == m_settings.end() ? defaultValue : it->second;
}

void Calibration::clearValueForKey(const orvo::String& key)
{
    m_settings.erase(key);
    if (key == L"SYSTEM_CONSTANTS")
        rebuildSystemConstants();
}

bool Calibration::hasSameData(const Calibration& other) const
{
    const Kiv* mine = m_kiv.get();
    const Kiv* theirs = other.m_kiv.get();
    if (!mine || !theirs || mine->regions().count() != theirs->regions().count())
        return false;
    for (std::size_t i = 0; i < m_regionData.size() && i < other.m_regionData.size(); ++i) {
        if (!isStoredRegion(std::int32_t(i)))
            continue;
        if (m_regionData[i] != other.m_regionData[i])
            return false;
    }
    return m_regionData.size() == other.m_regionData.size();
}

void Calibration::resizeFirstRegion(std::uint32_t length)
{
    if (m_regionData.empty())
        return;
    m_regionData[0].resize(length, 0);
    m_loadedData[0].resize(length, 0);
    m_regionStates[0].resize(length, 0);
    if (!m_regionTable.empty())
        m_regionTable[0].length = length;
    m_cachedHash.clear();
}

void Calibration::setLayoutText(const orvo::String& text)
{
    m_layoutText = orvo::ToUtf8(text);
}

void Calibration::setExtensionSources(std::vector<std::shared_ptr<ExtensionFileSource>> sources)
{
    m_extensionSources = std::move(sources);
    rebuildPinout();
}

void Calibration::setProducer(const orvo::String& product, const orvo::String& version, const orvo::String& vendor)
{
    m_producerProduct = product;
    m_producerVersion = version;
    m_producerVendor = vendor;
}

void Calibration::markLoaded()
{
    m_loadedData = m_regionData;
}

void Calibration::rebuildPinout()
{
    auto pinout = EcuDefExtension::create();
    for (const auto& source : m_extensionSources) {
        if (!source)
            continue;
        try {
            pinout->load(*source);
        } catch (const std::exception&) {
            // A document that fails adds nothing; the others still apply.
        }
    }
    m_pinout = pinout;
    rebuildSystemConstants();
    if (Kiv* kiv = m_kiv.get()) {
        for (std::int32_t i = 0; i < kiv->table(OptionId)->count(); ++i)
            kiv->getOption(i)->clearPinKinds();
    }
    pinoutChanged.emit();
}

void Calibration::rebuildSystemConstants()
{
    m_systemConstants.clear();
    if (const Kiv* kiv = m_kiv.get())
        kiv->addSystemConstants([this](const orvo::String& name, const orvo::String& value) {
            m_systemConstants[name] = value;
        });
    if (m_pinout)
        for (const auto& constant : m_pinout->systemConstants())
            if (constant)
                m_systemConstants[orvo::FromUtf8(constant->id)] = orvo::FromUtf8(constant->value);
}

} // namespace orvocom
