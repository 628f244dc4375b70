#pragma once
// A piece of work queued in a communication engine. The engine asks it for packets, hands each
// exchanged packet back, and deletes it once it has finished. The thread that calls each
// operation is part of the contract: see the comments.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvo {
class String;
}

namespace orvocom {

class EcuOperation;
class Operation;

class Request : public orvo::GuardedObject
{
public:
    Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    /// GUI thread.
    ~Request() override;

    // GUI thread.
    /// Stops at once.
    virtual void cancel() = 0;
    /// Fills the next packet; false when there is nothing to send now. Outside the engine mutex.
    virtual bool buildPacket(Operation& packet) = 0;
    /// The exchanged packet; set resend to have the same packet queued again.
    virtual void onReply(Operation& packet, bool& resend) = 0;
    virtual bool hasWork() = 0;
    /// Later requests of the same queue are not asked for packets in this pass.
    virtual bool blocksQueue();
    virtual bool isFinished() = 0;
    /// The request must own the link alone.
    virtual bool wantsExclusive();

    // Engine thread.
    /// Fills a packet of a continuous request; outside the engine mutex.
    virtual bool buildStreamPacket(Operation& packet);
    /// Right after the exchange: retry keeps the packet for another exchange, discardRest drops
    /// the rest of its packet list.
    virtual void onSent(Operation& packet, bool& retry, bool& discardRest);

    // Both threads.
    /// Packets are built on the engine thread; the GUI-side queue pass skips the request.
    virtual bool hasStreamWork();
    /// While this exclusive request runs, the keep-alive and the second queue are not served.
    virtual bool suspendsKeepAlive(bool onEngineThread);
    /// Engine thread; default: not suspendsKeepAlive.
    virtual bool allowsIdlePoll();
    /// Engine thread: exchanges a packet of command kind 24 itself; default 16.
    virtual int exchange(Operation& packet);
    virtual int classCode() = 0;

    /// The request's callbacks also reach these records (a transaction's request callbacks).
    void attach(const TransactionOptions& callbacks);

protected:
    // Emissions towards the attached callbacks (GUI thread).
    void emitOperation(const EcuOperation& record);
    void emitProgress(double value);
    void emitFinished(EcuError code);
    void emitMessage(const orvo::String& text, CommsMsgLevel level);
    void emitFailed(EcuError code);
    void emitGuiMessage(const orvo::String& text, CommsMsgGui kind);

private:
    std::vector<TransactionOptions> m_attached;
};

} // namespace orvocom
