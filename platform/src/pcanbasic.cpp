#include "orvo/platform/pcanbasic.h"

#include <algorithm>
#include <cstring>

namespace orvo::platform {

namespace {

constexpr char kApiVersion[] = "4.0.0";

PCanStatus writeText(const std::string& text, void* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return PCanIllParamVal;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return PCanOk;
}

PCanStatus writeWord(std::uint32_t value, void* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size < sizeof value)
        return PCanIllParamVal;
    std::memcpy(buffer, &value, sizeof value);
    return PCanOk;
}

PCanStatus statusBits(const CanBusStatus& s)
{
    PCanStatus bits = PCanOk;
    switch (s.state) {
    case CanBusState::Warning: bits |= PCanBusLight; break;
    case CanBusState::Passive: bits |= PCanBusHeavy; break;
    case CanBusState::BusOff: bits |= PCanBusOff; break;
    case CanBusState::Stopped: bits |= PCanIllHw; break;
    case CanBusState::Active: break;
    }
    if (s.overrun)
        bits |= PCanOverrun;
    return bits;
}

} // namespace

struct PCanBasic::Channel
{
    std::unique_ptr<CanChannel> bus;
    int receiveEvent = -1;
    bool filterOpen = true;
    bool busOffAutoReset = false;
};

PCanBasic::PCanBasic(CanBackend& backend) : m_backend(backend)
{
}

PCanBasic::~PCanBasic() = default;

PCanBasic& PCanBasic::instance()
{
    static PCanBasic api(socketCanBackend());
    return api;
}

bool PCanBasic::load() const
{
    return m_backend.isAvailable();
}

std::string PCanBasic::interfaceOf(PCanHandle handle) const
{
    if (handle < kFirstUsbHandle || handle >= kFirstUsbHandle + kUsbHandles)
        return std::string();
    const std::vector<CanInterfaceInfo> list = m_backend.interfaces();
    const std::size_t index = handle - kFirstUsbHandle;
    return index < list.size() ? list[index].name : std::string();
}

PCanBasic::Channel* PCanBasic::channel(PCanHandle handle)
{
    auto it = m_channels.find(handle);
    return it == m_channels.end() ? nullptr : it->second.get();
}

PCanStatus PCanBasic::initialize(PCanHandle handle, std::uint16_t btr0btr1, std::uint8_t, std::uint32_t,
                                 std::uint16_t)
{
    std::lock_guard lock(m_mutex);
    if (!m_backend.isAvailable())
        return PCanNoDriver;
    if (channel(handle))
        return PCanInitialize;
    const std::string name = interfaceOf(handle);
    if (name.empty())
        return PCanIllHw;
    const std::uint32_t rate = bitRateOfBtr0Btr1(btr0btr1);
    auto entry = std::make_unique<Channel>();
    switch (m_backend.open(name, rate, entry->bus)) {
    case CanResult::Ok: break;
    case CanResult::NoInterface: return PCanIllHw;
    case CanResult::NotAvailable: return PCanNoDriver;
    case CanResult::NoResource: return PCanResource;
    default: return PCanInitialize;
    }
    const std::uint32_t actual = entry->bus->bitRate();
    m_channels[handle] = std::move(entry);
    return actual != 0 && actual != rate ? PCanCaution : PCanOk;
}

PCanStatus PCanBasic::uninitialize(PCanHandle handle)
{
    std::lock_guard lock(m_mutex);
    return m_channels.erase(handle) ? PCanOk : PCanInitialize;
}

PCanStatus PCanBasic::reset(PCanHandle handle)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    if (!c)
        return PCanInitialize;
    c->bus->discardReceived();
    return PCanOk;
}

PCanStatus PCanBasic::getStatus(PCanHandle handle)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    if (!c)
        return PCanInitialize;
    CanBusStatus s;
    if (c->bus->status(s) != CanResult::Ok)
        return PCanIllHw;
    if (s.state == CanBusState::BusOff && c->busOffAutoReset)
        c->bus->restart();
    return statusBits(s);
}

PCanStatus PCanBasic::read(PCanHandle handle, PCanMessage& message, PCanTimestamp* timestamp)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    if (!c)
        return PCanInitialize;
    CanBusFrame frame;
    for (;;) {
        switch (c->bus->read(frame)) {
        case CanResult::Ok: break;
        case CanResult::Empty: return PCanQrcvEmpty;
        default: return PCanIllHw;
        }
        if (c->filterOpen || frame.error)
            break;
    }
    message = PCanMessage{};
    if (frame.error) {
        // Controller errors come as status messages carrying the bus status bits.
        CanBusStatus s;
        c->bus->status(s);
        if (s.state == CanBusState::BusOff && c->busOffAutoReset)
            c->bus->restart();
        message.msgType = PCanMessageStatus;
        message.length = 4;
        const PCanStatus bits = statusBits(s);
        std::memcpy(message.data, &bits, sizeof bits);
    } else {
        message.id = frame.id;
        message.msgType = frame.remote ? PCanMessageRtr : frame.extended ? PCanMessageExtended : PCanMessageStandard;
        message.length = frame.length;
        std::memcpy(message.data, frame.data, sizeof message.data);
    }
    if (timestamp) {
        const std::uint64_t ms = frame.timestampUs / 1000;
        timestamp->millis = std::uint32_t(ms);
        timestamp->millisOverflow = std::uint16_t(ms >> 32);
        timestamp->micros = std::uint16_t(frame.timestampUs % 1000);
    }
    return PCanOk;
}

PCanStatus PCanBasic::write(PCanHandle handle, const PCanMessage& message)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    if (!c)
        return PCanInitialize;
    if (message.length > 8 || (message.msgType & ~(PCanMessageRtr | PCanMessageExtended)) != 0)
        return PCanIllParamVal;
    CanBusFrame frame;
    frame.extended = (message.msgType & PCanMessageExtended) != 0;
    frame.remote = (message.msgType & PCanMessageRtr) != 0;
    frame.id = message.id & (frame.extended ? 0x1FFFFFFFu : 0x7FFu);
    frame.length = message.length;
    std::memcpy(frame.data, message.data, sizeof frame.data);
    switch (c->bus->write(frame)) {
    case CanResult::Ok: return PCanOk;
    case CanResult::TxFull: return PCanQxmtFull;
    case CanResult::Io: {
        CanBusStatus s;
        c->bus->status(s);
        return s.state == CanBusState::BusOff ? PCanBusOff : PCanIllHw;
    }
    default: return PCanUnknown;
    }
}

PCanStatus PCanBasic::getValue(PCanHandle handle, std::uint8_t parameter, void* buffer, std::uint32_t size)
{
    std::lock_guard lock(m_mutex);
    if (!m_backend.isAvailable())
        return PCanNoDriver;
    Channel* c = channel(handle);
    switch (parameter) {
    case PCanApiVersion: return writeText(kApiVersion, buffer, size);
    case PCanChannelVersion:
        if (!c)
            return PCanInitialize;
        return writeText(m_backend.versionText() + "\nInterface " + c->bus->name() + ", " +
                             std::to_string(c->bus->bitRate()) + " bit/s",
                         buffer, size);
    case PCanChannelCondition: {
        if (c)
            return writeWord(PCanChannelOccupied, buffer, size);
        return writeWord(interfaceOf(handle).empty() ? PCanChannelUnavailable : PCanChannelAvailable, buffer, size);
    }
    case PCanHardwareName: {
        const std::string name = interfaceOf(handle);
        if (name.empty())
            return PCanIllHw;
        return writeText(name, buffer, size);
    }
    case PCanReceiveEvent:
        return c ? writeWord(std::uint32_t(c->receiveEvent), buffer, size) : PCanInitialize;
    case PCanMessageFilter: return c ? writeWord(c->filterOpen ? 1 : 0, buffer, size) : PCanInitialize;
    case PCanBusOffAutoReset: return c ? writeWord(c->busOffAutoReset ? 1 : 0, buffer, size) : PCanInitialize;
    default: return PCanIllParamType;
    }
}

PCanStatus PCanBasic::setValue(PCanHandle handle, std::uint8_t parameter, const void* buffer, std::uint32_t size)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    if (!c)
        return PCanInitialize;
    std::uint32_t value = 0;
    if (buffer == nullptr || size < sizeof value)
        return PCanIllParamVal;
    std::memcpy(&value, buffer, sizeof value);
    switch (parameter) {
    case PCanReceiveEvent: c->receiveEvent = int(value); return PCanOk;
    case PCanMessageFilter:
        if (value > 1)
            return PCanIllParamVal;
        c->filterOpen = value == 1;
        return PCanOk;
    case PCanBusOffAutoReset:
        if (value > 1)
            return PCanIllParamVal;
        c->busOffAutoReset = value == 1;
        return PCanOk;
    default: return PCanIllParamType;
    }
}

int PCanBasic::receiveFd(PCanHandle handle)
{
    std::lock_guard lock(m_mutex);
    Channel* c = channel(handle);
    return c ? c->bus->receiveFd() : -1;
}

} // namespace orvo::platform
