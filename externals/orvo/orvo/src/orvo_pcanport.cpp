#include "orvo/orvo_pcanport.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/platform/event.h"
#include "orvo/platform/pcanbasic.h"

namespace orvo {

namespace {

constexpr CanBitRate kRates[] = {
    {0x0014, 1000000}, {0x0016, 800000}, {0x001C, 500000}, {0x011C, 250000}, {0x031C, 125000},
    {0x432F, 100000},  {0xC34E, 95238},  {0x4B14, 83333},  {0x472F, 50000},  {0x1414, 47619},
    {0x1D14, 33333},   {0x532F, 20000},  {0x672F, 10000},  {0x7F7F, 5000},
};

constexpr std::uint32_t kQueueEmpty = 0x20;
constexpr std::uint32_t kCaution = 0x2000000;
constexpr std::uint32_t kInvalidChannel = 0x8000;

// The identifier as the trace shows it: extended ones with bit 31.
std::uint32_t tracedId(std::uint32_t id, std::uint8_t type)
{
    return type == CanMsgExtended ? (id & 0x1FFFFFFFu) | 0x80000000u : id & 0x7FFu;
}

String textOf(const char* buffer, std::size_t size)
{
    return FromUtf8(std::string(buffer, strnlen(buffer, size)));
}

} // namespace

const std::array<std::uint16_t, 27> PCanPort::kProbedHandles = {
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x31, 0x41, 0x42, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x61, 0x62,
};

PCanPort::PCanPort(std::int32_t channel) : PCanPort(channel, platform::PCanBasic::instance())
{
}

PCanPort::PCanPort(std::int32_t channel, platform::PCanBasic& library)
    : m_library(library), m_channel(channel < 0 ? -1 : channel & 0xFF),
      m_receiveEvent(std::make_unique<platform::Event>())
{
}

PCanPort::~PCanPort()
{
    close();
}

std::span<const CanBitRate> PCanPort::bitRates()
{
    return kRates;
}

bool PCanPort::isOpen() const
{
    return m_handle != 0;
}

std::uint64_t PCanPort::nearestBitRate(std::uint64_t bitsPerSecond) const
{
    return nearestCanBitRate(kRates, bitsPerSecond)->bitsPerSecond;
}

std::uint32_t PCanPort::open(std::uint64_t bitsPerSecond)
{
    return openWithCode(std::uint16_t(nearestCanBitRate(kRates, bitsPerSecond)->code));
}

std::uint32_t PCanPort::openWithCode(std::uint16_t btr0btr1)
{
    char text[256] = {};
    if (m_library.getValue(0, platform::PCanApiVersion, text, sizeof text) == 0) {
        const String version = textOf(text, sizeof text);
        logging::logInfo(String("PCAN API Version: ") + version);
        traceText(String("API: %0").arg(version).str(), CommsErrors());
    }
    if (isOpen())
        close();
    if (m_channel < 0) {
        logging::logInfo("PCanPort open: channel is invalid.");
        return kInvalidChannel;
    }
    const auto handle = std::uint16_t(m_channel);
    const std::uint32_t result = m_library.initialize(handle, btr0btr1, 0, 0, 0);
    logging::logInfo(String("CAN_Initialize result: %0").arg(result).str());
    if (result == kCaution)
        traceText("CAUTION: Channel has been initialized but at a different bit rate to the requested rate.",
                  ErrorFailed);
    else if (result != 0)
        return result;
    m_handle = handle;

    std::memset(text, 0, sizeof text);
    const std::uint32_t versionResult = m_library.getValue(m_handle, platform::PCanChannelVersion, text, sizeof text);
    if (versionResult != 0) {
        logging::logInfo(String("CAN_GetValue(PCAN_CHANNEL_VERSION) failed with code: %0").arg(versionResult).str());
    } else {
        const String driver = textOf(text, sizeof text);
        logging::logInfo(String("PCAN Driver Version: ") + driver);
        const int lineEnd = driver.Find('\n');
        traceText(String("Driver: %0").arg(lineEnd < 0 ? driver : String(driver.Left(lineEnd))).str(), CommsErrors());
    }

    m_receiveEvent->reset();
    m_library.reset(m_handle);
    const std::int32_t fd = m_receiveEvent->fd();
    m_library.setValue(m_handle, platform::PCanReceiveEvent, &fd, sizeof fd);
    setBusOffAutoReset();
    openMessageFilter();
    return 0;
}

std::uint32_t PCanPort::setValueOne(std::uint8_t parameter)
{
    const std::uint32_t one = 1;
    return m_library.setValue(m_handle, parameter, &one, sizeof one);
}

std::uint32_t PCanPort::openMessageFilter()
{
    return setValueOne(platform::PCanMessageFilter);
}

std::uint32_t PCanPort::setBusOffAutoReset()
{
    return setValueOne(platform::PCanBusOffAutoReset);
}

void PCanPort::close()
{
    if (m_handle == 0)
        return;
    m_library.uninitialize(m_handle);
    m_handle = 0;
}

std::uint32_t PCanPort::flush()
{
    return m_library.reset(m_handle);
}

std::uint32_t PCanPort::status()
{
    return m_library.getStatus(m_handle);
}

std::uint32_t PCanPort::readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs)
{
    platform::PCanMessage message;
    platform::PCanTimestamp stamp;
    std::uint32_t result = m_library.read(m_handle, message, &stamp);
    if (result == kQueueEmpty && m_receiveEvent && timeoutMs != 0) {
        // The library's signal is the channel's descriptor; the event is cancelRead's.
        const int fds[2] = {m_receiveEvent->fd(), m_library.receiveFd(m_handle)};
        const int wait = timeoutMs > 0x7FFFFFFFu ? -1 : int(timeoutMs);
        if (platform::waitForAny(fds, 2, wait) == 0)
            m_receiveEvent->reset();
        result = m_library.read(m_handle, message, &stamp);
    }
    if (result == 0) {
        const unsigned length = std::min<unsigned>(message.length, sizeof message.data);
        traceEvent(protocolTag, FrameIdentifier{tracedId(message.id, message.msgType), true}, true, message.data,
                   length, CommsErrors());
        if (frame) {
            frame->id = message.id;
            frame->type = static_cast<CanMsgType>(message.msgType);
            frame->length = message.length;
            std::memcpy(frame->data, message.data, sizeof message.data);
        }
        if (timestampUs)
            *timestampUs = ((std::uint64_t(stamp.millisOverflow) << 32) + stamp.millis) * 1000 + stamp.micros;
        return 0;
    }
    CommsErrors flags;
    if (result & CanMaskOverrun)
        flags |= ErrorRxOver;
    if (result & CanMaskBadHandle)
        flags |= ErrorInvalidPort;
    if (!flags) {
        if (result == kQueueEmpty)
            return result;
        flags = ErrorTimeout;
    }
    traceEvent(protocolTag, FrameIdentifier{}, true, nullptr, 0, flags);
    return result;
}

std::uint32_t PCanPort::writeFrame(const CanFrame& frame)
{
    platform::PCanMessage message;
    message.id = frame.id;
    message.msgType = std::uint8_t(frame.type);
    message.length = frame.length;
    std::memcpy(message.data, frame.data, sizeof message.data);
    const std::uint32_t result = m_library.write(m_handle, message);
    CommsErrors flags;
    if (result != 0) {
        flags = ErrorIo;
        if (result & CanMaskOverrun)
            flags |= ErrorOverrun;
        if (result & CanMaskSendAgain)
            flags |= ErrorTxFull;
        if (result & CanMaskBadHandle)
            flags |= ErrorInvalidPort;
    }
    const unsigned length = std::min<unsigned>(frame.length, sizeof message.data);
    traceEvent(protocolTag, FrameIdentifier{tracedId(frame.id, message.msgType), true}, false, frame.data, length,
               flags);
    return result;
}

void PCanPort::cancelRead()
{
    m_receiveEvent->set();
}

bool PCanPort::isBusOk()
{
    std::uint32_t condition = 0;
    return m_library.getValue(m_handle, platform::PCanChannelCondition, &condition, sizeof condition) == 0 &&
           condition != 0;
}

String PCanPort::builtInChannelName(std::uint32_t handle)
{
    struct Range
    {
        std::uint32_t first, last;
        const char* family;
    };
    static constexpr Range kRanges[] = {
        {0x21, 0x28, "PCAN-ISA interface"}, {0x31, 0x31, "PCAN-Dongle/LPT interface"},
        {0x41, 0x48, "PCAN-PCI interface"}, {0x51, 0x58, "PCAN-USB interface"},
        {0x61, 0x62, "PCAN-PC Card interface"},
    };
    for (const Range& r : kRanges)
        if (handle >= r.first && handle <= r.last)
            return String("%0, channel %1").arg(r.family).arg(handle - r.first + 1).str();
    return String();
}

bool PCanPort::isIsaChannel(std::uint32_t handle)
{
    return handle >= 0x21 && handle <= 0x28;
}

bool PCanPort::isDongleChannel(std::uint32_t handle)
{
    return handle == 0x31;
}

std::vector<CanChannelInfo> PCanPort::listChannels()
{
    return listChannels(platform::PCanBasic::instance());
}

std::vector<CanChannelInfo> PCanPort::listChannels(platform::PCanBasic& library)
{
    std::vector<CanChannelInfo> out;
    if (!library.load())
        return out;
    for (const std::uint16_t handle : kProbedHandles) {
        std::uint32_t condition = 0;
        if (library.getValue(handle, platform::PCanChannelCondition, &condition, sizeof condition) != 0 ||
            condition == 0)
            continue;
        char name[32] = {};
        String text;
        if (library.getValue(handle, platform::PCanHardwareName, name, sizeof name) == 0)
            text = textOf(name, sizeof name);
        if (text.empty())
            text = builtInChannelName(handle);
        out.push_back(CanChannelInfo{handle, text});
    }
    return out;
}

} // namespace orvo
