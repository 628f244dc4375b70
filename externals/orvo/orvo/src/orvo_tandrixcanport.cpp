#include "orvo/orvo_tandrixcanport.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/platform/ftdi.h"

namespace orvo {

namespace {

constexpr CanBitRate kRates[] = {{3, 1000000}, {7, 500000}, {15, 250000}, {31, 125000}};

constexpr std::uint8_t kConfigPacket = 0xCE;
constexpr std::uint8_t kHostFrame = 0xCF;
constexpr std::uint8_t kFramePacket = 0xC1;
constexpr std::uint8_t kStatusPacket = 0xC2;
constexpr std::size_t kConfigChecksum = 14;
constexpr std::size_t kFrameChecksum = 18;

constexpr std::uint32_t kNotOpen = 0x1400;

std::uint32_t readLe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool goodChecksum(const std::uint8_t* packet)
{
    return TandrixCanPort::checksum(packet, 14) == packet[14];
}

} // namespace

TandrixCanPort::TandrixCanPort(int deviceIndex)
    : m_library(nullptr), m_clock(ClockSource::system()), m_deviceIndex(deviceIndex), m_keepAlive(m_clock)
{
}

TandrixCanPort::TandrixCanPort(int deviceIndex, platform::FtdiLibrary& library, const ClockSource& clock)
    : m_library(&library), m_clock(clock), m_deviceIndex(deviceIndex), m_keepAlive(m_clock)
{
}

TandrixCanPort::~TandrixCanPort()
{
    close();
}

std::span<const CanBitRate> TandrixCanPort::bitRates()
{
    return kRates;
}

std::uint8_t TandrixCanPort::checksum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = std::uint8_t(sum + bytes[i]);
    return sum;
}

bool TandrixCanPort::linkAlive() const
{
    return m_link && m_link->isOpen();
}

bool TandrixCanPort::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return linkAlive();
}

std::uint64_t TandrixCanPort::nearestBitRate(std::uint64_t bitsPerSecond) const
{
    return nearestCanBitRate(kRates, bitsPerSecond)->bitsPerSecond;
}

void TandrixCanPort::setDrainOnBusOff(bool on)
{
    std::lock_guard lock(m_mutex);
    m_drainOnBusOff = on;
}

CommsErrors TandrixCanPort::sendPacket(HostPacket& packet, std::size_t checksumByte)
{
    if (!linkAlive())
        return ErrorInvalidPort;
    packet[checksumByte] = checksum(packet, kFrameChecksum);
    unsigned written = 0;
    return m_link->write(packet, kHostPacketSize, &written);
}

void TandrixCanPort::dropLinkIfGone()
{
    if (m_link && !m_link->isDeviceResponding()) {
        m_link->close();
        m_link.reset();
        m_status = kNotOpen;
    }
}

void TandrixCanPort::keepAlive()
{
    if (m_keepAlive.elapsed() <= kKeepAliveMs)
        return;
    m_keepAlive.restart();
    // The stored packet itself: its last checksum takes part in the next sum.
    sendPacket(m_config, kConfigChecksum);
}

std::uint32_t TandrixCanPort::open(std::uint64_t bitsPerSecond)
{
    std::lock_guard lock(m_mutex);
    if (linkAlive())
        close();
    SerialPortBase::Settings settings;
    settings.baudRate = kLinkBaudRate;
    auto link = m_library ? std::make_unique<FtdiPort>(settings, *m_library) : std::make_unique<FtdiPort>(settings);
    if (link->open(m_deviceIndex))
        return 0x400;
    m_link = std::move(link);
    m_config[1] = std::uint8_t(nearestCanBitRate(kRates, bitsPerSecond)->code);
    m_config[2] = m_config[3] = 0;
    HostPacket start;
    std::memcpy(start, m_config, sizeof start);
    start[8] = 1;
    keepAlive();
    if (sendPacket(start, kConfigChecksum)) {
        m_status = kNotOpen;
        m_link->close();
        m_link.reset();
        return kNotOpen;
    }
    std::memset(m_lastStatus, 0, sizeof m_lastStatus);
    m_lastStatus[0] = kStatusPacket;
    m_status = 0;
    m_keepAlive.restart();
    return 0;
}

void TandrixCanPort::close()
{
    std::lock_guard lock(m_mutex);
    if (!m_link)
        return;
    m_link->close();
    m_link.reset();
}

void TandrixCanPort::discardInput()
{
    std::uint8_t buffer[64];
    PortCanRunCheckerAlways always;
    while (linkAlive()) {
        const unsigned waiting = std::min<unsigned>(m_link->bytesAvailable(), sizeof buffer);
        if (waiting == 0)
            return;
        unsigned got = 0;
        if (m_link->read(buffer, waiting, &got, always) || got == 0)
            return;
    }
}

std::uint32_t TandrixCanPort::flush()
{
    std::lock_guard lock(m_mutex);
    if (!linkAlive())
        return kNotOpen;
    discardInput();
    return 0;
}

std::uint32_t TandrixCanPort::status()
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::uint32_t TandrixCanPort::restartBus()
{
    std::lock_guard lock(m_mutex);
    if (!linkAlive())
        return kNotOpen;
    HostPacket start;
    std::memcpy(start, m_config, sizeof start);
    start[8] = 1;
    keepAlive();
    sendPacket(start, kConfigChecksum);
    return 0;
}

void TandrixCanPort::cancelRead()
{
}

bool TandrixCanPort::isBusOk()
{
    return isOpen();
}

void TandrixCanPort::takeStatusPacket(const std::uint8_t* packet)
{
    std::memcpy(m_lastStatus, packet, sizeof m_lastStatus);
    m_status &= ~std::uint32_t(0x10 | 0x4 | 0x8);
    for (const std::uint8_t counter : {packet[3], packet[4]}) {
        const auto value = static_cast<std::int8_t>(counter);
        if (value == -1)
            m_status |= 0x10;
        if (value > 96)
            m_status |= 0x4;
        if (value < -1)
            m_status |= 0x8;
    }
    if (m_drainOnBusOff && (m_status & 0x10))
        discardInput();
}

std::uint32_t TandrixCanPort::readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs)
{
    std::lock_guard lock(m_mutex);
    if (!linkAlive())
        return kNotOpen;
    Stopwatch elapsed(m_clock);
    std::uint32_t accumulated = 0;
    bool taken = false;
    CanFrame received;
    bool keepRunning = true;
    PortCanRunCheckerBool checker(&keepRunning);
    // Bytes of a packet found behind garbage, kept for the next pass.
    std::uint8_t packet[kInterfacePacketSize];
    unsigned carried = 0;
    do {
        unsigned count = 0;
        const CommsErrors flags = m_link->read(packet + carried, unsigned(sizeof packet - carried), &count, checker);
        count += carried;
        carried = 0;
        if (flags) {
            if (flags.testFlag(ErrorTxFull))
                accumulated |= 0x81;
            if (flags.testFlag(ErrorRxOver) || flags.testFlag(ErrorOverrun))
                accumulated |= 0x42;
            if (flags.testFlag(ErrorFailed))
                dropLinkIfGone();
            if (!linkAlive())
                break;
            continue;
        }
        if (packet[0] == kFramePacket && goodChecksum(packet)) {
            std::uint32_t word = readLe32(packet + 2);
            if (m_lastStatus[1] < 2 && m_lastStatus[2] < 7)
                word &= ~0x40000000u;
            const std::uint8_t length = packet[1] & 0x0F;
            // Only received frames count; a length beyond 8 is no classic frame.
            if ((packet[1] & 0x10) == 0 || length > 8)
                continue;
            received.type = (word & 0x20000000u)   ? CanMsgExtended
                            : (word & 0x40000000u) ? CanMsgRemote
                            : (word & 0x80000000u) ? CanMsgStatus
                                                    : CanMsgStandard;
            received.id = word & 0x1FFFFFFFu;
            received.length = length;
            std::memcpy(received.data, packet + 6, 8);
            taken = true;
            break;
        }
        if (packet[0] == kStatusPacket && goodChecksum(packet)) {
            takeStatusPacket(packet);
            accumulated |= m_status;
            continue;
        }
        if (packet[0] == kHostFrame || packet[0] == kConfigPacket) {
            std::uint8_t rest[kHostPacketSize - kInterfacePacketSize];
            unsigned ignored = 0;
            m_link->read(rest, sizeof rest, &ignored, checker);
            continue;
        }
        // Realign on the next byte that may begin a packet; what follows it stays.
        for (unsigned k = 1; k < count; ++k)
            if (packet[k] == kFramePacket || packet[k] == kStatusPacket) {
                carried = count - k;
                std::memmove(packet, packet + k, carried);
                break;
            }
    } while (timeoutMs > elapsed.elapsed());

    keepAlive();
    std::uint32_t result = accumulated | (taken ? 0u : std::uint32_t(CanQrcvEmpty));
    if (result == 0) {
        traceData(true, received.data, received.length, CommsErrors());
        if (frame) {
            frame->id = received.id;
            frame->type = received.type;
            frame->length = received.length;
            std::memcpy(frame->data, received.data, 8);
        }
        if (timestampUs)
            *timestampUs = std::uint64_t(readLe32(m_lastStatus + 6)) * 1000;
        return 0;
    }
    CommsErrors errors;
    if (result & CanMaskOverrun)
        errors |= ErrorRxOver;
    if (result & CanMaskBadHandle)
        errors |= ErrorInvalidPort;
    if (result & CanQrcvEmpty)
        errors |= ErrorTimeout;
    if (!errors) {
        errors = ErrorIo;
        result |= CanUnknown;
    }
    traceData(true, nullptr, 0, errors);
    return result;
}

std::uint32_t TandrixCanPort::writeFrame(const CanFrame& frame)
{
    std::lock_guard lock(m_mutex);
    if (!linkAlive()) {
        traceData(false, nullptr, 0, ErrorInvalidPort);
        return kNotOpen;
    }
    if (frame.length > 8) {
        traceData(false, nullptr, 0, ErrorInvalidSettings);
        return CanIllParam;
    }
    keepAlive();
    HostPacket packet = {kHostFrame};
    packet[1] = frame.length & 0x0F;
    std::uint32_t id = frame.id & 0x1FFFFFFFu;
    if (frame.type == CanMsgExtended)
        id |= 0x20000000u;
    for (int i = 0; i < 4; ++i)
        packet[6 + i] = std::uint8_t(id >> (8 * i));
    std::memcpy(packet + 10, frame.data, 8);
    const CommsErrors flags = sendPacket(packet, kFrameChecksum);
    if (flags.testFlag(ErrorTxFull)) {
        traceData(false, frame.data, frame.length, ErrorTxFull);
        return CanQxmtFull;
    }
    if (flags) {
        if (flags.testFlag(ErrorFailed))
            dropLinkIfGone();
        // A write that failed otherwise is no success either.
        traceData(false, frame.data, frame.length, flags | ErrorIo);
        return linkAlive() ? std::uint32_t(CanUnknown) : kNotOpen;
    }
    traceData(false, frame.data, frame.length, CommsErrors());
    return 0;
}

std::vector<FtdiDeviceInfo> TandrixCanPort::listDevices()
{
    if (!isFtdiLibraryInstalled())
        return {};
    return listDevices(platform::FtdiLibrary::system());
}

std::vector<FtdiDeviceInfo> TandrixCanPort::listDevices(platform::FtdiLibrary& library)
{
    std::vector<FtdiDeviceInfo> out;
    for (FtdiDeviceInfo& info : listFtdiDevices(library))
        if (info.description.Find("Tandrix") != wxNOT_FOUND && info.description.Find("CAN") != wxNOT_FOUND)
            out.push_back(std::move(info));
    return out;
}

} // namespace orvo
