#include "teskv4/ecusimcal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_signalchannel.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_regionchecksumsequence.h"

using orvocom::EcuDataRef;
using orvocom::EcuRaw;

namespace {

std::uint32_t checksumOf(const orvocom::Var& value)
{
    return std::uint32_t(value.toInt64());
}

} // namespace

EcuSimCal::EcuSimCal() : m_receiver(std::make_unique<Receiver>(*this))
{
    changeSignal.connect(m_receiver.get(), &Receiver::flush);
}

EcuSimCal::~EcuSimCal()
{
    m_receiver.reset();
    std::lock_guard lock(m_mutex);
    m_changes.clear();
    m_pages.clear();
    m_kiv = nullptr;
}

void EcuSimCal::bindDefinition(orvocom::Kiv* kiv)
{
    std::lock_guard lock(m_mutex);
    m_kiv = kiv;
    m_pages.clear();
}

void EcuSimCal::erase()
{
    std::lock_guard lock(m_mutex);
    m_pages.clear();
}

orvocom::Kiv* EcuSimCal::getKiv() const
{
    return m_kiv.get();
}

EcuSimCal::Page& EcuSimCal::page(std::uint64_t number)
{
    std::unique_ptr<Page>& slot = m_pages[number];
    if (!slot)
    {
        slot = std::make_unique<Page>();
        std::memset(slot->data, 0, kPageSize);
        std::memset(slot->states, orvocom::StateUnknown, kPageSize);
    }
    return *slot;
}

void EcuSimCal::readImage(std::uint64_t address, std::uint32_t size, std::uint8_t* bytes, std::uint8_t* states)
{
    std::uint32_t done = 0;
    while (done < size)
    {
        const std::uint64_t at = address + done;
        const std::uint32_t offset = std::uint32_t(at % kPageSize);
        const std::uint32_t run = std::min(size - done, kPageSize - offset);
        const auto it = m_pages.find(at / kPageSize);
        if (it == m_pages.end())
        {
            if (bytes)
                std::memset(bytes + done, 0, run);
            if (states)
                std::memset(states + done, orvocom::StateUnknown, run);
        }
        else
        {
            if (bytes)
                std::memcpy(bytes + done, it->second->data + offset, run);
            if (states)
                std::memcpy(states + done, it->second->states + offset, run);
        }
        done += run;
    }
}

bool EcuSimCal::wasWritten(std::uint32_t address)
{
    std::uint8_t state = 0;
    std::lock_guard lock(m_mutex);
    readImage(address, 1, nullptr, &state);
    return (state & orvocom::StateUnknown) == 0;
}

void EcuSimCal::byteWrite(const EcuDataRef& range, const std::uint8_t* bytes)
{
    std::uint32_t done = 0;
    while (done < range.size)
    {
        const std::uint64_t at = std::uint64_t(range.address) + done;
        const std::uint32_t offset = std::uint32_t(at % kPageSize);
        const std::uint32_t run = std::min(range.size - done, kPageSize - offset);
        const auto it = m_pages.find(at / kPageSize);
        const bool same = it != m_pages.end() && std::memcmp(it->second->data + offset, bytes + done, run) == 0;
        if (!same)
        {
            Page& p = page(at / kPageSize);
            std::memcpy(p.data + offset, bytes + done, run);
            for (std::uint32_t i = 0; i < run; ++i)
                p.states[offset + i] &= std::uint8_t(~orvocom::StateUnknown);
        }
        done += run;
    }
    m_changed = 1;
    m_changes.push_back(range);
}

void EcuSimCal::notify()
{
    // Posted without the image's lock held: the toolkit's wake-up may wait for the GUI thread.
    if (m_pending.exchange(1) == 0)
        orvo::postDelegate(changeSignal);
}

EcuRaw EcuSimCal::readRaw(const EcuDataRef& range, std::uint8_t* state)
{
    const std::uint32_t size = std::min<std::uint32_t>(range.size, 8);
    std::uint8_t bytes[8] = {};
    std::uint8_t states[8] = {};
    {
        std::lock_guard lock(m_mutex);
        readImage(range.address, size, bytes, states);
    }
    if (state)
        *state = states[0];
    return EcuRaw(bytes, std::uint8_t(size));
}

bool EcuSimCal::writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t, bool)
{
    const std::uint32_t size = std::min<std::uint32_t>({range.size, 8, raw.length()});
    if (size == 0)
        return false;
    std::uint8_t bytes[8] = {};
    raw.copyTo(bytes);
    {
        std::lock_guard lock(m_mutex);
        if (!mask.empty())
        {
            std::uint8_t stored[8] = {};
            readImage(range.address, size, stored, nullptr);
            for (std::uint32_t i = 0; i < size; ++i)
            {
                const std::uint8_t m = i < mask.length() ? mask.byte(i) : 0;
                bytes[i] = std::uint8_t((bytes[i] & m) | (stored[i] & ~m));
            }
        }
        byteWrite(EcuDataRef{range.address, size, range.addressExtension}, bytes);
    }
    notify();
    return true;
}

bool EcuSimCal::readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    std::lock_guard lock(m_mutex);
    readImage(range.address, range.size, bytes, states);
    return true;
}

bool EcuSimCal::writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t, bool)
{
    if (range.size == 0 || !bytes)
        return false;
    {
        std::lock_guard lock(m_mutex);
        byteWrite(range, bytes);
    }
    notify();
    return true;
}

bool EcuSimCal::writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t*,
                                     bool flag)
{
    return writeBytes(range, bytes, orvocom::KeepState, flag);
}

bool EcuSimCal::computeChecksum(std::int32_t regionIndex, std::int64_t& value)
{
    value = -1;
    std::lock_guard lock(m_mutex);
    const orvocom::Kiv* kiv = m_kiv.get();
    if (!kiv)
        return false;
    try
    {
        orvocom::RegionChecksumSequence sequence(*kiv, regionIndex);
        std::vector<std::uint8_t> bytes;
        while (sequence.next())
        {
            const orvocom::Region* region = sequence.currentRegion();
            const std::uint32_t width = region->checksumLocation().size;
            const std::uint32_t count = width < region->length() ? region->length() - width : 0;
            bytes.resize(count);
            readImage(region->start().address, count, bytes.data(), nullptr);
            if (!sequence.add(bytes.data(), count))
                return false;
        }
        value = sequence.value();
        return true;
    }
    catch (const orvo::Exception&)
    {
        return false;
    }
}

void EcuSimCal::fixChecksums()
{
    std::lock_guard lock(m_mutex);
    const orvocom::Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
    {
        const orvocom::Region* region = kiv->getRegion(i);
        if (!region->hasChecksum())
            continue;
        std::int64_t computed = -1;
        if (!computeChecksum(i, computed))
            continue;
        if (checksumOf(region->readChecksum(this)) != std::uint32_t(computed))
            region->writeChecksum(this, orvocom::Var(std::uint64_t(computed), orvocom::Var::UInt32));
    }
}

orvo::String EcuSimCal::getCalDataHash()
{
    throw std::runtime_error("EcuSimCal::getCalDataHash Not implemented");
}

bool EcuSimCal::copyFrom(orvocom::ICalibration& source)
{
    std::unique_lock lock(m_mutex);
    const orvocom::Kiv* mine = m_kiv.get();
    if (!orvocom::Calibration::sameRegionLayout(mine, source.getKiv()))
        return false;
    const std::int32_t n = mine->regions().count();
    std::vector<std::uint8_t> bytes;
    for (std::int32_t i = 0; i < n; ++i)
    {
        EcuDataRef range = mine->getRegion(i)->getRange();
        // Page by page, so a large region never needs one large buffer.
        for (std::uint32_t done = 0; done < range.size;)
        {
            const std::uint64_t at = std::uint64_t(range.address) + done;
            const std::uint32_t run = std::min(range.size - done, kPageSize - std::uint32_t(at % kPageSize));
            bytes.resize(run);
            const EcuDataRef part{std::uint32_t(at), run, range.addressExtension};
            source.readBytes(part, bytes.data(), nullptr);
            byteWrite(part, bytes.data());
            done += run;
        }
    }
    lock.unlock();
    notify();
    return true;
}


orvocom::Var EcuSimCal::readObject(const orvocom::EcuObject* object)
{
    if (!object || !object->dataRef().hasAddress() || object->dataRef().size == 0)
        return orvocom::Var::fromUInt32(0);
    return readValue(*object, orvocom::Axes::empty(), nullptr);
}

void EcuSimCal::writeObject(const orvocom::EcuObject* object, const orvocom::Var& raw)
{
    if (!object || !object->dataRef().hasAddress() || object->dataRef().size == 0)
        return;
    writeValue(*object, object->normalizeRaw(raw), orvocom::Axes::empty(), orvocom::KeepState, true);
}

void EcuSimCal::flushChanges()
{
    const orvocom::Kiv* kiv = m_kiv.get();
    if (!kiv)
        return;
    m_pending = 0;
    std::vector<EcuDataRef> taken;
    {
        std::lock_guard lock(m_mutex);
        taken.swap(m_changes);
    }
    Changes inRegions;
    Changes others;
    for (const EcuDataRef& range : taken)
        (kiv->isInCalibrationRegion(range) ? inRegions : others).push_back(range);
    if (!inRegions.empty())
        announceChanges(inRegions);
    if (!others.empty())
    {
        otherChanges.emit(others);
        changes.emit(others);
    }
}
