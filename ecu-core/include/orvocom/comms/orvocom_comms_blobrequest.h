#pragma once
// Reads or writes a length-prefixed byte blob kept in an ECU file: a 4-byte little-endian header
// holding the blob's length including the header (FF FF FF FF when erased), then the data. The
// blob travels in file commands built on the engine thread, one at a time.

#include <atomic>
#include <cstdint>
#include <memory>

#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom::comms {

class XferStream;

struct BlobDescriptor
{
    orvo::String name;
    /// The file kind of the file commands.
    unsigned subCode = 0;
    std::uint32_t capacity = 0;
};

class BlobRequest : public OrvoCommsRequest
{
public:
    enum Mode : int
    {
        Read = 0,
        Write = 1,
    };
    static constexpr int kHeaderBytes = 4;

    BlobRequest(OrvoComms& engine, const BlobDescriptor& blob, std::shared_ptr<XferStream> data, int mode);

    void cancel() override { m_aborted = true; }
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override { return !m_finished && m_active.load(); }
    bool wantsExclusive() override { return true; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    /// Once the engine has made the request exclusive (its first packet pass).
    bool hasStreamWork() override { return !m_finished && m_active.load() && m_guarded.load(); }
    int classCode() override { return 0; }
    void finish(EcuError code) override;

    std::uint32_t dataLength() const { return m_dataLength; }

private:
    std::shared_ptr<XferStream> m_data;
    int m_mode;
    BlobDescriptor m_blob;
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_aborted{false};
    bool m_busy = false;
    std::atomic<bool> m_guarded{false};
    std::uint32_t m_dataLength = 0;
    std::uint32_t m_chunkSize = 0;
    std::uint32_t m_header = 0;
    int m_headerDone = 0;
    std::uint32_t m_moved = 0;
};

} // namespace orvocom::comms
