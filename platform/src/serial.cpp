#include "orvo/platform/serial.h"

// termios2 through ioctl rather than <termios.h>: it alone carries rates without a B constant,
// and the two headers cannot be included together.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

namespace orvo::platform {

namespace {

struct StandardRate
{
    std::uint32_t rate;
    std::uint32_t code;
};

constexpr StandardRate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

constexpr tcflag_t kKeptCflags = CBAUD | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

using Clock = std::chrono::steady_clock;

bool transientErrno(int e)
{
    return e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}

// An ioctl the device simply lacks, as opposed to one that failed on a device that is gone.
bool unsupportedIoctl(int e)
{
    return e == ENOTTY || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP;
}

// Milliseconds left before the deadline, -1 for no deadline, 0 when it has passed.
int msLeft(bool limited, Clock::time_point deadline)
{
    if (!limited)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Waits for `events`; 1 ready, 0 time-out, -1 failure or hang-up (errno set).
int waitFor(int fd, short events, int timeoutMs)
{
    for (;;)
    {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;
        if (p.revents & events)
            return 1;
        errno = (p.revents & POLLNVAL) ? EBADF : EIO;
        return -1;
    }
}

} // namespace

bool serialTermiosFlags(const SerialControlBlock& block, SerialTermiosFlags& flags)
{
    flags = {};
    if (block.baudRate == 0 || block.byteSize < 5 || block.byteSize > 8 || block.parity > 4)
        return false;
    if ((block.stopBits == 1 && block.byteSize != 5) || (block.stopBits == 2 && block.byteSize == 5))
        return false;

    const auto rate = std::find_if(std::begin(kRates), std::end(kRates),
                                   [&](const StandardRate& r) { return r.rate == block.baudRate; });
    if (rate != std::end(kRates))
        flags.cflag = rate->code;
    else
    {
        flags.cflag = BOTHER;
        flags.customSpeed = true;
    }
    flags.speed = block.baudRate;

    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    flags.cflag |= sizes[block.byteSize - 5] | CREAD | CLOCAL;
    switch (block.parity)
    {
    case 1: flags.cflag |= PARENB | PARODD; break;
    case 2: flags.cflag |= PARENB; break;
    case 3: flags.cflag |= PARENB | PARODD | CMSPAR; break;
    case 4: flags.cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (block.stopBits != 0)
        flags.cflag |= CSTOPB; // a UART sends one and a half stop bits for 5-bit characters
    if (block.ctsOutputFlow || block.rtsHandshake)
        flags.cflag |= CRTSCTS;

    if (block.checkParity)
        flags.iflag |= INPCK;
    if (block.xonXoffOutput)
        flags.iflag |= IXON;
    if (block.xonXoffInput)
        flags.iflag |= IXOFF;
    return true;
}

std::uint32_t highestStandardBaudRate()
{
    return std::end(kRates)[-1].rate;
}

SerialDevice::~SerialDevice()
{
    close();
}

bool SerialDevice::fail()
{
    m_lastError = errno;
    return false;
}

SerialOpenError SerialDevice::open(const std::string& path)
{
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        m_lastError = errno;
        if (errno == EACCES || errno == EPERM || errno == EBUSY)
            return SerialOpenError::AccessDenied;
        if (errno == ENOENT || errno == ENXIO || errno == ENODEV || errno == ENOTDIR)
            return SerialOpenError::NotFound;
        return SerialOpenError::Other;
    }
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
    {
        m_lastError = errno;
        ::close(fd);
        return SerialOpenError::NotFound;
    }
    // A COM port is exclusive; the lock also holds against root, which TIOCEXCL does not stop.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        m_lastError = errno;
        ::close(fd);
        return SerialOpenError::AccessDenied;
    }
    ::ioctl(fd, TIOCEXCL);

    // Raw bytes both ways; blocking reads wait in poll, never in the line discipline.
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cflag &= ~HUPCL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::ioctl(fd, TCSETS2, &tio);

    m_fd = fd;
    m_lastError = 0;
    m_timeouts = {};
    serial_icounter_struct c{};
    m_haveCounters = ::ioctl(fd, TIOCGICOUNT, &c) == 0;
    if (m_haveCounters)
    {
        m_counters[0] = c.buf_overrun;
        m_counters[1] = c.overrun;
        m_counters[2] = c.parity;
        m_counters[3] = c.frame;
        m_counters[4] = c.brk;
    }
    return SerialOpenError::None;
}

void SerialDevice::close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL); // the flag would outlive us on a terminal someone else keeps open
    ::close(m_fd);
    m_fd = -1;
}

bool SerialDevice::setControlBlock(const SerialControlBlock& block)
{
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    SerialTermiosFlags flags;
    if (!serialTermiosFlags(block, flags))
    {
        m_lastError = EINVAL;
        return false;
    }
    termios2 old{};
    if (::ioctl(m_fd, TCGETS2, &old) != 0)
        return fail();
    termios2 tio = old;
    tio.c_cflag = (tio.c_cflag & ~(kKeptCflags | CBAUDEX | CIBAUD)) | flags.cflag;
    tio.c_iflag = flags.iflag;
    tio.c_ispeed = flags.speed;
    tio.c_ospeed = flags.speed;
    tio.c_cc[VSTART] = block.xonChar;
    tio.c_cc[VSTOP] = block.xoffChar;
    if (::ioctl(m_fd, TCSETS2, &tio) != 0)
        return fail();

    // A driver may quietly drop what it cannot do; count that as a refusal and put back the old.
    termios2 now{};
    if (::ioctl(m_fd, TCGETS2, &now) != 0)
        return fail();
    const bool kept = (now.c_cflag & kKeptCflags) == (tio.c_cflag & kKeptCflags) &&
                      (!flags.customSpeed || now.c_ospeed == flags.speed);
    if (!kept)
    {
        ::ioctl(m_fd, TCSETS2, &old);
        m_lastError = EINVAL;
        return false;
    }
    return true;
}

bool SerialDevice::supportsParity()
{
    termios2 old{};
    if (m_fd < 0 || ::ioctl(m_fd, TCGETS2, &old) != 0)
        return false;
    termios2 probe = old;
    probe.c_cflag |= PARENB;
    bool kept = false;
    if (::ioctl(m_fd, TCSETS2, &probe) == 0)
    {
        termios2 now{};
        kept = ::ioctl(m_fd, TCGETS2, &now) == 0 && (now.c_cflag & PARENB) != 0;
    }
    ::ioctl(m_fd, TCSETS2, &old);
    return kept;
}

bool SerialDevice::setTimeouts(const SerialTimeouts& timeouts)
{
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    m_timeouts = timeouts;
    return true;
}

bool SerialDevice::clearErrors(std::uint32_t& errors, std::uint32_t& waiting)
{
    errors = 0;
    waiting = 0;
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    int queued = 0;
    if (::ioctl(m_fd, FIONREAD, &queued) != 0)
        return fail();
    waiting = static_cast<std::uint32_t>(std::max(queued, 0));
    if (!m_haveCounters)
        return true;
    serial_icounter_struct c{};
    if (::ioctl(m_fd, TIOCGICOUNT, &c) != 0)
    {
        if (unsupportedIoctl(errno))
            return true;
        return fail();
    }
    const std::uint32_t now[5] = {std::uint32_t(c.buf_overrun), std::uint32_t(c.overrun), std::uint32_t(c.parity),
                                  std::uint32_t(c.frame), std::uint32_t(c.brk)};
    static constexpr std::uint32_t bits[5] = {SerialRxOver, SerialOverrun, SerialRxParity, SerialFrame, SerialBreak};
    for (int i = 0; i < 5; ++i)
    {
        if (now[i] != m_counters[i])
            errors |= bits[i];
        m_counters[i] = now[i];
    }
    return true;
}

bool SerialDevice::purgeReceive()
{
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    if (::ioctl(m_fd, TCFLSH, TCIFLUSH) != 0)
        return fail();
    return true;
}

bool SerialDevice::read(void* buffer, std::uint32_t length, std::uint32_t& got)
{
    got = 0;
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    const SerialTimeouts t = m_timeouts;
    const bool limited = t.readTotalPerByteMs != 0 || t.readTotalConstantMs != 0;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::uint64_t(t.readTotalPerByteMs) * length + t.readTotalConstantMs);
    while (got < length)
    {
        const ssize_t n = ::read(m_fd, out + got, length - got);
        if (n > 0)
        {
            got += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n == 0)
        {
            m_lastError = EIO; // end of file on a terminal: it was hung up
            return false;
        }
        if (!transientErrno(errno))
            return fail();

        int wait = msLeft(limited, deadline);
        if (wait == 0)
            return true;
        const bool gapLimited = t.readIntervalMs != 0 && got > 0 && (wait < 0 || int(t.readIntervalMs) < wait);
        if (gapLimited)
            wait = static_cast<int>(t.readIntervalMs);
        const int r = waitFor(m_fd, POLLIN, wait);
        if (r < 0)
            return fail();
        if (r == 0 && gapLimited)
            return true;
    }
    return true;
}

bool SerialDevice::write(const void* data, std::uint32_t length, std::uint32_t& written)
{
    written = 0;
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    const auto* in = static_cast<const unsigned char*>(data);
    const SerialTimeouts t = m_timeouts;
    const bool limited = t.writeTotalPerByteMs != 0 || t.writeTotalConstantMs != 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::uint64_t(t.writeTotalPerByteMs) * length +
                                                                   t.writeTotalConstantMs);
    while (written < length)
    {
        const ssize_t n = ::write(m_fd, in + written, length - written);
        if (n > 0)
        {
            written += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && !transientErrno(errno))
            return fail();
        const int wait = msLeft(limited, deadline);
        if (wait == 0)
            return true;
        if (waitFor(m_fd, POLLOUT, wait) < 0)
            return fail();
    }
    return true;
}

bool SerialDevice::escape(SerialEscape function)
{
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    int bit = 0;
    int r = -1;
    switch (function)
    {
    case SerialEscape::ClearBreak: r = ::ioctl(m_fd, TIOCCBRK); break;
    case SerialEscape::SetBreak: r = ::ioctl(m_fd, TIOCSBRK); break;
    case SerialEscape::ClearDtr: bit = TIOCM_DTR; r = ::ioctl(m_fd, TIOCMBIC, &bit); break;
    case SerialEscape::SetDtr: bit = TIOCM_DTR; r = ::ioctl(m_fd, TIOCMBIS, &bit); break;
    case SerialEscape::ClearRts: bit = TIOCM_RTS; r = ::ioctl(m_fd, TIOCMBIC, &bit); break;
    case SerialEscape::SetRts: bit = TIOCM_RTS; r = ::ioctl(m_fd, TIOCMBIS, &bit); break;
    case SerialEscape::SetXoff: r = ::ioctl(m_fd, TCXONC, TCOOFF); break;
    case SerialEscape::SetXon: r = ::ioctl(m_fd, TCXONC, TCOON); break;
    }
    if (r != 0)
        return fail();
    return true;
}

bool SerialDevice::modemStatus(std::uint32_t& lines)
{
    lines = 0;
    if (m_fd < 0)
    {
        m_lastError = EBADF;
        return false;
    }
    int bits = 0;
    if (::ioctl(m_fd, TIOCMGET, &bits) != 0)
        return fail();
    if (bits & TIOCM_CTS)
        lines |= SerialCtsOn;
    if (bits & TIOCM_DSR)
        lines |= SerialDsrOn;
    if (bits & TIOCM_RNG)
        lines |= SerialRingOn;
    if (bits & TIOCM_CAR)
        lines |= SerialCarrierOn;
    return true;
}

} // namespace orvo::platform
