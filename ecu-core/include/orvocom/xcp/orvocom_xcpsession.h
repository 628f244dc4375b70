#pragma once
// The XCP protocol session of one connection, on the worker's thread only: the request list, a
// pool of 256 command slots, the queued and outstanding slots with their time-outs, the MTA owner
// and the idle services. One command is outstanding at a time (several answers only in slave
// block mode).

#include <bitset>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/xcp/orvocom_xcprecords.h"

namespace orvo::orvcap {
class Sink;
}

namespace orvocom {

class XcpDataListener;
class XcpRequest;
class XcpSeedAndKey;
class XcpWriteQueue;
class XcpStatusMonitor;
class XcpTransport;
struct XcpPacketSlot;
struct XcpSettings;

/// Where the session's notifications go: the worker's queue to the owner thread.
class XcpNotificationSink
{
public:
    virtual ~XcpNotificationSink();
    /// Either thread.
    virtual void postNotification(XcpNotification&& notification) = 0;
};

class XcpSession
{
public:
    static constexpr std::size_t kSlotCount = 256;

    enum LinkState : std::uint32_t
    {
        Disconnected = 0,
        Disconnecting = 1,
        Connecting = 2,
        Connected = 3,
    };

    XcpSession(XcpNotificationSink& worker, std::unique_ptr<XcpTransport> transport,
               std::shared_ptr<orvo::orvcap::Sink> trace);
    XcpSession(const XcpSession&) = delete;
    XcpSession& operator=(const XcpSession&) = delete;
    ~XcpSession();

    // --- worker commands ---
    void addRequest(std::unique_ptr<XcpRequest> request);
    void cancelRequest(std::uint64_t id);
    void setSettings(std::unique_ptr<XcpSettings> settings);
    const XcpSettings& settings() const { return *m_settings; }

    // --- the loop ---
    void step();
    /// DISCONNECT until answered: 200 ms, or 5 s after ERR_CMD_BUSY.
    void disconnect();
    XcpTransport& transport() { return *m_transport; }

    // --- services of the requests ---
    /// Null when no slot is free.
    XcpPacketSlot* allocPacket(XcpRequest* owner);
    std::size_t freeSlotCount() const { return m_free.size(); }
    bool isCommandSupported(std::uint16_t code) const;
    void queueUnlock(std::uint8_t resource);
    XcpSeedAndKey* findSeedAndKeyHandler(std::uint8_t resource);
    bool claimMta(XcpRequest* request);
    void releaseMta(XcpRequest* request);
    XcpRequest* mtaOwner() const { return m_mtaOwner; }
    void setState(std::uint32_t state);
    std::uint32_t linkState() const { return m_linkState; }
    void addIdentityValue(const std::string& name, const std::string& text);
    void setIdentityValues(XcpIdentityValues values);
    const XcpIdentityValues& identityValues() const { return m_identity; }
    void postNotification(XcpNotification&& notification);
    EcuDataRef translate(const EcuDataRef& range) const;
    void postProgress(std::uint64_t id, double fraction);
    /// The transport allows it, COMM_MODE_BASIC offers it and it was not switched off.
    bool isSlaveBlockUsable() const;
    void setSlaveBlockOff(bool off) { m_slaveBlockOff = off; }
    void resetBeforeConnect();
    void storeConnectionInfo(const XcpConnectionInfo& info);
    const XcpConnectionInfo& connectionInfo() const { return m_connection; }
    bool hasOutstanding() const { return !m_outstanding.empty(); }
    std::size_t queuedCount() const { return m_queued.size(); }
    /// Before a request goes away: its queued slots return to the pool, the others forget it.
    void forgetRequest(XcpRequest* request) { dropPacketsOf(request); }
    /// Returns the owner's queued (unsent) slots to the pool; how many there were.
    std::size_t dropQueued(XcpRequest* owner);
    /// Fails every queued and outstanding slot with 32.
    void failPendingOperations();
    XcpStatusMonitor& statusMonitor() { return *m_monitor; }
    void setDataListener(std::unique_ptr<XcpDataListener> listener);
    void setWriteQueue(std::unique_ptr<XcpWriteQueue> queue);
    /// Null until the worker registers them.
    XcpDataListener* dataListener() { return m_listener.get(); }
    XcpWriteQueue* writeQueue() { return m_writeQueue.get(); }
    bool errorFlag() const { return m_errorCount != 0; }

    /// Milliseconds of the session's clock (wraps).
    static std::uint32_t nowMs();
    static std::uint64_t nowUs();

private:
    void serviceRequests();
    void serviceIdle();
    void sendQueued();
    void receive();
    void checkTimeouts();
    void reportErrorFlag();
    void complete(XcpPacketSlot* slot);
    void releaseSlot(XcpPacketSlot* slot);
    void dropPacketsOf(XcpRequest* request);
    void queueSynch();
    void countError();
    bool callIssue(XcpRequest& request);
    void callResponse(XcpRequest& request, XcpPacketSlot& slot);
    void requestFailed(XcpRequest& request, const std::string& text);

    XcpNotificationSink& m_worker;
    std::unique_ptr<XcpTransport> m_transport;
    std::shared_ptr<orvo::orvcap::Sink> m_trace;
    std::unique_ptr<XcpSettings> m_settings;
    std::list<std::unique_ptr<XcpRequest>> m_requests;
    std::unique_ptr<XcpStatusMonitor> m_monitor;
    std::unique_ptr<XcpWriteQueue> m_writeQueue;
    std::unique_ptr<XcpDataListener> m_listener;
    XcpConnectionInfo m_connection;
    std::vector<std::unique_ptr<XcpPacketSlot>> m_pool;
    std::deque<XcpPacketSlot*> m_queued;
    std::deque<XcpPacketSlot*> m_outstanding;
    std::deque<XcpPacketSlot*> m_free;
    std::vector<std::shared_ptr<XcpSeedAndKey>> m_seedAndKey;
    bool m_seedAndKeyLoaded = false;
    XcpIdentityValues m_identity;
    std::uint32_t m_linkState = Disconnected;
    XcpRequest* m_mtaOwner = nullptr;
    bool m_slaveBlockActive = false;
    bool m_slaveBlockOff = false;
    int m_errorCount = 0;
    std::uint64_t m_lastCompletionUs = 0;
    bool m_reportedErrorFlag = false;
    std::bitset<256> m_unsupported;
    std::unordered_set<std::uint16_t> m_unsupportedHigh;
};

} // namespace orvocom
