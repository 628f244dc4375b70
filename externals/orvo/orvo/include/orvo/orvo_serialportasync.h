#pragma once
// A serial port for code that must not block: writes are queued and received data is collected
// by one I/O thread per open port, and both are announced on the GUI thread. Not a PortBase and
// not traced. The I/O machinery (Boost.Asio) stays in the source.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_serialportbase.h"
#include "orvo/orvo_signal.h"

namespace orvo {

using ByteArray = std::vector<std::uint8_t>;

/// The outcome of one write.
struct SerialPortError
{
    CommsErrors error;
};

class SerialPortAsync
{
public:
    static constexpr std::size_t kMaxDataEntries = 4096;
    static constexpr std::size_t kReadBufferSize = 1024;

    /// Received bytes, or none with an error (ErrorIo, ErrorOverrun).
    struct Entry
    {
        std::shared_ptr<const ByteArray> data;
        CommsErrors error;
    };

    SerialPortAsync();
    /// Closes.
    ~SerialPortAsync();
    SerialPortAsync(const SerialPortAsync&) = delete;
    SerialPortAsync& operator=(const SerialPortAsync&) = delete;

    /// ErrorInvalidPort when the device does not open, ErrorInvalidSettings for settings it
    /// refuses (then it stays closed).
    CommsErrors open(const std::string& name, const SerialPortBase::Settings& settings);
    /// Ends the I/O thread; entries not yet taken stay.
    void close();
    bool isOpen() const;

    /// Queues a copy; transferSignal tells the outcome.
    void write(const ByteArray& bytes);
    /// The oldest entry; an empty one (no data, no error) when nothing is queued.
    Entry takeReceived();
    std::size_t receivedCount() const;
    /// Applied on the I/O thread; the result is not reported.
    void applySettings(const SerialPortBase::Settings& settings);
    /// Drops queued writes and received entries, then cancels what is under way.
    void clear();

    /// Every finished write, on the GUI thread: bytes written and the outcome.
    Signal<unsigned, SerialPortError> transferSignal;
    /// After every change of the receive queue, on the GUI thread.
    Signal<> dataSignal;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace orvo
