#pragma once
// The HID device below the OrvSB link: one open device node that carries whole reports, each
// beginning with its report id. Result codes of every operation: 0 done, 1 not open, 2 cannot
// be opened, 3 I/O failure (also when the device has gone), 4 time-out.

#include <cstdint>
#include <memory>
#include <string>

namespace orvo {

class OrvSBDevice
{
public:
    enum Code : int
    {
        Done = 0,
        NotOpen = 1,
        CannotOpen = 2,
        IoFailure = 3,
        Timeout = 4,
    };

    virtual ~OrvSBDevice() = default;

    /// Opens the node and reads its report lengths.
    virtual int openPath(const std::string& path) = 0;
    /// NotOpen when nothing was open.
    virtual int close() = 0;
    virtual bool isOpen() const = 0;
    /// Byte lengths of one report, the report id included.
    virtual unsigned inputReportLength() const = 0;
    virtual unsigned outputReportLength() const = 0;
    /// Discards the input reports queued so far.
    virtual bool flush() = 0;
    /// Writes one output report (outputReportLength bytes).
    virtual int write(const std::uint8_t* report) = 0;
    /// Reads one input report (inputReportLength bytes), waiting at most timeoutMs.
    virtual int read(std::uint8_t* report, int timeoutMs) = 0;
    /// Readable or hung up while a report may be read; -1 when not open or when the device
    /// has no such descriptor (it is then read with short time-outs).
    virtual int waitFd() const = 0;
    /// The open device node, as registered for removal notices; -1 when not open or unknown.
    virtual int handle() const = 0;
};

} // namespace orvo
