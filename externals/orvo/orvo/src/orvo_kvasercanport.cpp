#include "orvo/orvo_kvasercanport.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_stringarg.h"
#include "orvo/platform/canlib.h"
#include "orvo/platform/event.h"

namespace orvo {

namespace {

constexpr CanBitRate kRates[] = {
    {std::uint32_t(-1), 1000000}, {std::uint32_t(-2), 500000}, {std::uint32_t(-3), 250000},
    {std::uint32_t(-4), 125000},  {std::uint32_t(-5), 100000}, {std::uint32_t(-8), 83000},
    {std::uint32_t(-6), 62000},   {std::uint32_t(-7), 50000},  {std::uint32_t(-9), 10000},
};

constexpr std::uint32_t kQueueEmpty = 0x20;
constexpr unsigned kFlagRemote = 0x1;
constexpr unsigned kFlagExtended = 0x4;
constexpr unsigned kFlagErrorFrame = 0x20;
constexpr unsigned kFlagOverrun = 0x600;
constexpr unsigned kFlagOtherErrors = 0xF800;
constexpr unsigned long kStatusBusOff = 0x2;
constexpr unsigned long kStatusOverrun = 0x600;

} // namespace

KvaserCanPort::KvaserCanPort(std::int32_t channel) : KvaserCanPort(channel, platform::CanLib::instance())
{
}

KvaserCanPort::KvaserCanPort(std::int32_t channel, platform::CanLib& library)
    : m_library(library), m_channel(channel < 0 ? -1 : channel & 0xFF), m_cancel(std::make_unique<platform::Event>())
{
}

KvaserCanPort::~KvaserCanPort()
{
    close();
}

std::span<const CanBitRate> KvaserCanPort::bitRates()
{
    return kRates;
}

std::uint32_t KvaserCanPort::translateStatus(int s)
{
    switch (s) {
    case 0: return 0;
    case -1:
    case -43: return 0x8000;
    case -3:
    case -8:
    case -9:
    case -10:
    case -11:
    case -12:
    case -15:
    case -19:
    case -24: return 0x1400;
    case -16:
    case -17:
    case -18:
    case -23: return 0x200;
    case -13: return 0x1;
    case -2:
    case -7: return 0x20;
    case -4:
    case -5: return 0x2000;
    default: return 0x10000;
    }
}

bool KvaserCanPort::isOpen() const
{
    return m_handle >= 0;
}

std::uint64_t KvaserCanPort::nearestBitRate(std::uint64_t bitsPerSecond) const
{
    return nearestCanBitRate(kRates, bitsPerSecond)->bitsPerSecond;
}

std::uint32_t KvaserCanPort::open(std::uint64_t bitsPerSecond)
{
    return openWithConstant(long(std::int32_t(nearestCanBitRate(kRates, bitsPerSecond)->code)));
}

std::uint32_t KvaserCanPort::openWithConstant(long constant)
{
    if (isOpen())
        close();
    if (m_channel < 0)
        return 0x8000;
    const int handle = m_library.openChannel(m_channel, 8);
    if (handle < 0)
        return 0x4000000;
    m_handle = handle;
    std::int32_t event = 0;
    m_haveReceiveEvent = m_library.ioCtl(m_handle, platform::kCanLibIoCtlGetEventHandle, &event, sizeof event) == 0;
    m_receiveEvent = m_haveReceiveEvent ? event : 0;
    m_library.setBusParams(m_handle, constant, 0, 0, 0, 0, 0);
    m_library.busOn(m_handle);
    m_library.setAcceptanceFilter(m_handle, 0, 0, 1);
    m_library.setAcceptanceFilter(m_handle, 0, 0, 0);
    m_cancel->reset();
    return 0;
}

void KvaserCanPort::close()
{
    if (m_handle < 0)
        return;
    m_library.busOff(m_handle);
    m_library.close(m_handle);
    m_handle = -1;
    m_haveReceiveEvent = false;
    m_receiveEvent = 0;
}

std::uint32_t KvaserCanPort::flush()
{
    m_library.flushTransmitQueue(m_handle);
    m_library.flushReceiveQueue(m_handle);
    long id = 0;
    std::uint8_t data[8];
    unsigned length = 0, flags = 0;
    unsigned long time = 0;
    while (m_library.read(m_handle, &id, data, &length, &flags, &time) == 0) {
    }
    return 0;
}

std::uint32_t KvaserCanPort::status()
{
    unsigned long flags = 0;
    std::uint32_t word = translateStatus(m_library.readStatus(m_handle, &flags));
    if (flags & kStatusBusOff) {
        word |= 0x10;
        if (m_autoReset)
            m_library.resetBus(m_handle);
    }
    if (flags & kStatusOverrun)
        word |= 0x2;
    return word;
}

std::uint32_t KvaserCanPort::readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs)
{
    long id = 0;
    std::uint8_t data[8] = {};
    unsigned length = 0, flags = 0;
    unsigned long time = 0;
    int s;
    if (timeoutMs == 0) {
        s = m_library.read(m_handle, &id, data, &length, &flags, &time);
    } else if (m_haveReceiveEvent) {
        s = m_library.read(m_handle, &id, data, &length, &flags, &time);
        if (s == -2) {
            const int fds[2] = {m_cancel->fd(), m_receiveEvent};
            const int wait = timeoutMs > 0x7FFFFFFFu ? -1 : int(timeoutMs);
            if (platform::waitForAny(fds, 2, wait) == 0)
                m_cancel->reset();
            s = m_library.read(m_handle, &id, data, &length, &flags, &time);
        }
    } else {
        s = m_library.readWait(m_handle, &id, data, &length, &flags, &time, timeoutMs);
    }
    const std::uint32_t word = translateStatus(s);
    if (word == kQueueEmpty)
        return word;

    const bool errorFrame = s == 0 && (flags & kFlagErrorFrame) != 0;
    if (word != 0 || errorFrame) {
        CommsErrors errors;
        if (errorFrame) {
            m_library.resetBus(m_handle);
            errors = ErrorFrame;
        }
        if (flags & kFlagOverrun)
            errors |= ErrorOverrun;
        if (flags & kFlagOtherErrors)
            errors |= ErrorFrame;
        if (!errors)
            errors = ErrorFailed;
        if (m_autoReset)
            status();
        traceEvent(protocolTag, FrameIdentifier{}, true, nullptr, 0, errors);
        // A caller that only looks at the status must not take the frame it read before for a
        // new one: an error frame comes back as a status frame without data.
        if (errorFrame && frame) {
            frame->id = 0;
            frame->type = CanMsgStatus;
            frame->length = 0;
        }
        return word;
    }

    std::uint32_t traced;
    CanMsgType type;
    std::uint32_t identifier;
    if (flags & kFlagRemote) {
        type = CanMsgRemote;
        identifier = std::uint32_t(id) & 0x7FFu;
        traced = identifier | 0x40000000u;
    } else if (flags & kFlagExtended) {
        type = CanMsgExtended;
        identifier = std::uint32_t(id) & 0x1FFFFFFFu;
        traced = identifier | 0x80000000u;
    } else {
        type = CanMsgStandard;
        identifier = std::uint32_t(id) & 0x7FFu;
        traced = identifier;
    }
    const unsigned count = std::min<unsigned>(length, sizeof data);
    if (timestampUs)
        *timestampUs = std::uint64_t(time) * 1000;
    if (frame) {
        frame->id = identifier;
        frame->type = type;
        frame->length = std::uint8_t(length);
        std::memcpy(frame->data, data, sizeof data);
    }
    traceEvent(protocolTag, FrameIdentifier{traced, true}, true, data, count, CommsErrors());
    return 0;
}

std::uint32_t KvaserCanPort::writeFrame(const CanFrame& frame)
{
    const bool extended = frame.type == CanMsgExtended;
    const std::uint32_t word =
        translateStatus(m_library.write(m_handle, long(frame.id), frame.data, frame.length, extended ? 4u : 0u));
    CommsErrors errors;
    if (word != 0) {
        if (word & (0x1 | 0x80))
            errors |= ErrorTxFull;
        if (word & 0x1400)
            errors |= ErrorInvalidPort;
        if (!errors)
            errors = ErrorFailed;
        if (m_autoReset)
            status();
    }
    const std::uint32_t traced = extended ? (frame.id & 0x1FFFFFFFu) | 0x80000000u : frame.id & 0x7FFu;
    traceEvent(protocolTag, FrameIdentifier{traced, true}, false, frame.data, std::min<unsigned>(frame.length, 8),
               errors);
    return word;
}

void KvaserCanPort::cancelRead()
{
    m_cancel->set();
}

bool KvaserCanPort::isBusOk()
{
    if (status() & 0x1400)
        return false;
    return isOpen();
}

bool KvaserCanPort::isLibraryAvailable()
{
    static const bool available = [] {
        platform::CanLib& library = platform::CanLib::instance();
        if (!library.load())
            return false;
        library.initializeLibrary();
        return true;
    }();
    return available;
}

int KvaserCanPort::channelCount()
{
    return isLibraryAvailable() ? channelCount(platform::CanLib::instance()) : 0;
}

int KvaserCanPort::channelCount(platform::CanLib& library)
{
    int count = 0;
    if (!library.load() || library.getNumberOfChannels(count) != 0)
        return 0;
    return count >= 1 && count <= 300 ? count : 0;
}

String KvaserCanPort::channelName(int index)
{
    return channelName(platform::CanLib::instance(), index);
}

String KvaserCanPort::channelName(platform::CanLib& library, int index)
{
    char16_t text[256] = {};
    String name;
    if (library.getChannelData(index, platform::CanLibChannelDescription, text, sizeof text) == 0) {
        text[255] = 0;
        for (const char16_t* p = text; *p; ++p)
            name += wchar_t(*p);
    }
    if (name.empty())
        name = String("Kvaser CAN Port %0").arg(index + 1).str();
    return name;
}

std::vector<CanChannelInfo> KvaserCanPort::listChannels()
{
    if (!isLibraryAvailable())
        return {};
    return listChannels(platform::CanLib::instance());
}

std::vector<CanChannelInfo> KvaserCanPort::listChannels(platform::CanLib& library)
{
    std::vector<CanChannelInfo> out;
    const int count = channelCount(library);
    for (int i = 0; i < count; ++i)
        out.push_back(CanChannelInfo{std::uint32_t(i), channelName(library, i)});
    return out;
}

bool KvaserCanPort::isVirtualChannel(int index)
{
    return isLibraryAvailable() && isVirtualChannel(platform::CanLib::instance(), index);
}

bool KvaserCanPort::isVirtualChannel(platform::CanLib& library, int index)
{
    std::uint32_t type = 0;
    return library.getChannelData(index, platform::CanLibChannelCardType, &type, sizeof type) == 0 &&
           type == platform::kCanLibCardTypeVirtual;
}

} // namespace orvo
