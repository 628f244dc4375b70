#include "orvo/orvocom_icalibration.h"

#include "orvo/orvo_exception.h"

#include <algorithm>
#include <atomic>

namespace orvocom {

namespace {

std::atomic<bool> g_lockEnforcement{false};

const orvo::String& emptyText()
{
    static const orvo::String empty;
    return empty;
}

} // namespace

bool lockEnforcement()
{
    return g_lockEnforcement.load(std::memory_order_relaxed);
}

void setLockEnforcement(bool on)
{
    g_lockEnforcement.store(on, std::memory_order_relaxed);
}

ICalibration::ICalibration() = default;

ICalibration::ICalibration(const ICalibration& other)
    : orvo::RefCountedGuardedObject(), orvo::ISettings(), destroyed(other.destroyed),
      regionChanges(other.regionChanges), otherChanges(other.otherChanges), changes(other.changes),
      logMapChanged(other.logMapChanged), notesChanged(other.notesChanged), pinoutChanged(other.pinoutChanged),
      m_reservedValue(other.m_reservedValue), m_changeCounter(other.m_changeCounter),
      m_valueWriteHook(other.m_valueWriteHook)
{
}

ICalibration::~ICalibration()
{
    destroyed.emit(this);
}

void ICalibration::addRef()
{
    RefCountedGuardedObject::addRef();
}

void ICalibration::release()
{
    RefCountedGuardedObject::release();
}

bool ICalibration::writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state,
                                  bool flag)
{
    // The value's own bytes are all there is to write, whatever the range says.
    EcuDataRef target = range;
    target.size = std::min<std::uint32_t>(range.size, raw.length());
    std::uint8_t bytes[8] = {};
    if (mask.empty()) {
        raw.copyTo(bytes);
        return writeBytes(target, bytes, state, flag);
    }
    const EcuRaw current = readRaw(target, nullptr);
    const std::uint64_t keep = ~mask.payload();
    const EcuRaw merged((current.payload() & keep) | (raw.payload() & mask.payload()), raw.length());
    merged.copyTo(bytes);
    return writeBytes(target, bytes, state, flag);
}

bool ICalibration::getLogMapCell(const LogMap*, std::int32_t, std::int32_t, float&, float&, std::uint8_t*)
{
    return false;
}

bool ICalibration::getLogMapTarget(const LogMap*, std::int32_t, std::int32_t, Var&)
{
    return false;
}

bool ICalibration::getLogMapModifier(const LogMap*, std::int32_t, std::int32_t, float&)
{
    return false;
}

bool ICalibration::setLogMapCell(const LogMap*, std::int32_t, std::int32_t, float, float, std::uint8_t)
{
    return false;
}

bool ICalibration::setLogMapTarget(const LogMap*, std::int32_t, std::int32_t, const Var&)
{
    return false;
}

bool ICalibration::setLogMapModifier(const LogMap*, std::int32_t, std::int32_t, float)
{
    return false;
}

const orvo::String& ICalibration::getFileText() const
{
    return emptyText();
}

const orvo::String& ICalibration::findProperty(const orvo::String&) const
{
    return emptyText();
}

const orvo::String& ICalibration::getPropertyKey(std::int32_t) const
{
    return emptyText();
}

const orvo::String& ICalibration::getPropertyValue(std::int32_t) const
{
    return emptyText();
}

const orvo::String& ICalibration::getNotes() const
{
    return emptyText();
}

void ICalibration::setValueWriteHook(ValueWriteHook hook)
{
    m_valueWriteHook = std::move(hook);
}

ICalibration::ValueWriteHook& ICalibration::getValueWriteHook()
{
    return m_valueWriteHook;
}

bool ICalibration::setValueForKey(const orvo::String&, const orvo::Variant&)
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::setValueForKey Not implemented")));
}

orvo::Variant ICalibration::valueForKey(const orvo::String&, const orvo::Variant&) const
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::valueForKey Not implemented")));
}

void ICalibration::clearValueForKey(const orvo::String&)
{
    throw orvo::Exception(orvo::translate(orvo::String("ICalibration::clearValueForKey Not implemented")));
}

bool ICalibration::writeByteVector(EcuDataRef range, const std::vector<std::uint8_t>& bytes, std::uint8_t state,
                                   bool flag)
{
    if (bytes.empty())
        return false;
    range.size = std::uint32_t(bytes.size());
    return writeBytes(range, bytes.data(), state, flag);
}

void ICalibration::readByteVector(const EcuDataRef& range, std::vector<std::uint8_t>& bytes)
{
    bytes.assign(range.size, 0);
    if (!bytes.empty())
        readBytes(range, bytes.data(), nullptr);
}

void ICalibration::announceChanges(const Changes& list)
{
    ++m_changeCounter;
    regionChanges.emit(list);
    changes.emit(list);
}

} // namespace orvocom
