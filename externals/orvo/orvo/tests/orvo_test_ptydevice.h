#pragma once
// The far end of a serial link for tests: a pseudo-terminal whose terminal end is reached
// through a stable link in a fresh folder (as a device that is unplugged and plugged in again
// keeps its name); the test plays the device on the master end.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvo::test {

class PtyDevice
{
public:
    static constexpr auto kBound = std::chrono::seconds(5);

    /// A failure is reported to the running test; link() is then empty.
    explicit PtyDevice(const char* linkName)
    {
        char tmpl[] = "/tmp/orvo-pty-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_dir = tmpl;
        m_link = (m_dir / linkName).string();
        newPair();
    }
    ~PtyDevice()
    {
        closePair();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& link() const { return m_link; }
    const std::filesystem::path& dir() const { return m_dir; }
    int master() const { return m_master; }
    int slave() const { return m_slave; }

    /// A new pseudo-terminal behind the same link.
    void newPair()
    {
        closePair();
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            m_master = m_slave = -1;
            return;
        }
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        std::error_code ignored;
        std::filesystem::remove(m_link, ignored);
        std::filesystem::create_symlink(name, m_link);
    }
    /// The device is unplugged: its name goes too. A link left behind would point at a terminal
    /// number the kernel hands to the next pseudo-terminal opened, maybe by another test.
    void closePair()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        m_slave = -1;
        closeMaster();
        if (!m_link.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_link, ignored);
        }
    }
    /// The device goes away: the terminal end sees a hang-up.
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    void send(const std::string& bytes)
    {
        ASSERT_EQ(ssize_t(bytes.size()), ::write(m_master, bytes.data(), bytes.size()));
    }
    /// Bytes sent reach the terminal end through a kernel worker, not within the write: a read
    /// with a short time-out waits, up to the bound, until `count` bytes are there.
    bool arrived(int count) const
    {
        const auto end = std::chrono::steady_clock::now() + kBound;
        int n = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (::ioctl(m_slave, FIONREAD, &n) == 0 && n >= count)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    /// What the port sent, waiting up to the bound for `count` bytes.
    std::string receive(std::size_t count)
    {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + kBound;
        while (out.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, std::min(sizeof buf, count - out.size()));
            if (n > 0)
                out.append(buf, std::size_t(n));
        }
        return out;
    }

private:
    std::filesystem::path m_dir;
    std::string m_link;
    int m_master = -1;
    int m_slave = -1;
};

} // namespace orvo::test
