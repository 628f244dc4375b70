#pragma once
// The communication engine for ECUs that speak XCP. It does no protocol work itself: it turns
// engine operations into XCP requests for its worker and the worker's notifications into request
// signals and mediator calls, on the GUI thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <memory>

#include "orvo/orvo_signal.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "orvocom/xcp/orvocom_xcpasyncworker.h"
#include "orvocom/xcp/orvocom_xcprecords.h"

namespace orvocom {

class CalibrationTransfer;
class WriteStore;
class XcpCommsFactory;
class XcpWriteCache;

class XcpComms : public Comms, public XcpThreadCallback
{
public:
    XcpComms(const CommsParameters& parameters, std::shared_ptr<XcpCommsFactory> factory);
    ~XcpComms() override;

    EcuError connect() override;
    void disconnect(int mode) override;
    void onEcuDefinitionLoaded(Kiv* kiv) override;
    ProtocolInfo protocol() const override { return m_protocol; }
    void cancelRequest(std::uint64_t id) override;
    bool connectRequest(std::uint64_t id, const TransactionOptions& callbacks) override;
    std::uint64_t identify() override;
    std::uint64_t programControl() override;
    /// A ".rpg" file goes to the external flash library, any other is a firmware package.
    std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity) override;
    /// The external flash library in recovery mode, on a worker made for it when there is none.
    std::uint64_t transferBlockRecovery(const orvo::String& path, const EcuIdentity& identity) override;
    std::uint64_t readCalibration(ICalibration* calibration) override;
    std::uint64_t writeCalibration(ICalibration* calibration, bool clearFlag) override;
    std::uint64_t readWrite(const comms::Command& command, int attempts, int largestChunk) override;
    void write(const EcuDataRef& range, const std::uint8_t* bytes) override;
    void flushWrites() override;
    void refreshDataListeners() override;
    bool isWritePending(const EcuDataRef& range) const override;
    bool isWriteCacheEmpty() const override;
    void processCompleted() override;
    void setListenerRate(double rate) override;
    /// Reads the EPK at the address and compares it with the text; returns the request id.
    std::uint64_t verifyEpk(std::uint32_t address, const std::string& expected);
    /// Replaces the ranges the worker polls while idle.
    void setListenRanges(std::vector<EcuDataRef> ranges, std::vector<std::uint32_t> exponents = {});

    // XcpThreadCallback, on the worker's thread
    void wake() override;
    std::uint64_t nextRequestId() override;

    /// Replaces the GUI-thread post of wake for a rig that plays the GUI thread itself; set it
    /// before connect. Runs on the worker's thread.
    void setWakeHandler(std::function<void()> handler) { m_wakeHandler = std::move(handler); }

    const XcpConnectionInfo& connectionInfo() const { return m_connection; }
    bool hasWorker() const { return m_worker != nullptr; }
    /// The worker's session, for requests built outside the engine's own operations.
    XcpAsyncWorker* worker() { return m_worker.get(); }
    /// Queues a request built on the worker's session; returns its id.
    std::uint64_t queue(std::unique_ptr<XcpRequest> request);

private:
    void requireWorker() const;
    std::uint64_t programFirmware(const orvo::String& path, const EcuIdentity& identity, int mode);
    void createWorker();
    void handle(XcpNotification& n);
    void applyStatus(std::uint32_t word);
    void onIdentity(const XcpIdentityValues& values);
    void pumpWrites();
    void onWriteFinished(const EcuDataRef& range, EcuError code);
    void rebuildListenRanges();
    std::shared_ptr<CalibrationTransfer> makeTransfer(ICalibration* calibration) const;
    TransactionOptions* entry(std::uint64_t id);

    IEcuMediator* m_mediator;
    DataListenerTable* m_listeners;
    std::shared_ptr<XcpCommsFactory> m_factory;
    std::shared_ptr<orvo::orvcap::Sink> m_trace;
    std::unique_ptr<XcpAsyncWorker> m_worker;
    ProtocolInfo m_protocol;
    XcpConnectionInfo m_connection;
    std::map<std::uint64_t, TransactionOptions> m_observers;
    orvo::Signal<> m_notifier;
    std::function<void()> m_wakeHandler;
    std::atomic<bool> m_destroying{false};
    std::unique_ptr<WriteStore> m_store;
    std::unique_ptr<XcpWriteCache> m_writeCache;
    bool m_refreshPending = false;
    bool m_epkSeen = false;
    bool m_processing = false;
};

} // namespace orvocom
