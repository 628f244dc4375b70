#pragma once
// The communication engine for ECUs that speak XCP. It does no protocol work itself: it turns
// engine operations into XCP requests for its worker and the worker's notifications into request
// signals and mediator calls, on the GUI thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "orvo/orvo_signal.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "orvocom/xcp/orvocom_xcpasyncworker.h"
#include "orvocom/xcp/orvocom_xcprecords.h"

namespace orvocom {

class XcpCommsFactory;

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
    std::uint64_t readWrite(const comms::Command& command, int attempts, int largestChunk) override;
    void processCompleted() override;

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
    void createWorker();
    void handle(XcpNotification& n);
    void applyStatus(std::uint32_t word);
    void onIdentity(const XcpIdentityValues& values);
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
    bool m_epkSeen = false;
    bool m_processing = false;
};

} // namespace orvocom
