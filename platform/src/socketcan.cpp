// The SocketCAN backend: one raw CAN socket per open channel. The interface's bit rate and bus
// state come from rtnetlink through libsocketcan; the rate is never changed here, since other
// programs may share a running interface (the administrator sets it with "ip link").

#include "orvo/platform/can.h"

#include <libsocketcan.h>
#include <linux/can.h>
#include <linux/can/error.h>
#include <linux/can/netlink.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace orvo::platform {

namespace {

constexpr int kArphrdCan = 280;

std::uint64_t nowMicroseconds()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

CanResult resultOfErrno(int error)
{
    switch (error) {
    case EAGAIN:
    case ENOBUFS: return CanResult::TxFull;
    case ENODEV:
    case ENXIO: return CanResult::NoInterface;
    case EINVAL: return CanResult::BadParameter;
    case ENOMEM:
    case EMFILE:
    case ENFILE: return CanResult::NoResource;
    default: return CanResult::Io;
    }
}

class SocketCanChannel : public CanChannel
{
public:
    SocketCanChannel(int fd, std::string name) : m_fd(fd), m_name(std::move(name))
    {
        m_filters[0] = can_filter{0, CAN_EFF_FLAG};
        m_filters[1] = can_filter{CAN_EFF_FLAG, CAN_EFF_FLAG};
    }
    ~SocketCanChannel() override
    {
        ::close(m_fd);
    }

    int receiveFd() const override
    {
        return m_fd;
    }

    CanResult read(CanBusFrame& out) override
    {
        can_frame frame{};
        iovec iov{&frame, sizeof frame};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n;
        do
            n = ::recvmsg(m_fd, &msg, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? CanResult::Empty : CanResult::Io;
        if (std::size_t(n) < sizeof frame)
            return CanResult::Io;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                std::uint32_t drops = 0;
                std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
                if (drops != m_drops)
                    m_overrun = true;
                m_drops = drops;
            }
        out = CanBusFrame{};
        out.error = (frame.can_id & CAN_ERR_FLAG) != 0;
        out.extended = !out.error && (frame.can_id & CAN_EFF_FLAG) != 0;
        out.remote = !out.error && (frame.can_id & CAN_RTR_FLAG) != 0;
        out.id = out.error ? frame.can_id & CAN_ERR_MASK : frame.can_id & (out.extended ? CAN_EFF_MASK : CAN_SFF_MASK);
        out.length = std::min<std::uint8_t>(frame.len, 8);
        std::memcpy(out.data, frame.data, out.length);
        out.timestampUs = nowMicroseconds();
        if (out.error && (frame.can_id & CAN_ERR_CRTL) && (frame.data[1] & (CAN_ERR_CRTL_RX_OVERFLOW | CAN_ERR_CRTL_TX_OVERFLOW)))
            m_overrun = true;
        return CanResult::Ok;
    }

    CanResult write(const CanBusFrame& in) override
    {
        can_frame frame{};
        frame.can_id = in.extended ? (in.id & CAN_EFF_MASK) | CAN_EFF_FLAG : in.id & CAN_SFF_MASK;
        if (in.remote)
            frame.can_id |= CAN_RTR_FLAG;
        frame.len = std::min<std::uint8_t>(in.length, 8);
        std::memcpy(frame.data, in.data, frame.len);
        ssize_t n;
        do
            n = ::write(m_fd, &frame, sizeof frame);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return resultOfErrno(errno);
        return n == sizeof frame ? CanResult::Ok : CanResult::Io;
    }

    CanResult status(CanBusStatus& out) override
    {
        out = CanBusStatus{};
        int state = CAN_STATE_ERROR_ACTIVE;
        if (can_get_state(m_name.c_str(), &state) == 0) {
            switch (state) {
            case CAN_STATE_ERROR_WARNING: out.state = CanBusState::Warning; break;
            case CAN_STATE_ERROR_PASSIVE: out.state = CanBusState::Passive; break;
            case CAN_STATE_BUS_OFF: out.state = CanBusState::BusOff; break;
            case CAN_STATE_STOPPED:
            case CAN_STATE_SLEEPING: out.state = CanBusState::Stopped; break;
            default: break;
            }
        }
        can_berr_counter counters{};
        if (can_get_berr_counter(m_name.c_str(), &counters) == 0) {
            out.txErrors = std::uint8_t(std::min<unsigned>(counters.txerr, 255));
            out.rxErrors = std::uint8_t(std::min<unsigned>(counters.rxerr, 255));
        }
        out.overrun = m_overrun;
        m_overrun = false;
        return CanResult::Ok;
    }

    CanResult restart() override
    {
        // Needs CAP_NET_ADMIN; without it the interface's own restart-ms timer recovers.
        return can_do_restart(m_name.c_str()) == 0 ? CanResult::Ok : CanResult::NotSupported;
    }

    void discardReceived() override
    {
        CanBusFrame ignored;
        while (read(ignored) == CanResult::Ok) {
        }
    }

    CanResult setFilter(std::uint32_t code, std::uint32_t mask, bool extended) override
    {
        if (extended)
            m_filters[1] = can_filter{(code & CAN_EFF_MASK) | CAN_EFF_FLAG, (mask & CAN_EFF_MASK) | CAN_EFF_FLAG};
        else
            m_filters[0] = can_filter{code & CAN_SFF_MASK, (mask & CAN_SFF_MASK) | CAN_EFF_FLAG};
        if (::setsockopt(m_fd, SOL_CAN_RAW, CAN_RAW_FILTER, m_filters, sizeof m_filters) != 0)
            return resultOfErrno(errno);
        return CanResult::Ok;
    }

    std::uint32_t bitRate() const override
    {
        can_bittiming timing{};
        if (can_get_bittiming(m_name.c_str(), &timing) != 0)
            return 0;
        return timing.bitrate;
    }

    const std::string& name() const override
    {
        return m_name;
    }

private:
    int m_fd;
    std::string m_name;
    can_filter m_filters[2];
    std::uint32_t m_drops = 0;
    bool m_overrun = false;
};

class SocketCanBackend : public CanBackend
{
public:
    bool isAvailable() const override
    {
        const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    std::string versionText() const override
    {
        utsname u{};
        ::uname(&u);
        return std::string("SocketCAN, Linux ") + u.release;
    }

    std::vector<CanInterfaceInfo> interfaces() const override
    {
        std::vector<CanInterfaceInfo> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
            std::ifstream typeFile(entry.path() / "type");
            int type = 0;
            if (!(typeFile >> type) || type != kArphrdCan)
                continue;
            std::error_code ignored;
            out.push_back(CanInterfaceInfo{entry.path().filename().string(),
                                           !std::filesystem::exists(entry.path() / "device", ignored)});
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return out;
    }

    CanResult open(const std::string& name, std::uint32_t, std::unique_ptr<CanChannel>& channel) override
    {
        if (name.empty() || name.size() >= IFNAMSIZ)
            return CanResult::NoInterface;
        const unsigned index = ::if_nametoindex(name.c_str());
        if (index == 0)
            return CanResult::NoInterface;
        const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, CAN_RAW);
        if (fd < 0)
            return errno == EAFNOSUPPORT ? CanResult::NotAvailable : resultOfErrno(errno);
        const can_err_mask_t errors = CAN_ERR_MASK;
        const int on = 1;
        ::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof errors);
        ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
        sockaddr_can address{};
        address.can_family = AF_CAN;
        address.can_ifindex = int(index);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            return resultOfErrno(error);
        }
        channel = std::make_unique<SocketCanChannel>(fd, name);
        return CanResult::Ok;
    }
};

} // namespace

CanBackend& socketCanBackend()
{
    static SocketCanBackend backend;
    return backend;
}

} // namespace orvo::platform
