#pragma once
// Test fixture: an ECU that speaks the native 13-bit frames, reachable over the in-memory port
// or the master end of a pseudo-terminal, and a mediator that records what the engine reports.
// The ECU can fall silent (a stalled link) or, on the pseudo-terminal, be unplugged.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvo_test_ptydevice.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_portadapter.h"
#include "orvocom/comms/orvocom_comms_portadapterserial.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::test {

using Bytes = std::vector<std::uint8_t>;

/// The ECU's memory and its answers to 13-bit reads and writes.
class NativeEcu
{
public:
    static constexpr std::uint32_t kIdentityAddress = 0x1F00;

    NativeEcu()
    {
        const char id[] = "TESTECU1V1.02";
        std::memcpy(m_memory.data() + kIdentityAddress, id, sizeof id - 1);
        m_memory[kIdentityAddress + 20] = 0x91;
    }

    /// Silent: requests are swallowed and nothing answers.
    std::atomic<bool> silent{false};
    /// Falls silent for good once this many requests were seen (-1: never).
    std::atomic<int> answerLimit{-1};
    /// Writes answered so far; requests seen so far.
    std::atomic<int> writes{0};
    std::atomic<int> requests{0};

    /// Serves frames the 13-bit reads and writes do not cover (block commands): given the inbox
    /// and the offset of a frame, appends the answer and returns the bytes used, 0 while the
    /// frame is incomplete, or kNotMine. Runs under the ECU's lock, with its memory.
    static constexpr std::size_t kNotMine = ~std::size_t(0);
    using FrameHook = std::function<std::size_t(const Bytes& inbox, std::size_t at, Bytes& out,
                                                std::array<std::uint8_t, 8192>& memory)>;
    void setFrameHook(FrameHook hook)
    {
        std::lock_guard lock(m_lock);
        m_hook = std::move(hook);
    }

    std::uint8_t at(std::uint32_t address) const
    {
        std::lock_guard lock(m_lock);
        return m_memory[address & 0x1FFF];
    }

    void poke(std::uint32_t address, std::uint8_t value)
    {
        std::lock_guard lock(m_lock);
        m_memory[address & 0x1FFF] = value;
    }

    /// Consumes every whole frame at the front of `inbox` and returns the replies.
    Bytes respond(Bytes& inbox)
    {
        Bytes out;
        std::lock_guard lock(m_lock);
        std::size_t used = 0;
        while (used < inbox.size())
        {
            const std::uint8_t b0 = inbox[used];
            if (m_hook)
            {
                Bytes reply;
                const std::size_t n = m_hook(inbox, used, reply, m_memory);
                if (n == 0)
                    break;
                if (n != kNotMine)
                {
                    used += n;
                    ++requests;
                    if (answerLimit.load() >= 0 && requests.load() > answerLimit.load())
                        silent = true;
                    if (!silent.load())
                        out.insert(out.end(), reply.begin(), reply.end());
                    continue;
                }
            }
            const std::size_t length = (b0 & 0xC0) == 0xC0 ? 2 : (b0 & 0x80) ? 4 : 1;
            if (inbox.size() - used < length)
                break;
            const std::uint8_t* f = inbox.data() + used;
            used += length;
            ++requests;
            if (answerLimit.load() >= 0 && requests.load() > answerLimit.load())
                silent = true;
            if (silent.load())
                continue;
            if ((b0 & 0x80) == 0)
            {
                out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0xFF});
                continue;
            }
            const std::uint32_t address = (std::uint32_t(f[0] & 0x1F) << 8) | f[1];
            const bool pair = (f[0] & 0x20) != 0;
            if (length == 2)
            {
                const std::uint8_t hi = pair ? m_memory[address] : 0;
                const std::uint8_t lo = m_memory[(address + (pair ? 1 : 0)) & 0x1FFF];
                out.insert(out.end(), {f[0], f[1], hi, lo});
            }
            else
            {
                if (pair)
                {
                    m_memory[address] = f[2];
                    m_memory[(address + 1) & 0x1FFF] = f[3];
                }
                else
                    m_memory[address] = f[3];
                ++writes;
                out.insert(out.end(), f, f + 4);
            }
        }
        inbox.erase(inbox.begin(), inbox.begin() + std::ptrdiff_t(used));
        return out;
    }

private:
    mutable std::mutex m_lock;
    std::array<std::uint8_t, 8192> m_memory{};
    FrameHook m_hook;
};

/// The in-memory port: the ECU answers within the engine's write.
class SimulatedPort : public comms::PortAdapter
{
public:
    SimulatedPort(NativeEcu& ecu, const std::atomic<bool>& present) : m_ecu(ecu), m_present(present) {}

    void onWritten() override
    {
        Bytes request;
        {
            std::lock_guard lock(m_mutex);
            request.swap(m_txQueue);
        }
        m_inbox.insert(m_inbox.end(), request.begin(), request.end());
        const Bytes reply = m_ecu.respond(m_inbox);
        if (!reply.empty())
            supplyReadData(reply);
    }
    void onBeforeRead() override {}
    /// A device that is gone takes no bytes.
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override
    {
        if (!m_present.load())
        {
            // writeAll passes no count; the device may go between its check and this one.
            if (count)
                *count = 0;
            return comms::PortWriting | comms::PortDeviceIo;
        }
        return PortAdapter::write(data, length, count);
    }
    std::uint32_t writeAll(const Bytes& bytes) override
    {
        if (!m_present.load())
            return comms::PortWriting | comms::PortDeviceIo;
        return PortAdapter::writeAll(bytes);
    }
    std::uint32_t open() override { return m_present.load() ? PortAdapter::open() : comms::PortDeviceIo; }
    std::uint32_t reopen() override { return open(); }
    bool isAvailable() override { return m_present.load(); }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 0; }
    bool usesSmallBlocks() override { return false; }
    bool isPacketLink() override { return false; }
    bool isHidLink() override { return false; }
    unsigned reportLength() override { return 0; }
    unsigned baudRate() override { return 0; }
    void setBaudRate(unsigned) override {}
    orvo::String getNamePrefix() override { return "SIM"; }
    int portType() override { return comms::PortTypeSimulator; }
    unsigned packetSize() override { return 0; }
    void setProtocolTag(std::uint16_t tag) override { m_trace.protocolTag = tag; }

private:
    NativeEcu& m_ecu;
    const std::atomic<bool>& m_present;
    Bytes m_inbox;
};

class SimulatedFactory : public OrvoCommsFactory
{
public:
    explicit SimulatedFactory(NativeEcu& ecu, const CommsSettings& settings = settingsFor())
        : OrvoCommsFactory(settings), m_ecu(ecu)
    {
    }
    std::unique_ptr<comms::Port> createPort() override
    {
        ++created;
        return std::make_unique<SimulatedPort>(m_ecu, present);
    }
    static CommsSettings settingsFor()
    {
        CommsSettings s;
        s.selectedName = "SIM";
        s.portType = comms::PortTypeSimulator;
        return s;
    }
    std::atomic<bool> present{true};
    std::atomic<int> created{0};

private:
    NativeEcu& m_ecu;
};

/// The ECU on the master end of a pseudo-terminal, served by its own thread.
class PtyEcu
{
public:
    explicit PtyEcu(NativeEcu& ecu) : m_ecu(ecu), m_thread([this] { loop(); }) {}
    ~PtyEcu()
    {
        m_stop = true;
        m_thread.join();
    }
    const std::string& link() const { return m_pty.link(); }
    /// Paces the ECU like a line of that many bytes a second: each exchange takes the time its
    /// request and reply bytes need on the wire (0: as fast as the pseudo-terminal goes).
    std::atomic<double> lineBytesPerSecond{0.0};
    /// The cable is pulled: the terminal end sees a hang-up until plug().
    void unplug()
    {
        std::lock_guard lock(m_lock);
        m_pty.closePair();
    }
    void plug()
    {
        std::lock_guard lock(m_lock);
        m_pty.newPair();
        m_inbox.clear();
    }

private:
    void loop()
    {
        while (!m_stop.load())
        {
            std::unique_lock lock(m_lock);
            const int fd = m_pty.master();
            if (fd < 0)
            {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || (p.revents & POLLIN) == 0)
            {
                lock.unlock();
                std::this_thread::yield();
                continue;
            }
            std::uint8_t buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            m_inbox.insert(m_inbox.end(), buffer, buffer + n);
            const Bytes reply = m_ecu.respond(m_inbox);
            if (const double rate = lineBytesPerSecond.load(); rate > 0.0)
                std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                              std::chrono::duration<double>(double(std::size_t(n) + reply.size()) / rate));
            if (!reply.empty() && ::write(fd, reply.data(), reply.size()) < 0)
                m_inbox.clear();
        }
    }

    NativeEcu& m_ecu;
    orvo::test::PtyDevice m_pty{"ttyECU0"};
    std::mutex m_lock;
    Bytes m_inbox;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/// Serial factory over the pseudo-terminal; without parity, which a pseudo-terminal keeps not.
class PtyFactory : public OrvoCommsFactory
{
public:
    /// A multiplier above 0.1 scales every read time-out (short waits for tests that lose replies).
    explicit PtyFactory(const std::string& link, double timeoutMultiplier = 0.0)
        : OrvoCommsFactory(settingsFor(link, timeoutMultiplier)), m_link(link)
    {
    }
    std::unique_ptr<comms::Port> createPort() override
    {
        orvo::SerialPortBase::Settings record;
        record.baudRate = 115200;
        record.readTimeoutConstantMs = 20;
        record.readTimeoutPerByteMs = 0;
        const orvo::String name = orvo::FromUtf8(m_link);
        // Listed while the link leads to a terminal, as an unplugged cable leaves the list.
        const std::string link = m_link;
        return std::make_unique<comms::PortAdapterSerial>(name, record, [name, link] {
            std::error_code ignored;
            if (!std::filesystem::exists(link, ignored))
                return std::vector<orvo::SerialEnum::PortEntry>{};
            return std::vector<orvo::SerialEnum::PortEntry>{{name, "ECU cable"}};
        });
    }
    static CommsSettings settingsFor(const std::string& link, double timeoutMultiplier = 0.0)
    {
        CommsSettings s;
        s.timeoutMultiplier = timeoutMultiplier;
        s.selectedName = orvo::FromUtf8(link);
        s.portType = comms::PortTypeSerial;
        s.baudRate = 115200;
        return s;
    }

private:
    std::string m_link;
};

/// Records the engine's reports; answers the rest with "no".
class RecordingMediator : public IEcuMediator
{
public:
    std::map<std::uint64_t, EcuError> finished;
    std::vector<std::pair<std::uint64_t, EcuError>> errors;
    std::vector<std::pair<std::uint64_t, EcuError>> writeFailures;
    std::vector<orvo::String> texts;
    std::vector<std::uint32_t> statuses;
    std::uint64_t sequence = 0;

    bool hasText(const char* text) const
    {
        const orvo::String wanted(text);
        return std::any_of(texts.begin(), texts.end(), [&](const orvo::String& t) { return t == wanted; });
    }

    Ecu* getEcu() override { return nullptr; }
    std::shared_ptr<CommsFactory> getCommsFactory() override { return {}; }
    std::shared_ptr<orvo::orvcap::Sink> getCaptureHandle() override { return {}; }
    void setKiv(const orvo::GuardedPtr<Kiv>&) override {}
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>&, const TransactionOptions&) override
    {
        return false;
    }
    void transactionComplete(EcuTransaction*, EcuError) override {}
    void removeTransaction(EcuTransaction*) override {}
    bool prepareConnect() override { return true; }
    void closeConnection() override {}
    void askPassword(orvo::String&, int& choice, int) override { choice = PasswordCancel; }
    bool checkAndPromptSave() override { return true; }
    void onEcuIdentified(const EcuIdentity&, int, int) override {}
    bool requestEngineStop() override { return false; }
    bool requestEcuReset(int) override { return true; }
    void onConnected(int) override {}
    int reportVerification(ICalibration*) override { return 0; }
    int compareForVerification(ICalibration*, ICalibration*) override { return 0; }
    bool validateLogList() override { return true; }
    void changeBaudRate(int) override {}
    int getLastBaudRate() override { return 0; }
    bool backupCalibration(ICalibration*, ICalibration*, int) override { return false; }
    void onRequestData(std::uint64_t, const EcuOperation&) override {}
    void onRequestProgress(std::uint64_t, double) override {}
    void onRequestFinished(std::uint64_t id, EcuError code) override { finished[id] = code; }
    void onStatusText(std::uint64_t, const orvo::String& text, CommsMsgLevel) override { texts.push_back(text); }
    void onRequestError(std::uint64_t id, EcuError code) override { errors.emplace_back(id, code); }
    void onWriteFailure(std::uint64_t id, EcuError code, const EcuOperation&) override
    {
        writeFailures.emplace_back(id, code);
    }
    void onStatusChanged(CommsStatus status) override { statuses.push_back(status.word()); }
    std::uint64_t nextSequenceNumber() override { return ++sequence; }
    bool findInstalledDefinition(const EcuIdentity&, InstalledDefinitionRecord&) override { return false; }
};

/// Plays the GUI thread: hands finished work to the engine until the condition holds or the
/// bound passes.
inline bool pumpUntil(Comms& engine, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end)
    {
        engine.processCompleted();
        if (done())
            return true;
        std::this_thread::yield();
    }
    engine.processCompleted();
    return done();
}

} // namespace orvocom::test
