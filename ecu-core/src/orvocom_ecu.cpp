#include "orvocom/orvocom_ecu.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>

#include "orvo/orvo_undohandler.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_metaobject.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom/orvocom_userscalar.h"

namespace orvocom {

namespace {

std::atomic<bool> s_fixedTime{false};

// Region memory types whose writes are not recorded for undo.
constexpr std::int32_t kUnrecordedTypeA = 5;
constexpr std::int32_t kUnrecordedTypeB = 8;
constexpr std::uint8_t kLiveState = 2;
constexpr std::uint8_t kReadBackState = 7;

std::uint32_t millisecondsSinceMidnight()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return std::uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

const orvo::String& emptyText()
{
    static const orvo::String text;
    return text;
}

} // namespace

// --- WriteRawCommand ---

Ecu::WriteRawCommand::WriteRawCommand(Ecu* ecu, const EcuDataRef& range, const std::uint8_t* bytes,
                                      const std::uint8_t* states, const std::uint8_t* hint)
    : m_ecu(ecu), m_range(range), m_timeOfDay(millisecondsSinceMidnight()), m_dataDiff(range.size),
      m_stateDiff(range.size)
{
    if (hint)
        std::memcpy(m_hint, hint, sizeof m_hint);
    std::vector<std::uint8_t> oldBytes(range.size), oldStates(range.size);
    if (!ecu->readBytes(range, oldBytes.data(), oldStates.data()))
        return;
    const bool enforce = lockEnforcement();
    for (std::uint32_t i = 0; i < range.size; ++i)
    {
        // A locked byte will not change, so it carries no difference.
        if (enforce && (oldStates[i] & StateLocked))
            continue;
        m_dataDiff[i] = std::uint8_t(oldBytes[i] ^ bytes[i]);
        m_stateDiff[i] = std::uint8_t(oldStates[i] ^ states[i]);
    }
}

void Ecu::WriteRawCommand::apply()
{
    Ecu* ecu = m_ecu.get();
    if (!ecu)
        return;
    const bool enforce = lockEnforcement();
    setLockEnforcement(false);
    std::vector<std::uint8_t> bytes(m_range.size), states(m_range.size);
    if (ecu->readBytes(m_range, bytes.data(), states.data()))
    {
        for (std::uint32_t i = 0; i < m_range.size; ++i)
        {
            bytes[i] ^= m_dataDiff[i];
            states[i] ^= m_stateDiff[i];
        }
        ecu->writeThrough(m_range, bytes.data(), states.data());
    }
    setLockEnforcement(enforce);
}

bool Ecu::WriteRawCommand::mergeWith(orvo::Command* previous)
{
    auto* other = dynamic_cast<WriteRawCommand*>(previous);
    if (!other || other == this || other->m_ecu.get() != m_ecu.get() || !m_ecu)
        return false;
    const EcuDataRef& a = m_range;
    const EcuDataRef& b = other->m_range;
    if (a == b)
    {
        for (std::uint32_t i = 0; i < a.size; ++i)
        {
            m_dataDiff[i] ^= other->m_dataDiff[i];
            m_stateDiff[i] ^= other->m_stateDiff[i];
        }
        return true;
    }
    if (a.addressExtension != b.addressExtension)
        return false;
    const std::uint64_t aEnd = std::uint64_t(a.address) + a.size;
    const std::uint64_t bEnd = std::uint64_t(b.address) + b.size;
    // Overlapping or adjacent only.
    if (std::uint64_t(b.address) > aEnd || std::uint64_t(a.address) > bEnd)
        return false;
    const std::uint32_t start = std::min(a.address, b.address);
    const std::uint32_t size = std::uint32_t(std::max(aEnd, bEnd) - start);
    std::vector<std::uint8_t> data(size), states(size);
    auto mix = [&](const WriteRawCommand& c) {
        const std::uint32_t offset = c.m_range.address - start;
        for (std::uint32_t i = 0; i < c.m_range.size; ++i)
        {
            data[offset + i] ^= c.m_dataDiff[i];
            states[offset + i] ^= c.m_stateDiff[i];
        }
    };
    mix(*other);
    mix(*this);
    if (b.address < a.address)
        m_timeOfDay = other->m_timeOfDay;
    m_range = EcuDataRef{start, size, a.addressExtension};
    m_dataDiff.swap(data);
    m_stateDiff.swap(states);
    return true;
}

orvo::String Ecu::WriteRawCommand::timeText(std::uint32_t timeOfDay)
{
    if (s_fixedTime.load())
        timeOfDay = 42000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", timeOfDay / 3600000u, (timeOfDay / 60000u) % 60u,
                  (timeOfDay / 1000u) % 60u, timeOfDay % 1000u);
    return orvo::String(text);
}

void Ecu::WriteRawCommand::setFixedTime(bool on)
{
    s_fixedTime = on;
}

void Ecu::WriteRawCommand::description(orvo::String& out) const
{
    orvo::String object = orvo::translate("Unspecified");
    if (Ecu* ecu = m_ecu.get())
        if (Kiv* kiv = ecu->getKiv())
        {
            const std::vector<EcuObject*> objects = kiv->findObjectsOverlapping(m_range);
            const EcuObject* chosen = objects.empty() ? nullptr : objects.front();
            if (chosen)
                object = chosen->getDisplayName() + " " + chosen->getText(2);
        }
    out = timeText(m_timeOfDay) + orvo::translate(": Modified ") + "\"" + object + "\"";
}

// --- Ecu ---

Ecu::Ecu()
{
    DataListener live;
    live.receiver = static_cast<orvo::GuardedObject*>(this);
    live.function = &Ecu::onLiveData;
    m_comms.addCatchAllListener(live);
}

Ecu::~Ecu()
{
    if (m_kiv)
        m_kiv->changeSignal.disconnect(m_kivConnection);
    if (m_comms.engine())
        m_comms.engine()->disconnect(0);
    m_comms.destroyProtocol();
    setKiv(nullptr, true);
    disconnectCalibration();
}

Kiv* Ecu::getKiv() const
{
    return m_kiv.get();
}

void Ecu::notifyAllRegionsChanged()
{
    if (m_calibration)
        m_calibration->notifyAllRegionsChanged();
}

std::int32_t Ecu::save(const orvo::String& path, Messages& messages)
{
    return m_calibration ? m_calibration->save(path, messages) : 9;
}

std::int32_t Ecu::saveToBuffer(std::vector<std::uint8_t>& bytes, Messages& messages)
{
    return m_calibration ? m_calibration->saveToBuffer(bytes, messages) : 9;
}

EcuRaw Ecu::readRaw(const EcuDataRef& range, std::uint8_t* state)
{
    if (m_calibration)
        return m_calibration->readRaw(range, state);
    if (state)
        *state = 0;
    return EcuRaw(std::uint64_t(0), std::uint8_t(std::min<std::uint32_t>(range.size, 8)));
}

EcuRaw Ecu::readLoadedRaw(const EcuDataRef& range)
{
    if (m_kiv && m_calibration)
        return m_calibration->readLoadedRaw(range);
    return EcuRaw();
}

bool Ecu::writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state, bool flag)
{
    if (!m_kiv)
        return false;
    return ICalibration::writeRawMasked(range, raw, mask, state, flag);
}

void Ecu::openChangeBatch()
{
    if (!m_calibration)
        return;
    if (m_commandHistory)
        m_commandHistory->beginMacro(orvo::String());
    ++m_changeDepth;
    m_calibration->openChangeBatch();
}

void Ecu::closeChangeBatch()
{
    if (!m_calibration)
        return;
    --m_changeDepth;
    m_calibration->closeChangeBatch();
    if (m_commandHistory)
        m_commandHistory->endMacro();
}

void Ecu::fixChecksums()
{
    if (m_calibration)
        m_calibration->fixChecksums();
}

bool Ecu::readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    if (!m_kiv || !m_calibration)
        return false;
    return m_calibration->readBytes(range, bytes, states);
}

bool Ecu::writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag)
{
    if (range.size == 0)
        return true;
    m_scratch.assign(range.size, state);
    const std::vector<std::uint8_t> states = m_scratch; // the recorded write may reuse the buffer
    return writeBytesWithStates(range, bytes, states.data(), flag);
}

bool Ecu::writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                               bool undoable)
{
    Kiv* kiv = m_kiv.get();
    if (!kiv)
        return false;
    const Region* region = kiv->findRegion(range);
    if (!region || region->memoryType() == kUnrecordedTypeA || region->memoryType() == kUnrecordedTypeB)
        return writeThrough(range, bytes, states);
    if (!m_commandHistory)
        return writeThrough(range, bytes, states);
    if (!undoable)
        m_commandHistory->clear();
    auto command = std::make_unique<WriteRawCommand>(this, range, bytes, states, nullptr);
    if (!writeThrough(range, bytes, states))
        return false;
    m_commandHistory->add(command.release());
    return true;
}

bool Ecu::writeThrough(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states)
{
    ICalibration* cal = m_calibration.get();
    if (!cal)
        return false;
    std::vector<std::uint8_t> before(range.size);
    if (!cal->readBytes(range, before.data(), nullptr))
        return false;
    if (!cal->writeBytesWithStates(range, bytes, states, false))
        return false;
    if (m_comms.isConnected())
    {
        std::vector<std::uint8_t> after(range.size);
        if (cal->readBytes(range, after.data(), nullptr) && after != before)
            m_comms.write(range, after.data());
    }
    return true;
}

orvo::String Ecu::getName() const
{
    return orvo::translate("Current ECU");
}

void Ecu::setName(const orvo::String& name)
{
    if (m_calibration)
        m_calibration->setName(name);
}

bool Ecu::getLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value, float& weight,
                        std::uint8_t* state)
{
    return m_calibration && m_calibration->getLogMapCell(logMap, row, column, value, weight, state);
}

bool Ecu::getLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, Var& raw)
{
    return m_calibration && m_calibration->getLogMapTarget(logMap, row, column, raw);
}

bool Ecu::getLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value)
{
    return m_calibration && m_calibration->getLogMapModifier(logMap, row, column, value);
}

bool Ecu::setLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float value, float weight,
                        std::uint8_t state)
{
    return m_calibration && m_calibration->setLogMapCell(logMap, row, column, value, weight, state);
}

bool Ecu::setLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, const Var& raw)
{
    return m_calibration && m_calibration->setLogMapTarget(logMap, row, column, raw);
}

bool Ecu::setLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float value)
{
    return m_calibration && m_calibration->setLogMapModifier(logMap, row, column, value);
}

void Ecu::fillStates(std::uint8_t state)
{
    if (m_calibration)
        m_calibration->fillStates(state);
}

const orvo::String& Ecu::getFileText() const
{
    return m_calibration ? m_calibration->getFileText() : emptyText();
}

const orvo::String& Ecu::findProperty(const orvo::String& key) const
{
    return m_calibration ? m_calibration->findProperty(key) : emptyText();
}

const orvo::String& Ecu::getPropertyKey(std::int32_t index) const
{
    return m_calibration ? m_calibration->getPropertyKey(index) : emptyText();
}

const orvo::String& Ecu::getPropertyValue(std::int32_t index) const
{
    return m_calibration ? m_calibration->getPropertyValue(index) : emptyText();
}

std::int32_t Ecu::getPropertyCount() const
{
    return m_calibration ? m_calibration->getPropertyCount() : 0;
}

bool Ecu::setNotes(const orvo::String& notes)
{
    return m_calibration && m_calibration->setNotes(notes);
}

const orvo::String& Ecu::getNotes() const
{
    return m_calibration ? m_calibration->getNotes() : emptyText();
}

bool Ecu::checksumsValid()
{
    return m_calibration && m_calibration->checksumsValid();
}

void Ecu::notifyChanged(const EcuDataRef& range)
{
    if (m_calibration)
        m_calibration->notifyChanged(range);
}

bool Ecu::computeChecksum(std::int32_t regionIndex, std::int64_t& value)
{
    return m_calibration && m_calibration->computeChecksum(regionIndex, value);
}

EcuRaw Ecu::readLoadedRawFound(const EcuDataRef& range, bool& found)
{
    found = false;
    return m_calibration ? m_calibration->readLoadedRawFound(range, found) : EcuRaw();
}

void Ecu::addReadObserver(CalibrationReadObserver* observer)
{
    if (m_calibration)
        m_calibration->addReadObserver(observer);
}

void Ecu::removeReadObserver(CalibrationReadObserver* observer)
{
    if (m_calibration)
        m_calibration->removeReadObserver(observer);
}

Calibration* Ecu::getCalibration()
{
    return m_calibration ? m_calibration->getCalibration() : nullptr;
}

orvo::String Ecu::getCalDataHash()
{
    return m_calibration ? m_calibration->getCalDataHash() : orvo::String();
}

SwitchModel* Ecu::getSwitchModel()
{
    return m_calibration ? m_calibration->getSwitchModel() : nullptr;
}

PwmPinModel* Ecu::getPwmPinModel()
{
    return m_calibration ? m_calibration->getPwmPinModel() : nullptr;
}

OutPinModel* Ecu::getOutPinModel()
{
    return m_calibration ? m_calibration->getOutPinModel() : nullptr;
}

A2DPinModel* Ecu::getA2DPinModel()
{
    return m_calibration ? m_calibration->getA2DPinModel() : nullptr;
}

std::shared_ptr<EcuDefExtension> Ecu::getPinout() const
{
    return m_calibration ? m_calibration->getPinout() : nullptr;
}

const orvo::String* Ecu::findSystemConstant(const orvo::String& name) const
{
    return m_calibration ? m_calibration->findSystemConstant(name) : nullptr;
}

bool Ecu::setValueForKey(const orvo::String& key, const orvo::Variant& value)
{
    if (!m_calibration)
        throw orvo::Exception(orvo::translate("setValueForKey: ECU is not associated with a Calibration"));
    return m_calibration->setValueForKey(key, value);
}

orvo::Variant Ecu::valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const
{
    if (!m_calibration)
        throw orvo::Exception(orvo::translate("valueForKey: ECU is not associated with a Calibration"));
    return m_calibration->valueForKey(key, defaultValue);
}

void Ecu::clearValueForKey(const orvo::String& key)
{
    if (!m_calibration)
        throw orvo::Exception(orvo::translate("clearValueForKey: ECU is not associated with a Calibration"));
    m_calibration->clearValueForKey(key);
}

// --- definition and calibration ---

bool Ecu::setKiv(Kiv* kiv, bool dropForeignCalibration)
{
    if (kiv == m_kiv.get())
        return false;
    m_comms.clearDataListeners();
    kivAboutToChange.emit();
    if (Kiv* old = m_kiv.get())
        old->changeSignal.disconnect(m_kivConnection);
    m_userScalars.clear();
    m_watchedOptions.clear();
    m_channelCache.clear();
    m_channelCacheKiv = nullptr;
    m_serialBytes.clear();
    m_kiv = kiv;
    kivChanged.emit();
    if (dropForeignCalibration && m_calibration && m_calibration->getKiv() != kiv)
    {
        calibrationAboutToChange.emit();
        disconnectCalibration();
        m_calibration.reset();
        calibrationChanged.emit();
    }
    if (kiv)
    {
        m_kivConnection = kiv->changeSignal.connect([this](Kiv*) { onUserScalarsChanged(); });
        rebuildDefinitionLists();
    }
    m_comms.onEcuDefinitionLoaded(kiv);
    return true;
}

void Ecu::rebuildDefinitionLists()
{
    m_userScalars.clear();
    m_watchedOptions.clear();
    // Objects may have come or gone.
    m_channelCache.clear();
    if (Kiv* kiv = m_kiv.get())
    {
        const std::int32_t n = kiv->table(UserScalarId) ? kiv->table(UserScalarId)->count() : 0;
        for (std::int32_t i = 0; i < n; ++i)
            if (UserScalar* s = kiv->getUserScalar(i))
                m_userScalars.push_back(s);
        const std::int32_t options = kiv->table(OptionId) ? kiv->table(OptionId)->count() : 0;
        for (std::int32_t i = 0; i < options; ++i)
            if (Option* o = kiv->getOption(i); o && o->namesItems())
                m_watchedOptions.push_back(o);
    }
}

void Ecu::disconnectCalibration()
{
    if (ICalibration* cal = m_calibration.get())
    {
        // In the order setCalibration connects them.
        const auto& c = m_calibrationConnections;
        if (c.size() == 5)
        {
            cal->changes.disconnect(c[0]);
            cal->regionChanges.disconnect(c[1]);
            cal->otherChanges.disconnect(c[2]);
            cal->logMapChanged.disconnect(c[3]);
            cal->notesChanged.disconnect(c[4]);
        }
    }
    m_calibrationConnections.clear();
}

void Ecu::setCalibration(ICalibration* calibration)
{
    if (calibration == this || calibration == m_calibration.get())
        return;
    ICalibration* current = m_calibration.get();
    if (current && calibration && current->getKiv() == calibration->getKiv() && calibration->getName().empty())
    {
        Calibration* a = current->asCalibration();
        Calibration* b = calibration->asCalibration();
        if (a && b && a->hasSameData(*b))
            return;
    }
    // Keep the new one alive while the old one is let go.
    orvo::RefCountedGuardedPtr<ICalibration> keep(calibration);
    calibrationAboutToChange.emit();
    disconnectCalibration();
    m_calibration.reset();
    if (calibration)
    {
        if (calibration->getKiv() != m_kiv.get())
            setKiv(calibration->getKiv(), false);
        m_calibration = calibration;
        m_calibrationConnections.push_back(
            calibration->changes.connect([this](const Changes& c) { onCalibrationChanged(c); }));
        m_calibrationConnections.push_back(
            calibration->regionChanges.connect([this](const Changes& c) { regionChanges.emit(c); }));
        m_calibrationConnections.push_back(
            calibration->otherChanges.connect([this](const Changes& c) { otherChanges.emit(c); }));
        m_calibrationConnections.push_back(calibration->logMapChanged.connect(
            [this](const LogMap* m, int r, int c) { logMapChanged.emit(m, r, c); }));
        m_calibrationConnections.push_back(
            calibration->notesChanged.connect([this](ICalibration*) { notesChanged.emit(this); }));
    }
    if (Kiv* kiv = m_kiv.get())
        kiv->setCalibration(this);
    calibrationChanged.emit();
    watchedOptionsChanged.emit();
    if (calibration)
        calibration->notifyAllRegionsChanged();
}

namespace {

bool overlaps(const EcuDataRef& r, std::uint16_t extension, std::uint32_t address, std::uint32_t size)
{
    return r.hasAddress() && r.addressExtension == extension && r.address < address + size &&
           address < r.address + r.size;
}

} // namespace

void Ecu::onCalibrationChanged(const Changes& changes)
{
    bool userScalar = false;
    bool watched = false;
    for (const ChangeDetail& d : changes)
    {
        for (UserScalar* s : m_userScalars)
            if (overlaps(s->getAddressRange(), d.addressExtension, d.address, d.size))
                userScalar = true;
        for (Option* o : m_watchedOptions)
            if (overlaps(o->getAddressRange(), d.addressExtension, d.address, d.size))
                watched = true;
    }
    if (watched)
        watchedOptionsChanged.emit();
    if (userScalar)
    {
        ++m_changeCounter;
        userScalarsChanged.emit();
    }
    this->changes.emit(changes);
}

void Ecu::onUserScalarsChanged()
{
    // The definition may have lost or gained user scalars.
    rebuildDefinitionLists();
    ++m_changeCounter;
    userScalarsChanged.emit();
}

void Ecu::createDefaultCalibration()
{
    Kiv* kiv = m_kiv.get();
    if (!kiv)
        throw NullKivException(orvo::translate("Ecu object KIV pointer expired"));
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(kiv);
    setCalibration(cal.get());
}

EcuIdentity Ecu::getIdentity() const
{
    if (const Kiv* kiv = m_kiv.get())
        return kiv->identity();
    return m_comms.getIdentity();
}

// --- live data ---

void Ecu::onLiveData(orvo::GuardedObject& receiver, const DataListenerSample& sample)
{
    static_cast<Ecu&>(receiver).liveData(sample.range, sample.bytes());
}

void Ecu::liveData(const EcuDataRef& range, const std::uint8_t* bytes)
{
    ICalibration* cal = m_calibration.get();
    if (!cal)
        return;
    // A pending edit is newer than what the ECU reported.
    if (!m_comms.isWritePending(range))
        cal->writeBytes(range, bytes, kLiveState, false);
    if (!m_liveValuesEnabled || !m_kiv)
        return;
    for (Parameter* channel : channelsOverlapping(range))
    {
        const Var value = channel->readReal(Axes::empty(), nullptr, this);
        if (!value.isUndefined())
            channel->extendSeenRange(value);
    }
}

const std::vector<Parameter*>& Ecu::channelsOverlapping(const EcuDataRef& range)
{
    static const std::vector<Parameter*> none;
    Kiv* kiv = m_kiv.get();
    if (!kiv)
        return none;
    if (m_channelCacheKiv.get() != kiv)
    {
        m_channelCache.clear();
        m_channelCacheKiv = kiv;
    }
    const auto key = std::make_tuple(range.addressExtension, range.address, range.size);
    auto it = m_channelCache.find(key);
    if (it == m_channelCache.end())
    {
        std::vector<Parameter*> channels;
        const std::int32_t n = kiv->table(ParameterId) ? kiv->table(ParameterId)->count() : 0;
        for (std::int32_t i = 0; i < n; ++i)
            if (Parameter* p = kiv->getParameter(i);
                p && overlaps(p->getAddressRange(), range.addressExtension, range.address, range.size))
                channels.push_back(p);
        it = m_channelCache.emplace(key, std::move(channels)).first;
    }
    return it->second;
}

// --- requests ---

MetaObject* Ecu::findNamedObject(const char* name) const
{
    Kiv* kiv = m_kiv.get();
    if (!kiv)
        return nullptr;
    const orvo::String text(name);
    for (KivObjectId kind : {ParameterId, OptionId, StringId, TableId, MapId})
        if (MetaObject* object = kiv->findObject(kind, text))
            return object;
    return nullptr;
}

std::uint64_t Ecu::readCalibration(ICalibration* calibration)
{
    if (!m_kiv || calibration == this)
        return 0;
    return m_comms.readCalibration(calibration);
}

std::uint64_t Ecu::writeCalibration(ICalibration* calibration, bool flag)
{
    Kiv* kiv = m_kiv.get();
    if (!kiv || !calibration)
        return 0;
    if (!calibration->getKiv() || !calibration->getKiv()->identity().compare(kiv->identity()))
        throw orvo::Exception(orvo::translate("Calibration is not for the same type of ECU as the connected ECU"));
    calibration->fixChecksums();
    setCalibration(calibration);
    return m_comms.writeCalibration(this, flag);
}

std::uint64_t Ecu::clearCalibration()
{
    if (!m_kiv)
        return 0;
    createDefaultCalibration();
    return m_comms.clearCalibration(this);
}

std::uint64_t Ecu::downloadUnsecureData()
{
    if (!m_kiv)
        return 0;
    if (!m_calibration)
        createDefaultCalibration();
    return m_comms.downloadUnsecureData(this);
}

std::uint64_t Ecu::writeSingleByte(const char* objectName, std::uint8_t value)
{
    Kiv* kiv = m_kiv.get();
    if (!kiv || kiv->identity().isA2l())
        return 0;
    MetaObject* object = findNamedObject(objectName);
    if (!object)
        return 0;
    EcuDataRef code = object->getAddressRange();
    if (!code.hasAddress())
        return 0;
    code.size = 1;
    comms::Command command(code, comms::CommandWrite);
    command.data = SmallBuffer{value};
    return m_comms.readWrite(command, 16, -1);
}

std::uint64_t Ecu::secure()
{
    return writeSingleByte("secstat", 0x80);
}

std::uint64_t Ecu::writeIspEnableCode(std::uint8_t code)
{
    return writeSingleByte("isp enable code", code);
}

bool Ecu::hasPassword()
{
    Kiv* kiv = m_kiv.get();
    ICalibration* cal = m_calibration.get();
    if (!kiv || !cal)
        return false;
    for (std::int32_t i = 0; i < 6; ++i)
    {
        SecurityChar* c = kiv->getSecurityChar(i);
        if (!c || !c->dataRef().hasAddress())
            continue;
        std::uint8_t byte = 0;
        EcuDataRef r = c->dataRef();
        r.size = 1;
        if (cal->readBytes(r, &byte, nullptr) && byte != 0 && byte != 0xFF)
            return true;
    }
    return false;
}

std::uint64_t Ecu::writeValues(const EcuDataRef& range, const EcuRaw& value, const EcuRaw& mask, int, int mode)
{
    if (!m_kiv || !m_calibration)
        return 0;
    if (mode == 1)
        throw orvo::Exception(orvo::translate("Not yet implemented!"));
    if (mode == 0 && m_commandHistory)
        m_commandHistory->clear();
    if (!writeRawMasked(range, value, mask, KeepState, false))
        return 0;
    std::vector<std::uint8_t> bytes(range.size);
    if (!m_calibration->readBytes(range, bytes.data(), nullptr))
        return 0;
    comms::Command command(range, comms::CommandWrite);
    command.data = SmallBuffer(bytes);
    return m_comms.readWrite(command, -1, -1);
}

std::uint64_t Ecu::readRange(const EcuDataRef& range)
{
    comms::Command command(range, comms::CommandRead);
    const std::uint64_t id = m_comms.readWrite(command, 100000, -1);
    if (id == 0)
        return 0;
    if (!m_readRangeCallbacks.operation().hasSlots())
    {
        m_readRangeCallbacks.operation().connect([this](const EcuOperation& record, int) {
            if (record.error != 0 || !record.command.code.hasAddress() || record.data.size() == 0)
                return;
            if (ICalibration* cal = m_calibration.get())
            {
                EcuDataRef r = record.command.code;
                r.size = std::uint32_t(record.data.size());
                cal->writeBytes(r, record.data.data(), kReadBackState, false);
            }
        });
    }
    m_comms.attachRequest(id, m_readRangeCallbacks);
    return id;
}

std::uint64_t Ecu::readWrite(const comms::Command& command, int attempts, int largestChunk)
{
    return m_comms.readWrite(command, attempts, largestChunk);
}

std::uint64_t Ecu::readStatusRange()
{
    Kiv* kiv = m_kiv.get();
    if (!kiv || !m_comms.engine() || m_comms.isPassive())
        return 0;
    const EcuRegister* status = kiv->getRegister(2);
    if (!status || !status->dataRef().hasAddress())
        return 0;
    return m_comms.readWrite(comms::Command(status->getAddressRange(), comms::CommandRead), -1, -1);
}

bool Ecu::attachRequest(std::uint64_t id, const TransactionOptions& callbacks)
{
    return m_comms.attachRequest(id, callbacks);
}

void Ecu::cancelRequest(std::uint64_t id)
{
    m_comms.cancelRequest(id);
}

EcuError Ecu::connect(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory)
{
    m_serialBytes.clear();
    m_commsFactory = factory;
    return m_comms.connect(mediator, factory);
}

std::uint64_t Ecu::connectForRecovery(const orvo::String& path, IEcuMediator* mediator,
                                      const std::shared_ptr<CommsFactory>& factory, const EcuIdentity& identity)
{
    m_serialBytes.clear();
    m_commsFactory = factory;
    return m_comms.connectForRecovery(path, mediator, factory, identity);
}

int Ecu::getPortKind() const
{
    return m_commsFactory ? m_commsFactory->portKind() : -1;
}

orvo::String Ecu::getSerialNumber() const
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, m_serialBytes.size()); ++i)
        value = (value << 8) | m_serialBytes[i];
    return orvo::String(std::to_string(value));
}

void Ecu::setSerialBytes(const std::vector<std::uint8_t>& bytes)
{
    m_serialBytes = bytes;
    serialNumberRead.emit();
}

} // namespace orvocom
