#include "orvo/orvo_serialportasync.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/write.hpp>

#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo/orvo_thread.h"

namespace orvo {

namespace asio = boost::asio;

namespace {

class IoThread : public Thread
{
public:
    explicit IoThread(asio::io_context& io) : m_io(io) {}
    ~IoThread() override
    {
        stop();
    }

protected:
    void run() override
    {
        setThreadName("SerialPortAsync");
        m_io.run();
    }

private:
    asio::io_context& m_io;
};

} // namespace

struct SerialPortAsync::Impl : std::enable_shared_from_this<Impl>
{
    Impl(const Signal<unsigned, SerialPortError>& transfer, const Signal<>& data) : transferSignal(transfer), dataSignal(data)
    {
    }

    asio::io_context io;
    asio::serial_port port{io};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::unique_ptr<IoThread> thread;
    /// Whether a thread exists, for callers on other threads.
    std::atomic<bool> running{false};
    /// Set by open, cleared on the I/O thread when the port closes there.
    std::atomic<bool> open{false};

    std::mutex writeMutex;
    std::deque<std::shared_ptr<ByteArray>> queued;
    std::shared_ptr<ByteArray> inFlight;
    bool writing = false;

    mutable std::mutex receiveMutex;
    std::deque<Entry> received;
    std::array<std::uint8_t, kReadBufferSize> buffer{};

    const Signal<unsigned, SerialPortError>& transferSignal;
    const Signal<>& dataSignal;

    CommsErrors apply(const SerialPortBase::Settings& s)
    {
        using P = asio::serial_port_base;
        boost::system::error_code ec;
        bool failed = false;
        auto set = [&](const auto& option) {
            port.set_option(option, ec);
            failed = failed || ec;
        };
        set(P::baud_rate(s.baudRate));
        set(P::flow_control(s.flowControl == SerialPortBase::FlowRtsCts    ? P::flow_control::hardware
                            : s.flowControl == SerialPortBase::FlowXonXoff ? P::flow_control::software
                                                                            : P::flow_control::none));
        set(P::parity(s.parity == SerialPortBase::ParityOdd    ? P::parity::odd
                      : s.parity == SerialPortBase::ParityEven ? P::parity::even
                                                                : P::parity::none));
        set(P::stop_bits(s.stopBits == SerialPortBase::StopBitsOneAndHalf ? P::stop_bits::onepointfive
                         : s.stopBits == SerialPortBase::StopBitsTwo      ? P::stop_bits::two
                                                                          : P::stop_bits::one));
        if (s.dataBits <= SerialPortBase::DataBits8)
            set(P::character_size(5 + unsigned(s.dataBits)));
        return failed ? CommsErrors(ErrorInvalidSettings) : CommsErrors();
    }

    void push(Entry entry)
    {
        {
            std::lock_guard lock(receiveMutex);
            if (received.size() == kMaxDataEntries)
                received.push_back(Entry{nullptr, ErrorOverrun});
            else if (received.size() < kMaxDataEntries)
                received.push_back(std::move(entry));
        }
        postDelegate(dataSignal);
    }

    void startRead()
    {
        port.async_read_some(asio::buffer(buffer), [self = shared_from_this()](const boost::system::error_code& ec,
                                                                               std::size_t n) { self->readDone(ec, n); });
    }

    void readDone(const boost::system::error_code& ec, std::size_t n)
    {
        if (!ec) {
            auto data = std::make_shared<ByteArray>(buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
            startRead();
            push(Entry{std::move(data), CommsErrors()});
            return;
        }
        if (!open)
            return;
        if (ec == asio::error::operation_aborted) {
            startRead();
            return;
        }
        // A device that failed (unplugged, hung up) fails every further read at once: report it
        // once and stop reading instead of spinning.
        push(Entry{nullptr, ErrorIo});
    }

    void writeNext()
    {
        std::shared_ptr<ByteArray> bytes;
        {
            std::lock_guard lock(writeMutex);
            // One write at a time: a second write step while one is under way waits for it.
            if (writing)
                return;
            if (!inFlight && !queued.empty()) {
                inFlight = queued.front();
                queued.pop_front();
            }
            if (!inFlight)
                return;
            writing = true;
            bytes = inFlight;
        }
        asio::async_write(port, asio::buffer(*bytes),
                          [self = shared_from_this(), bytes](const boost::system::error_code& ec, std::size_t n) {
                              self->writeDone(bytes, ec, n);
                          });
    }

    void writeDone(const std::shared_ptr<ByteArray>& bytes, const boost::system::error_code& ec, std::size_t n)
    {
        bool dropped = false;
        {
            std::lock_guard lock(writeMutex);
            writing = false;
            // clear() drops the write at once; its cancel may reach the I/O thread only after
            // the bytes went out, and a dropped write is never reported.
            dropped = inFlight != bytes;
            if (!dropped)
                inFlight.reset();
        }
        if (!open)
            return;
        writeNext();
        if (dropped || ec == asio::error::operation_aborted)
            return;
        postSignal(transferSignal, unsigned(n), SerialPortError{ec ? CommsErrors(ErrorIo) : CommsErrors()});
    }
};

SerialPortAsync::SerialPortAsync() : m_impl(std::make_shared<Impl>(transferSignal, dataSignal))
{
}

SerialPortAsync::~SerialPortAsync()
{
    close();
}

CommsErrors SerialPortAsync::open(const std::string& name, const SerialPortBase::Settings& settings)
{
    close();
    Impl& d = *m_impl;
    boost::system::error_code ec;
    d.port.open(name, ec);
    if (ec)
        return ErrorInvalidPort;
    if (const CommsErrors e = d.apply(settings)) {
        d.port.close(ec);
        return e;
    }
    d.io.restart();
    d.work.emplace(asio::make_work_guard(d.io));
    d.open = true;
    d.startRead();
    // Writes queued while the port was closed go out now.
    asio::post(d.io, [impl = m_impl] { impl->writeNext(); });
    d.thread = std::make_unique<IoThread>(d.io);
    d.thread->start();
    d.running = true;
    return CommsErrors();
}

void SerialPortAsync::close()
{
    Impl& d = *m_impl;
    if (!d.thread)
        return;
    d.running = false;
    asio::post(d.io, [impl = m_impl] {
        impl->open = false;
        boost::system::error_code ignored;
        impl->port.close(ignored);
        impl->work.reset();
    });
    d.thread->join();
    d.thread.reset();
}

bool SerialPortAsync::isOpen() const
{
    return m_impl->running;
}

void SerialPortAsync::write(const ByteArray& bytes)
{
    {
        std::lock_guard lock(m_impl->writeMutex);
        m_impl->queued.push_back(std::make_shared<ByteArray>(bytes));
    }
    if (isOpen())
        asio::post(m_impl->io, [impl = m_impl] { impl->writeNext(); });
}

SerialPortAsync::Entry SerialPortAsync::takeReceived()
{
    std::lock_guard lock(m_impl->receiveMutex);
    if (m_impl->received.empty())
        return Entry{};
    Entry e = std::move(m_impl->received.front());
    m_impl->received.pop_front();
    return e;
}

std::size_t SerialPortAsync::receivedCount() const
{
    std::lock_guard lock(m_impl->receiveMutex);
    return m_impl->received.size();
}

void SerialPortAsync::applySettings(const SerialPortBase::Settings& settings)
{
    if (isOpen())
        asio::post(m_impl->io, [impl = m_impl, settings] { impl->apply(settings); });
}

void SerialPortAsync::clear()
{
    {
        std::lock_guard lock(m_impl->writeMutex);
        m_impl->queued.clear();
        m_impl->inFlight.reset();
    }
    {
        std::lock_guard lock(m_impl->receiveMutex);
        m_impl->received.clear();
    }
    if (!isOpen())
        return;
    asio::post(m_impl->io, [impl = m_impl] {
        boost::system::error_code ignored;
        impl->port.cancel(ignored);
    });
}

} // namespace orvo
