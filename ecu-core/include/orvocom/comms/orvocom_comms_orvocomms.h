#pragma once
// The communication engine of the native protocol. One engine serves one connection: a worker
// thread ("OrvoComms Thread") opens and reopens the port through the gateway, applies rate
// changes, paces itself and sends the packets of the request queues; the GUI thread queues
// requests, builds their packets, hands exchanged packets back to them (processCompleted) and
// keeps the status word. Finished work reaches the GUI thread through one coalesced notification.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_thread.h"
#include "orvo/orvo_waitabletimer.h"
#include "orvocom/comms/orvocom_comms_channelconverter.h"
#include "orvocom/comms/orvocom_comms_comokrequest.h"
#include "orvocom/comms/orvocom_comms_gateway.h"
#include "orvocom/comms/orvocom_comms_packetlist.h"
#include "orvocom/comms/orvocom_comms_securitystate.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_commsmsglevel.h"

namespace orvo {
class DeviceNotifier;
}

namespace orvocom {
class IEcuMediator;
class OrvEthernetBroadcastListener;
struct OrvEthernetBroadcast;
class OrvoCommsFactory;
} // namespace orvocom

namespace orvocom::comms {

class DataListenerHandler;
class OrvoCommsRequest;
class WriteCache;
class XferStream;
struct BlobDescriptor;
struct RateSwitch;

class OrvoComms : public Comms
{
public:
    enum class Queue
    {
        Identify,
        Second,
        Main,
    };
    static constexpr std::size_t kIdentityBytes = 21;
    /// More finished packets than this waiting make the worker wait for the GUI thread.
    static constexpr std::size_t kBackPressure = 256;
    /// Finished packets taken per notification.
    static constexpr std::size_t kPacketsPerNotification = 1026;

    OrvoComms(const CommsParameters& parameters, std::shared_ptr<OrvoCommsFactory> factory);
    ~OrvoComms() override;

    // --- Comms ---
    /// Starts the worker; orvo::InternalException when one exists or the port is open.
    EcuError connect() override;
    void disconnect(int mode) override;
    void onEcuDefinitionLoaded(Kiv* kiv) override;
    ProtocolInfo protocol() const override;
    void setAutoBaud(bool on) override;
    void changeBaudRate(int rate) override;
    int lastBaudRate() const override;
    int connectBaudRate() const override;
    void resetThrottling() override;
    double packetRate() const override;
    void cancelRequest(std::uint64_t id) override;
    bool connectRequest(std::uint64_t id, const TransactionOptions& callbacks) override;
    std::uint64_t identify() override;
    std::uint64_t requestSecurity() override;
    std::uint64_t setPassword(const std::string& password) override;
    std::uint64_t clearPassword() override;
    std::uint64_t destroySecureCalibration() override;
    std::uint64_t programControl() override;
    std::uint64_t readCalibration(ICalibration* calibration) override;
    std::uint64_t writeCalibration(ICalibration* calibration, bool clearFlag) override;
    std::uint64_t clearCalibration(ICalibration* calibration) override;
    std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity) override;
    std::uint64_t transferBlockKind1(const orvo::String& path, bool eraseAfter) override;
    std::uint64_t transferBlockKind2(const orvo::String& path) override;
    std::uint64_t transferBlockKind3(const orvo::String& path) override;
    std::uint64_t transferBlockKind4(const orvo::String& path) override;
    std::uint64_t transferBlockKind5(const orvo::String& path) override;
    std::uint64_t transferBlockKind6(const orvo::String& path) override;
    std::uint64_t transferBlockKind7() override;
    std::uint64_t transferBlockKind8(const orvo::String& path) override;
    std::uint64_t transferBlockKind9(const orvo::String& path) override;
    std::uint64_t transferBlockKind10(int fileKind, const orvo::String& path) override;
    std::uint64_t transferBlockKind11(int fileKind, const orvo::String& path) override;
    std::uint64_t transferBlockKind12(int fileKind) override;
    std::uint64_t transferBlockCustom(std::unique_ptr<XferStream> stream, std::uint16_t typeCode, int option,
                                      int fileKind) override;
    std::uint64_t switchTransferRate(const RateSwitch& rate) override;
    std::uint64_t writeBlob(const BlobDescriptor& blob, std::shared_ptr<XferStream> data) override;
    std::uint64_t readBlob(const BlobDescriptor& blob, std::shared_ptr<XferStream> data) override;
    std::uint64_t downloadUnsecureData(ICalibration* calibration) override;
    /// An ECU file read of a window of the file.
    std::uint64_t transferBlockPartial(int fileKind, const orvo::String& path, std::uint64_t offset,
                                       std::uint64_t length);
    std::uint64_t readWriteSecond(const Command& command, int attempts) override;
    std::uint64_t readWrite(const Command& command, int attempts, int largestChunk) override;
    void write(const EcuDataRef& range, const std::uint8_t* bytes) override;
    void flushWrites() override;
    void refreshDataListeners() override;
    bool isWritePending(const EcuDataRef& range) const override;
    bool isWriteCacheEmpty() const override;
    void processCompleted() override;
    void setListenerReadOptimisation(int option) override;
    void setWriteCoalescing(bool on) override;
    void setReadBatching(bool on) override;
    bool isPassive() const override;
    void setListenerRate(double rate) override;

    void setPassive(bool on) { m_passive = on; }
    const std::shared_ptr<OrvoCommsFactory>& factory() const noexcept { return m_factory; }

    // --- services of the requests (GUI thread unless noted) ---
    IEcuMediator* mediator() const;
    std::uint64_t nextRequestId();
    void requestText(std::uint64_t id, const orvo::String& text, CommsMsgLevel level);
    void requestError(std::uint64_t id, EcuError code);
    void requestProgress(std::uint64_t id, double progress);
    void requestFinished(std::uint64_t id, EcuError code);
    void requestData(std::uint64_t id, const EcuOperation& record);
    void requestWriteFailure(std::uint64_t id, EcuError code, const EcuOperation& record);
    /// Drops every packet of the request from every list (send lock, then the mutex).
    void removePackets(Request* request);
    ComokRequest& keepAlive() { return m_keepAlive; }
    DataListenerHandler* dataListener() const { return m_dataListener.get(); }
    WriteCache& writeCache() { return *m_writeCache; }
    SecurityState& securityState() { return m_security; }
    Gateway& gateway() { return m_gateway; }
    const Gateway& gateway() const { return m_gateway; }
    /// The rate the identify request starts from: the forced rate, else the port's.
    int currentBaudRate() const;
    /// Set by changeBaudRate without a definition; 0 when none.
    int forcedBaudRate() const { return m_forcedRate.load(); }
    bool autoBaud() const { return m_autoBaud.load(); }
    /// Called by the identify request when it finishes with 0 or 12.
    void onIdentified(const std::array<std::uint8_t, kIdentityBytes>& bytes, const EcuIdentity& identity);
    const std::array<std::uint8_t, kIdentityBytes>& identityHeader() const { return m_identityHeader; }
    /// After a firmware upload the ECU restarts: the link keep-alive, the security record and
    /// the live-data buffer start afresh.
    void resetLinkState();
    /// Engine thread: the rate, or the connect rate for 0, becomes the pending change and is applied now.
    void switchRateNow(int rate);
    int portKind() const { return m_portKind.load(); }
    unsigned largestTransfer() const { return m_largestTransfer.load(); }
    int blobReadSize() const { return m_blobRead; }
    int blobWriteSize() const { return m_blobWrite; }
    std::size_t completedCount() const;
    bool hasWorkerThread() const;
    /// Idle polls sent so far (for tests).
    std::uint64_t idlePollCount() const { return m_idlePolls.load(); }

    /// Emitted on the GUI thread.
    orvo::Signal<bool, orvo::String> portOpenFailed;
    orvo::Signal<orvo::String, CommsMsgLevel> message;

private:
    /// The engine thread.
    class Worker : public orvo::Thread
    {
    public:
        explicit Worker(OrvoComms& engine) : m_engine(engine) {}
        ~Worker() override { stop(); }
        void requestStop() override { m_engine.wakeWaiters(); }

    protected:
        void run() override { m_engine.run(); }

    private:
        OrvoComms& m_engine;
    };

    std::uint64_t enqueue(std::unique_ptr<OrvoCommsRequest> request, Queue queue);
    std::uint64_t blockOperation(int operation, const orvo::String& path, int option, int fileKind, bool guarded);
    std::list<std::unique_ptr<Request>>& queueOf(Queue queue);
    PacketList& listOf(Queue queue);
    void notify();
    void wakeWaiters();

    // GUI side.
    void processCompletedImpl();
    bool buildOnePacket(Request& request, PacketList& list, bool keepAlive);
    void queuePass(std::list<std::unique_ptr<Request>>& queue, PacketList& list);
    void buildRequestPackets(Request& request, PacketList& list, std::size_t capacity);
    void refreshStatus();
    void announceStatus(std::uint32_t word);
    void onDisconnected();
    void closeEngine();
    void finishQueuedRequests(EcuError code);
    void onPortOpenFailed(bool first, orvo::String portName);
    void onMessage(orvo::String text, CommsMsgLevel level);
    void onAnnouncement(const OrvEthernetBroadcast& announcement);
    void readBlobSizes(Kiv* kiv);

    // Engine thread.
    void run();
    void runImpl();
    void initialOpenPort();
    void hotplug();
    void addressCheck();
    void handleBaudChangeRequest();
    void backPressure();
    void serviceStep();
    std::uint32_t servicePass();
    void successBookkeeping();
    void errorBookkeeping(std::uint32_t code);
    bool buildStreamPacket(Request& request, PacketList& list);
    std::uint32_t sendFrom(PacketList& list, std::optional<Command>* copy, bool batchingAllowed);
    std::uint32_t sendSingle(PacketList& list, std::optional<Command>* copy);
    std::uint32_t sendBatch(PacketList& list, std::optional<Command>* copy);
    std::uint32_t exchangeOne(Operation& packet);
    void completePacket(Operation& packet, std::uint64_t time, PacketList& list, bool discardRest);
    bool batchingList(const PacketList& list) const;
    void ispEnableStep();
    std::uint32_t idlePoll();
    void dropDataListenerPackets();
    std::uint64_t clockMicroseconds() const;
    bool waitFor(std::chrono::milliseconds ms);

    orvo::GuardedPtr<IEcuMediator> m_mediator;
    DataListenerTable* m_listenerSource = nullptr;
    std::shared_ptr<orvo::orvcap::Sink> m_capture;
    std::shared_ptr<OrvoCommsFactory> m_factory;
    Gateway m_gateway;
    bool m_passive = false;
    std::uint64_t m_fallbackIds = 0;
    /// Set while the destructor runs: requests are refused, completions not handled.
    bool m_destroying = false;

    mutable std::mutex m_mutex;
    std::mutex m_keepAliveMutex;
    std::condition_variable m_wake;
    std::recursive_mutex m_sendLock;
    orvo::WaitableTimer m_pacing;

    PacketPool m_pool;
    PacketList m_completed{"completed"};
    PacketList m_identifyList{"identify"};
    PacketList m_keepAliveList{"keep-alive"};
    PacketList m_exclusiveList{"exclusive"};
    PacketList m_secondList{"second"};
    PacketList m_mainList{"main"};
    PacketList m_dataListenerList{"data-listener"};

    ComokRequest m_keepAlive;
    std::unique_ptr<DataListenerHandler> m_dataListener;
    std::unique_ptr<WriteCache> m_writeCache;
    SecurityState m_security;

    // "isp enable code" channel, read and written by the worker.
    EcuDataRef m_ispCode;
    ChannelValueConverter m_ispConverter;
    std::uint8_t m_ispEnableValue = 0x01;
    std::atomic<int> m_ispBudget{0};
    Operation m_ispPacket;
    Operation m_idlePacket;

    std::array<std::uint8_t, kIdentityBytes> m_identityHeader{};

    std::list<std::unique_ptr<Request>> m_identifyQueue;
    std::list<std::unique_ptr<Request>> m_secondQueue;
    std::list<std::unique_ptr<Request>> m_mainQueue;
    std::vector<std::pair<std::uint64_t, Request*>> m_ids;
    std::atomic<Request*> m_exclusive{nullptr};

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_threadFinished{false};
    /// Set while the GUI thread joins the worker.
    std::atomic<bool> m_joining{false};
    std::atomic<bool> m_definitionLoaded{false};
    std::atomic<bool> m_notificationPending{false};
    std::atomic<bool> m_hotplugPending{false};
    std::atomic<bool> m_exclusiveEnded{false};
    std::atomic<int> m_errorCount{0};
    std::atomic<bool> m_errorSeen{false};
    std::atomic<std::int64_t> m_msSinceSuccess{0};
    std::atomic<std::uint32_t> m_lastSuccessTick{0};
    std::atomic<bool> m_portRecreated{false};
    int m_throttleLevel = 0;
    int m_throttleCountdown = 0;
    int m_rotation = 0;
    int m_busyCountdown = 0;
    int m_protocolChecks = 0;
    std::uint32_t m_lastIdlePoll = 0;
    std::atomic<std::uint64_t> m_idlePolls{0};
    std::uint64_t m_processedPackets = 0;
    std::uint32_t m_rateTick = 0;
    std::vector<double> m_rateSamples;
    int m_processDepth = 0;

    std::atomic<int> m_lastRate{0};
    std::atomic<int> m_connectRate{0};
    std::atomic<int> m_pendingRate{0};
    std::atomic<int> m_forcedRate{0};
    std::atomic<bool> m_autoBaud{true};

    std::atomic<int> m_portKind{-1};
    std::atomic<unsigned> m_largestTransfer{8};
    int m_blobRead = 0;
    int m_blobWrite = 0;

    std::int32_t m_ecuSerial = 0;
    std::unique_ptr<OrvEthernetBroadcastListener> m_announcements;
    std::string m_announcedHost;
    std::uint16_t m_announcedPort = 0;
    std::string m_seenHost;
    std::uint16_t m_seenPort = 0;

    std::atomic<bool> m_throttleReset{false};
    orvo::Signal<> m_notifier;
    std::unique_ptr<Worker> m_thread;
};

} // namespace orvocom::comms
