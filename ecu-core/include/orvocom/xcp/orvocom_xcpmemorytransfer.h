#pragma once
// The upload and download machinery of the memory requests: SHORT_UPLOAD or SET_MTA and UPLOADs
// (several answers each in slave block mode), SHORT_DOWNLOAD or SET_MTA and DOWNLOADs. Lengths
// count address-granularity units on the wire; the transfer holds the MTA while it runs.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class XcpRequest;
class XcpSession;
struct XcpPacketSlot;

class XcpMemoryTransfer
{
public:
    enum UploadState
    {
        UploadIdle = 0,
        UploadRunning = 1,
        UploadErrorSeen = 2,
        UploadDone = 3,
        UploadFailed = 4,
    };
    enum DownloadState
    {
        DownloadIdle = 0,
        DownloadRunning = 1,
        DownloadTransient = 2,
        DownloadHard = 3,
        DownloadDone = 4,
        DownloadFailedTransient = 5,
        DownloadFailed = 6,
    };

    explicit XcpMemoryTransfer(XcpSession& session) : m_session(session) {}
    ~XcpMemoryTransfer();
    XcpMemoryTransfer(const XcpMemoryTransfer&) = delete;
    XcpMemoryTransfer& operator=(const XcpMemoryTransfer&) = delete;

    /// False when another request holds the MTA.
    bool startUpload(const EcuDataRef& range, XcpRequest& request);
    void onUploadResponse(XcpPacketSlot& slot, XcpRequest& request);
    /// UPLOADs from where the ECU's MTA stands (after GET_ID); false when the MTA is taken.
    bool continueUpload(std::uint32_t length, XcpRequest& request);
    /// The bytes must be as long as the range.
    bool XcpDownload(const EcuDataRef& range, std::vector<std::uint8_t> bytes, XcpRequest& request);
    void onDownloadResponse(XcpPacketSlot& slot, XcpRequest& request);
    /// DOWNLOADs from where the ECU's MTA stands (after PROGRAM_PREPARE); false when the MTA is
    /// taken or no slot is free.
    bool continueDownload(std::vector<std::uint8_t> bytes, XcpRequest& request);
    /// Throws while slots are outstanding.
    void reset();

    int state() const { return m_state; }
    std::uint16_t outstanding() const { return m_outstanding; }
    const std::vector<std::uint8_t>& data() const { return m_data; }
    std::vector<std::uint8_t> takeData() { return std::move(m_data); }
    /// The completion of the first failed slot.
    EcuError failure() const { return m_failure; }

private:
    void limits();
    void queueUploads(XcpRequest& request);
    void queueDownloads(XcpRequest& request);
    void release();

    XcpSession& m_session;
    std::uint8_t m_ag = 0;
    std::uint8_t m_uploadLimit = 0;
    std::uint16_t m_outstanding = 0;
    std::uint32_t m_offset = 0;
    int m_state = 0;
    bool m_short = false;
    bool m_transient = false;
    bool m_hard = false;
    EcuError m_failure = 0;
    EcuDataRef m_range;
    std::vector<std::uint8_t> m_data;
    XcpRequest* m_mta = nullptr;
};

} // namespace orvocom
