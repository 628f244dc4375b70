#include "orvo/platform/canlib.h"

#include <algorithm>
#include <cstring>

#include "orvo/platform/event.h"

namespace orvo::platform {

struct CanLib::Open
{
    std::unique_ptr<CanChannel> bus;
    bool onBus = false;
};

CanLib::CanLib(CanBackend& backend) : m_backend(backend)
{
}

CanLib::~CanLib() = default;

CanLib& CanLib::instance()
{
    static CanLib api(socketCanBackend());
    return api;
}

bool CanLib::load() const
{
    return m_backend.isAvailable();
}

void CanLib::initializeLibrary()
{
    std::lock_guard lock(m_mutex);
    m_initialized = true;
}

CanLib::Open* CanLib::find(CanLibHandle handle)
{
    auto it = m_open.find(handle);
    return it == m_open.end() ? nullptr : it->second.get();
}

std::uint32_t CanLib::predefinedBitRate(long frequency)
{
    switch (frequency) {
    case CanLibBitRate1M: return 1000000;
    case CanLibBitRate500K: return 500000;
    case CanLibBitRate250K: return 250000;
    case CanLibBitRate125K: return 125000;
    case CanLibBitRate100K: return 100000;
    case CanLibBitRate62K: return 62000;
    case CanLibBitRate50K: return 50000;
    case CanLibBitRate83K: return 83000;
    case CanLibBitRate10K: return 10000;
    default: return 0;
    }
}

CanLibStatus CanLib::getNumberOfChannels(int& count)
{
    std::lock_guard lock(m_mutex);
    count = 0;
    if (!m_initialized)
        return CanLibErrNotInitialized;
    count = int(m_backend.interfaces().size());
    return CanLibOk;
}

CanLibStatus CanLib::getChannelData(int channel, int item, void* buffer, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized)
        return CanLibErrNotInitialized;
    const std::vector<CanInterfaceInfo> list = m_backend.interfaces();
    if (channel < 0 || std::size_t(channel) >= list.size())
        return CanLibErrNotFound;
    const CanInterfaceInfo& info = list[std::size_t(channel)];
    if (buffer == nullptr)
        return CanLibErrParam;
    switch (item) {
    case CanLibChannelCardType: {
        const std::uint32_t type = info.isVirtual ? kCanLibCardTypeVirtual : 0;
        if (size < sizeof type)
            return CanLibErrParam;
        std::memcpy(buffer, &type, sizeof type);
        return CanLibOk;
    }
    case CanLibChannelDescription: {
        const std::size_t units = size / 2;
        if (units == 0)
            return CanLibErrParam;
        const std::size_t n = std::min(info.name.size(), units - 1);
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < n; ++i) {
            out[2 * i] = std::uint8_t(info.name[i]);
            out[2 * i + 1] = 0;
        }
        out[2 * n] = out[2 * n + 1] = 0;
        return CanLibOk;
    }
    default: return CanLibErrNotSupported;
    }
}

CanLibHandle CanLib::openChannel(int channel, int)
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized)
        return CanLibErrNotInitialized;
    const std::vector<CanInterfaceInfo> list = m_backend.interfaces();
    if (channel < 0 || std::size_t(channel) >= list.size())
        return CanLibErrNotFound;
    auto open = std::make_unique<Open>();
    switch (m_backend.open(list[std::size_t(channel)].name, 0, open->bus)) {
    case CanResult::Ok: break;
    case CanResult::NoInterface: return CanLibErrNotFound;
    case CanResult::NoResource: return CanLibErrNoMem;
    default: return CanLibErrHardware;
    }
    const CanLibHandle handle = m_nextHandle++;
    m_open[handle] = std::move(open);
    return handle;
}

CanLibStatus CanLib::close(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    return m_open.erase(handle) ? CanLibOk : CanLibErrInvHandle;
}

CanLibStatus CanLib::ioCtl(CanLibHandle handle, int function, void* buffer, std::uint32_t size)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    if (function != kCanLibIoCtlGetEventHandle)
        return CanLibErrNotSupported;
    const std::int32_t fd = o->bus->receiveFd();
    if (buffer == nullptr || size < sizeof fd)
        return CanLibErrParam;
    std::memcpy(buffer, &fd, sizeof fd);
    return CanLibOk;
}

CanLibStatus CanLib::setBusParams(CanLibHandle handle, long frequency, unsigned, unsigned, unsigned, unsigned,
                                  unsigned)
{
    std::lock_guard lock(m_mutex);
    if (!find(handle))
        return CanLibErrInvHandle;
    return predefinedBitRate(frequency) != 0 ? CanLibOk : CanLibErrParam;
}

CanLibStatus CanLib::busOn(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    if (!o->onBus)
        o->bus->discardReceived();
    o->onBus = true;
    return CanLibOk;
}

CanLibStatus CanLib::busOff(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    o->onBus = false;
    return CanLibOk;
}

CanLibStatus CanLib::setAcceptanceFilter(CanLibHandle handle, unsigned code, unsigned mask, int isExtended)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    return o->bus->setFilter(code, mask, isExtended != 0) == CanResult::Ok ? CanLibOk : CanLibErrParam;
}

CanLibStatus CanLib::write(CanLibHandle handle, long id, const void* data, unsigned length, unsigned flags)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    if (length > 8 || (length > 0 && data == nullptr))
        return CanLibErrParam;
    if (!o->onBus)
        return CanLibErrHardware;
    CanBusFrame frame;
    frame.extended = (flags & CanLibMsgExt) != 0;
    frame.remote = (flags & CanLibMsgRtr) != 0;
    frame.id = std::uint32_t(id) & (frame.extended ? 0x1FFFFFFFu : 0x7FFu);
    frame.length = std::uint8_t(length);
    if (length > 0)
        std::memcpy(frame.data, data, length);
    switch (o->bus->write(frame)) {
    case CanResult::Ok: return CanLibOk;
    case CanResult::TxFull: return CanLibErrTxBufOfl;
    default: return CanLibErrHardware;
    }
}

CanLibStatus CanLib::read(CanLibHandle handle, long* id, void* data, unsigned* length, unsigned* flags,
                          unsigned long* time)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    if (!o->onBus)
        return CanLibErrNoMsg;
    CanBusFrame frame;
    switch (o->bus->read(frame)) {
    case CanResult::Ok: break;
    case CanResult::Empty: return CanLibErrNoMsg;
    default: return CanLibErrHardware;
    }
    unsigned f = frame.error ? unsigned(CanLibMsgErrorFrame)
                             : (frame.extended ? CanLibMsgExt : CanLibMsgStd) | (frame.remote ? CanLibMsgRtr : 0u);
    if (id)
        *id = frame.error ? 0 : long(frame.id);
    if (data)
        std::memcpy(data, frame.data, frame.length);
    if (length)
        *length = frame.length;
    if (flags)
        *flags = f;
    if (time)
        *time = static_cast<unsigned long>(frame.timestampUs / 1000);
    return CanLibOk;
}

CanLibStatus CanLib::readWait(CanLibHandle handle, long* id, void* data, unsigned* length, unsigned* flags,
                              unsigned long* time, unsigned long timeoutMs)
{
    const CanLibStatus first = read(handle, id, data, length, flags, time);
    if (first != CanLibErrNoMsg)
        return first;
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        Open* o = find(handle);
        if (!o)
            return CanLibErrInvHandle;
        fd = o->bus->receiveFd();
    }
    const int wait = timeoutMs > 0x7FFFFFFFul ? -1 : int(timeoutMs);
    if (waitForAny(&fd, 1, wait) < 0)
        return CanLibErrNoMsg;
    return read(handle, id, data, length, flags, time);
}

CanLibStatus CanLib::readStatus(CanLibHandle handle, unsigned long* flags)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    CanBusStatus s;
    if (o->bus->status(s) != CanResult::Ok)
        return CanLibErrHardware;
    unsigned long f = 0;
    switch (s.state) {
    case CanBusState::Active: f = CanLibStatErrorActive; break;
    case CanBusState::Warning: f = CanLibStatErrorWarning; break;
    case CanBusState::Passive: f = CanLibStatErrorPassive; break;
    case CanBusState::BusOff:
    case CanBusState::Stopped: f = CanLibStatBusOff; break;
    }
    if (s.overrun)
        f |= CanLibStatSwOverrun;
    if (flags)
        *flags = f;
    return CanLibOk;
}

CanLibStatus CanLib::resetBus(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    const CanResult r = o->bus->restart();
    return r == CanResult::Ok || r == CanResult::NotSupported ? CanLibOk : CanLibErrHardware;
}

CanLibStatus CanLib::flushReceiveQueue(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    Open* o = find(handle);
    if (!o)
        return CanLibErrInvHandle;
    o->bus->discardReceived();
    return CanLibOk;
}

CanLibStatus CanLib::flushTransmitQueue(CanLibHandle handle)
{
    std::lock_guard lock(m_mutex);
    // Frames handed to the interface are gone already.
    return find(handle) ? CanLibOk : CanLibErrInvHandle;
}

} // namespace orvo::platform
