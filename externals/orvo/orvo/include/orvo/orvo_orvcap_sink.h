#pragma once
// Where traced port traffic goes: one record descriptor plus payload pieces per event. The
// comms capture's logger is the sink of the process; write may be called from any thread.

#include <cstddef>
#include <cstdint>

namespace orvo::orvcap {

enum class RecordKind : std::uint8_t
{
    Expired = 0, ///< placeholder for a record the ring has overwritten
    Transmitted = 1,
    Received = 2,
    Information = 3,
    Warning = 4,
    Error = 5,
    Debug = 6,
    TransmitFailed = 7,
    ReceiveFailed = 8,
};

/// Tag of text messages and failure records.
inline constexpr std::uint16_t kTextTag = 3;

struct TraceRecord
{
    std::uint64_t time = 0; ///< microseconds of the local time of day on the port's clock
    RecordKind kind = RecordKind::Expired;
    std::uint16_t tag = 0;
    std::uint32_t canId = 0; ///< meaningful only when hasCanId
    bool hasCanId = false;
};

struct PayloadPiece
{
    const void* data = nullptr;
    std::size_t length = 0;
};

class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool isRunning() const = 0;
    /// Copies what it keeps; the pieces are valid only during the call.
    virtual void write(const TraceRecord& record, const PayloadPiece* pieces, std::size_t count) = 0;
};

} // namespace orvo::orvcap
