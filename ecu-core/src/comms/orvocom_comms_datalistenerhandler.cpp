#include "orvocom/comms/orvocom_comms_datalistenerhandler.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "orvo/platform/clock.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_operation.h"

namespace orvocom::comms {

namespace {

bool itemOrder(const DataListenerHandler::Item& a, const DataListenerHandler::Item& b)
{
    return std::tie(a.exponent, a.code.size, a.code.address) < std::tie(b.exponent, b.code.size, b.code.address);
}

// The 32-bit millisecond clock wraps; a due time more than half the range ahead has passed.
bool isDue(std::uint32_t due, std::uint32_t now)
{
    if (due <= now)
        return now - due < 0x7FFFFFFFu;
    return due - now > 0x7FFFFFFFu;
}

} // namespace

DataListenerHandler::DataListenerHandler(OrvoComms& engine, DataListenerTable& listeners)
    : OrvoCommsRequest(engine), m_listeners(listeners)
{
}

DataListenerHandler::~DataListenerHandler() = default;

void DataListenerHandler::configureLogBuffer(const EcuLogBuffer* buffer)
{
    std::lock_guard lock(m_lock);
    if (!buffer || !buffer->dataRef().hasAddress())
    {
        m_bufferAddress = 0xFFFFFFFFu;
        m_capacity = 0;
        m_elementSize = 1;
        m_bufferFlags = 0;
    }
    else
    {
        const EcuDataRef ref = buffer->dataRef();
        m_bufferAddress = ref.address;
        m_bufferFlags = ref.addressExtension;
        m_elementSize = ref.size <= 1 ? 2 : ref.size;
        m_capacity = buffer->getByteSize() / m_elementSize;
        m_elementCodec = buffer->layout();
    }
    m_setupErrors = m_streamErrors = 0;
    restartLocked();
}

void DataListenerHandler::clearLogBuffer()
{
    configureLogBuffer(nullptr);
}

void DataListenerHandler::setBasePeriod(double ms)
{
    std::lock_guard lock(m_lock);
    if (ms == m_basePeriod || !(ms > 0))
        return;
    m_basePeriod = ms;
    const std::uint32_t now = orvo::platform::tickCountMs();
    for (Slot& s : m_schedule)
        s.due = now + period(s.exponent);
}

void DataListenerHandler::setRateArgument(int argument)
{
    std::lock_guard lock(m_lock);
    m_rateArgument = argument;
    restartLocked();
}

void DataListenerHandler::restart()
{
    std::lock_guard lock(m_lock);
    restartLocked();
}

void DataListenerHandler::restartLocked()
{
    m_state = m_setupErrors > kMaxErrors || m_streamErrors > kMaxErrors ? StreamDisabled : SetupNeeded;
    m_entries.clear();
    m_hasSnapshot = false;
    m_schedule.clear();
    m_cursor = 0;
    m_streamItems.clear();
    m_streamCodes.clear();
    m_directItems.clear();
    m_writer = BlockWriter();
}

std::uint32_t DataListenerHandler::period(int exponent) const
{
    return std::uint32_t(m_basePeriod * std::ldexp(1.0, exponent));
}

bool DataListenerHandler::usesLogBuffer() const
{
    return m_capacity > 0 && m_state != StreamDisabled;
}

DataRequestLimits DataListenerHandler::readLimits() const
{
    DataRequestLimits limits;
    limits.sizeLimit = std::uint16_t(std::clamp(engine().protocol().readLength, 0, 0xFFFF));
    // The rate argument 0 reads every listened start on its own.
    limits.merge = m_rateArgument != 0;
    return limits;
}

void DataListenerHandler::takeSnapshot()
{
    m_listeners.buildRequestList(m_entries, readLimits());
    ++m_generation;
    m_hasSnapshot = true;
    m_schedule.clear();
    m_cursor = 0;
}

void DataListenerHandler::buildScheduleFrom(const DataRequestList& reads, std::uint32_t now)
{
    std::lock_guard lock(m_lock);
    m_entries = reads;
    m_hasSnapshot = true;
    buildSchedule(now);
}

void DataListenerHandler::buildSchedule(std::uint32_t now)
{
    m_schedule.clear();
    m_cursor = 0;
    m_streamItems.clear();
    m_streamCodes.clear();
    m_directItems.clear();
    const int maxRead = engine().protocol().readLength;
    const std::uint64_t maxBytes = std::uint64_t(engine().largestTransfer()) - 1;
    for (const DataRequest& r : m_entries)
    {
        const Item item{EcuDataRef{r.start, r.size, r.tag}, int(std::min<std::uint32_t>(r.rate, 30))};
        if (usesLogBuffer() && r.size <= 2 && r.start < 8192)
            m_streamItems.push_back(item);
        else
            m_directItems.push_back(item);
    }
    std::sort(m_streamItems.begin(), m_streamItems.end(), itemOrder);
    if (m_streamItems.size() > m_capacity)
    {
        m_directItems.insert(m_directItems.end(), m_streamItems.begin() + std::ptrdiff_t(m_capacity),
                             m_streamItems.end());
        m_streamItems.resize(m_capacity);
    }
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < m_streamItems.size(); ++i)
    {
        total += m_streamItems[i].code.size;
        if (total > maxBytes)
        {
            m_directItems.insert(m_directItems.end(), m_streamItems.begin() + std::ptrdiff_t(i), m_streamItems.end());
            m_streamItems.resize(i);
            break;
        }
    }
    std::sort(m_directItems.begin(), m_directItems.end(), itemOrder);
    for (const Item& item : m_streamItems)
        m_streamCodes.push_back(item.code);

    std::vector<Slot> stream;
    for (std::size_t i = 0; i < m_streamItems.size(); ++i)
        if (i + 1 == m_streamItems.size() || m_streamItems[i + 1].exponent != m_streamItems[i].exponent)
            stream.push_back(Slot{2, i + 1, m_streamItems[i].exponent, 0});
    std::reverse(stream.begin(), stream.end());
    m_schedule = std::move(stream);
    for (std::size_t i = 0; i < m_directItems.size(); ++i)
        if (int(m_directItems[i].code.size) <= maxRead)
            m_schedule.push_back(Slot{1, i, m_directItems[i].exponent, 0});
    for (Slot& s : m_schedule)
        s.due = now + period(s.exponent);
}

Command DataListenerHandler::streamCommand(const Slot& slot) const
{
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < slot.count && i < m_streamItems.size(); ++i)
        size += m_streamItems[i].code.size;
    return Command(EcuDataRef{std::uint32_t(m_capacity - slot.count), size, 0}, CommandRegisterRead);
}

bool DataListenerHandler::hasWork()
{
    return !m_listeners.empty();
}

bool DataListenerHandler::hasStreamWork()
{
    std::lock_guard lock(m_lock);
    return m_capacity == 0 || m_state == StreamDisabled || m_state == Streaming;
}

bool DataListenerHandler::buildPacket(Operation& packet)
{
    std::lock_guard lock(m_lock);
    if (m_listeners.empty())
        return false;
    if (!m_hasSnapshot)
        takeSnapshot();
    if (!usesLogBuffer() || m_state == Streaming)
        return false;
    return buildSetupPacket(packet);
}

bool DataListenerHandler::buildSetupPacket(Operation& packet)
{
    if (m_state == SetupNeeded)
    {
        // The set-up decides the stream items itself: the register reads expect element
        // capacity - 1 - k of the buffer to hold the code of stream item k.
        if (m_schedule.empty())
            buildSchedule(orvo::platform::tickCountMs());
        if (m_streamItems.empty())
        {
            m_state = Streaming;
            return false;
        }
        m_state = SettingUp;
        m_writer = BlockWriter();
        const std::size_t n = m_streamItems.size();
        m_writer.base = m_bufferAddress + std::uint32_t((m_capacity - n) * m_elementSize);
        for (std::size_t k = n; k-- > 0;)
        {
            bool ok = true;
            const EcuRaw raw = EcuComCode::encodeDataRef(m_streamItems[k].code, m_elementSize, m_elementCodec, &ok);
            for (std::uint32_t b = 0; b < m_elementSize; ++b)
                m_writer.bytes.push_back(b < raw.length() ? raw.byte(b) : 0);
        }
    }
    if (m_state != SettingUp || m_writer.done >= m_writer.bytes.size())
        return false;
    Command c(EcuDataRef{m_writer.base + std::uint32_t(m_writer.done), std::uint32_t(m_writer.bytes.size() - m_writer.done),
                         m_bufferFlags},
              m_writer.write ? CommandWrite : CommandRead);
    const ProtocolInfo info = engine().protocol();
    info.protocol->limitSize(info, c);
    if (c.code.size == 0)
        return false;
    if (m_writer.write)
        c.data.assign(m_writer.bytes.data() + m_writer.done, c.code.size);
    packet.command = c;
    packet.tag = 0;
    packet.generation = m_generation;
    packet.reserved = 0;
    packet.needsLink = true;
    m_writer.done += c.code.size;
    ++m_writer.outstanding;
    return true;
}

bool DataListenerHandler::buildStreamPacket(Operation& packet)
{
    std::lock_guard lock(m_lock);
    if (!m_hasSnapshot)
        return false;
    const std::uint32_t now = orvo::platform::tickCountMs();
    if (m_schedule.empty())
        buildSchedule(now);
    const std::size_t n = m_schedule.size();
    for (std::size_t looked = 0; looked < n; ++looked)
    {
        const std::size_t i = m_cursor;
        m_cursor = (m_cursor + 1) % n;
        Slot& slot = m_schedule[i];
        if (!isDue(slot.due, now))
            continue;
        slot.due = now + period(slot.exponent);
        packet.generation = m_generation;
        if (slot.type == 2)
        {
            for (std::size_t j = i + 1; j < n && m_schedule[j].type == 2; ++j)
            {
                m_schedule[j].due = now + period(m_schedule[j].exponent);
                m_cursor = (j + 1) % n;
            }
            packet.tag = 2;
            packet.needsLink = true;
            packet.timeoutMs = 1000;
            packet.reserved = 0;
            packet.command = streamCommand(slot);
        }
        else
        {
            packet.tag = 1;
            packet.needsLink = false;
            packet.command = Command(m_directItems[slot.count].code, CommandRead);
        }
        return true;
    }
    return false;
}

void DataListenerHandler::onSent(Operation& packet, bool& retry, bool&)
{
    retry = false;
    if (packet.error != 0)
        restart();
}

void DataListenerHandler::deliverStream(const Operation& packet, const std::vector<EcuDataRef>& codes)
{
    const std::size_t n = packet.data.size();
    std::size_t end = n;
    for (const EcuDataRef& code : codes)
    {
        if (code.size > end || end - code.size < 1)
            break;
        end -= code.size;
        m_listeners.deliver(code, packet.data.data(), end, packet.sentAt);
    }
}

void DataListenerHandler::onReply(Operation& packet, bool& resend)
{
    resend = false;
    std::unique_lock lock(m_lock);
    if (packet.tag == 1 || packet.tag == 2)
    {
        if (packet.error != 0)
        {
            if (packet.tag == 2)
                ++m_streamErrors;
            if (m_state != StreamDisabled)
            {
                engine().keepAlive().recheckLink();
                restartLocked();
            }
            return;
        }
        if (packet.tag == 1)
        {
            const EcuDataRef code = packet.command.code;
            lock.unlock();
            m_listeners.deliver(code, packet.data.data(), 0, packet.sentAt);
            return;
        }
        if (packet.generation == m_generation && packet.reserved == 0 && m_state == Streaming)
        {
            m_streamErrors = 0;
            const std::vector<EcuDataRef> codes = m_streamCodes;
            lock.unlock();
            deliverStream(packet, codes);
        }
        return;
    }
    if (packet.tag != 0 || packet.generation != m_generation || packet.reserved != 0)
        return;
    if (m_writer.outstanding > 0)
        --m_writer.outstanding;
    if (packet.error != 0)
    {
        engine().keepAlive().recheckLink();
        lock.unlock();
        engine().removePackets(this);
        lock.lock();
        ++m_setupErrors;
        restartLocked();
        return;
    }
    if (!m_writer.write)
    {
        const std::size_t at = packet.command.code.address - m_writer.base;
        for (std::size_t i = 0; i < packet.data.size() && at + i < m_writer.bytes.size(); ++i)
            m_writer.bytes[at + i] = packet.data[i];
    }
    m_setupErrors = 0;
    if (m_writer.finished())
        m_state = Streaming;
}

std::vector<DataListenerHandler::Slot> DataListenerHandler::schedule() const
{
    std::lock_guard lock(m_lock);
    return m_schedule;
}

std::vector<DataListenerHandler::Item> DataListenerHandler::streamItems() const
{
    std::lock_guard lock(m_lock);
    return m_streamItems;
}

std::vector<DataListenerHandler::Item> DataListenerHandler::directItems() const
{
    std::lock_guard lock(m_lock);
    return m_directItems;
}

int DataListenerHandler::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

} // namespace orvocom::comms
