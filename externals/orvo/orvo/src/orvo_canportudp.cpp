#include "orvo/orvo_canportudp.h"

#include <cerrno>
#include <cstring>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/platform/udpsocket.h"

namespace orvo {

namespace {

constexpr std::uint8_t kMagic[4] = {'o', 'C', 'A', 'N'};
constexpr std::uint8_t kClassicRecord = 2;
constexpr std::uint8_t kFdRecord = 3;
constexpr std::uint32_t kWordExtended = 0x80000000u;
constexpr std::uint32_t kWordRemote = 0x40000000u;
constexpr std::uint32_t kWordFlag = 0x20000000u;

constexpr std::uint32_t kNotOpen = 0x200;
constexpr std::uint32_t kFailed = 0x10000;

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool bytes(void* out, std::size_t n)
    {
        if (m_size - m_pos < n)
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    bool u8(std::uint8_t& v)
    {
        return bytes(&v, 1);
    }
    bool u16(std::uint16_t& v)
    {
        std::uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        v = std::uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The link swaps CanId's bit 29 (extended) and bit 31.
std::uint32_t swapBits29And31(std::uint32_t word)
{
    const std::uint32_t b29 = word & kWordFlag;
    const std::uint32_t b31 = word & kWordExtended;
    return (word & ~(kWordFlag | kWordExtended)) | (b29 << 2) | (b31 >> 2);
}

void frameFromWord(std::uint32_t word, CanFrame& frame)
{
    frame.type = (word & kWordRemote) ? CanMsgRemote : (word & kWordExtended) ? CanMsgExtended : CanMsgStandard;
    frame.id = word & 0x1FFFFFFFu;
}

} // namespace

bool parseCanUdpDatagram(const void* data, std::size_t size, std::deque<CanFrame>& queue)
{
    Reader in(static_cast<const std::uint8_t*>(data), size);
    std::uint8_t magic[4];
    std::uint8_t version = 0, records = 0;
    if (size <= 3 || !in.bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !in.u8(version) || version != 0 ||
        !in.u8(records))
        return false;
    for (unsigned r = 0; r < records; ++r) {
        std::uint8_t type = 0;
        std::uint16_t length = 0;
        if (!in.u8(type) || !in.u16(length))
            return false;
        if (type != kClassicRecord && type != kFdRecord) {
            if (!in.skip(length))
                return false;
            continue;
        }
        CanFrame frame;
        std::uint32_t word = 0;
        const std::size_t head = type == kClassicRecord ? 4 : 5;
        const std::size_t limit = type == kClassicRecord ? 8 : 64;
        if (length < head || length - head > limit || !in.u32(word))
            return false;
        if (type == kFdRecord && !in.u8(frame.flags))
            return false;
        frameFromWord(word, frame);
        frame.length = std::uint8_t(length - head);
        if (!in.bytes(frame.data, frame.length))
            return false;
        queue.push_back(frame);
    }
    return true;
}

std::vector<std::uint8_t> buildCanUdpDatagram(const CanFrame& frame)
{
    if (frame.length > 8)
        return {};
    std::uint32_t id = CanId(frame.id, frame.type == CanMsgExtended).value();
    if (frame.type == CanMsgRemote)
        id |= CanId::kRemoteFlag;
    const std::uint32_t word = swapBits29And31(id);
    const std::uint16_t length = std::uint16_t(frame.length + 4);
    std::vector<std::uint8_t> out = {'o', 'C', 'A', 'N', 0, 1, kClassicRecord, std::uint8_t(length),
                                     std::uint8_t(length >> 8)};
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(word >> shift));
    out.insert(out.end(), frame.data, frame.data + frame.length);
    return out;
}

CanPortUDP::CanPortUDP(std::string remoteHost, std::uint16_t remotePort, std::uint16_t localPort)
    : m_remoteHost(std::move(remoteHost)), m_remotePort(remotePort), m_localPort(localPort)
{
}

CanPortUDP::~CanPortUDP()
{
    close();
}

bool CanPortUDP::isOpen() const
{
    return m_socket != nullptr;
}

std::uint64_t CanPortUDP::nearestBitRate(std::uint64_t bitsPerSecond) const
{
    return bitsPerSecond;
}

std::uint32_t CanPortUDP::open(std::uint64_t)
{
    if (!m_remoteHost.empty()) {
        traceText(String("Resolving remote host: %0").arg(m_remoteHost).str(), CommsErrors());
        std::uint32_t address = 0;
        const int error = platform::resolveIPv4(m_remoteHost, address);
        if (error != 0) {
            logging::logError(String("getaddrinfo failed with error: %0").arg(error).str());
            if (m_remoteHost == "localhost")
                address = 0x7F000001u;
        }
        if (address == 0)
            return 0x1800;
        m_remoteAddress = address;
        traceText(String("Resolved remote host: %0.%1.%2.%3")
                      .arg(address >> 24)
                      .arg((address >> 16) & 0xFF)
                      .arg((address >> 8) & 0xFF)
                      .arg(address & 0xFF)
                      .str(),
                  CommsErrors());
    }
    auto socket = std::make_unique<platform::UdpSocket>();
    if (const int error = socket->open()) {
        traceText(String("Open socket failed - %0").arg(platform::socketErrorText(error)).str(), ErrorFailed);
        return 0x2000;
    }
    socket->setNonBlocking();
    traceText(String("Binding to local port %0, remote port is %1.").arg(m_localPort).arg(m_remotePort).str(),
              CommsErrors());
    if (const int error = socket->bind(m_localPort)) {
        traceText(String("Bind failed - %0").arg(platform::socketErrorText(error)).str(), ErrorFailed);
        return 0x800;
    }
    m_socket = std::move(socket);
    return 0;
}

void CanPortUDP::close()
{
    m_socket.reset();
}

std::uint16_t CanPortUDP::boundPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

CanPortUDP::Receive CanPortUDP::receiveOne()
{
    const long n = m_socket->receive(m_receiveBuffer, sizeof m_receiveBuffer, &m_lastSenderAddress, &m_lastSenderPort);
    // Nothing waiting on the non-blocking socket is no failure: the read simply timed out.
    if (n == -EAGAIN || n == -EWOULDBLOCK)
        return Receive::NoFrame;
    if (n < 0)
        return Receive::Failed;
    const std::size_t before = m_queue.size();
    if (!parseCanUdpDatagram(m_receiveBuffer, std::size_t(n), m_queue))
        return Receive::Failed;
    return m_queue.size() > before ? Receive::Frames : Receive::NoFrame;
}

std::uint32_t CanPortUDP::flush()
{
    if (!isOpen())
        return kNotOpen;
    m_queue.clear();
    std::uint8_t discard[1024];
    while (m_socket->receive(discard, sizeof discard) >= 0) {
    }
    return 0;
}

std::uint32_t CanPortUDP::status()
{
    if (!isOpen())
        return kNotOpen;
    if (!m_queue.empty())
        return 0;
    switch (receiveOne()) {
    case Receive::Frames: return 0;
    case Receive::NoFrame: return CanQrcvEmpty;
    case Receive::Failed: break;
    }
    return kFailed;
}

std::uint32_t CanPortUDP::readFrame(CanFrame* frame, std::uint64_t*, std::uint32_t timeoutMs)
{
    if (!isOpen())
        return kNotOpen;
    if (m_queue.empty()) {
        m_socket->waitReadable(timeoutMs > 0x7FFFFFFFu ? -1 : int(timeoutMs));
        if (receiveOne() == Receive::Failed)
            return kFailed;
        if (m_queue.empty())
            return CanQrcvEmpty;
    }
    if (!frame)
        return 0;
    *frame = m_queue.front();
    m_queue.pop_front();
    traceData(true, frame->data, frame->length, CommsErrors());
    return 0;
}

std::uint32_t CanPortUDP::writeFrame(const CanFrame& frame)
{
    if (!isOpen())
        return kNotOpen;
    const std::vector<std::uint8_t> datagram = buildCanUdpDatagram(frame);
    if (datagram.empty())
        return CanIllParam;
    const bool remoteSet = m_remoteAddress != 0 && m_remotePort != 0;
    const std::uint32_t address = remoteSet ? m_remoteAddress : m_lastSenderAddress;
    const std::uint16_t port = remoteSet ? m_remotePort : m_lastSenderPort;
    if (address == 0 || port == 0 || m_socket->sendTo(address, port, datagram.data(), datagram.size()) != 0)
        return kFailed;
    traceData(false, frame.data, frame.length, CommsErrors());
    return 0;
}

void CanPortUDP::cancelRead()
{
}

} // namespace orvo
