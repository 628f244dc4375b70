#pragma once
// Long ECU operations (connect, calibration transfers, log downloads, firmware) as chains of
// steps on the GUI thread. Each step issues one engine request through the ECU object and
// goes on in the handler of that request's completion; every run finishes exactly once with an
// EcuError. Exceptions never cross into the GUI: they become an error text and result 14.

#include <cstdint>
#include <functional>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvocom {

class Ecu;
class EcuIdentity;
class EcuOperation;
class IEcuMediator;
class MetaObject;

/// Created by a progress dialog for a chain of transactions: emitting `cancelAll` cancels each.
class EcuTxnControl : public orvo::RefCountedGuardedObject
{
public:
    orvo::Signal<> cancelAll;
};

class EcuTransaction : public orvo::RefCountedGuardedObject
{
public:
    explicit EcuTransaction(const orvo::String& name);
    ~EcuTransaction() override;
    EcuTransaction(const EcuTransaction&) = delete;
    EcuTransaction& operator=(const EcuTransaction&) = delete;

    /// False when the run did not get under way (the mediator then reports 17).
    virtual bool start(IEcuMediator* mediator, const TransactionOptions& options);
    virtual bool cancel();
    /// The first step; true when the transaction is under way.
    virtual bool run() = 0;
    /// A fresh request-callbacks record wired to the forwarding handlers.
    virtual void connectSignals();
    virtual void complete(EcuError code);
    /// Completes for a non-zero code only.
    virtual void fail(EcuError code);
    virtual void onEeCommitted(EcuError code);

    void message(const orvo::String& text, CommsMsgLevel level);
    bool isOnline() const;
    bool hasKiv() const;
    bool needsConnect() const;
    void runBefore(EcuTransaction* prerequisite);
    void setNext(EcuTransaction* next);
    void setControl(EcuTxnControl* control);
    double elapsedSeconds() const;
    /// elapsedSeconds in the shortest general floating-point form ("%g").
    orvo::String elapsedSecondsText() const;
    /// The translated text with its one placeholder ("%1") set to elapsedSecondsText.
    orvo::String withSeconds(const char* text) const;
    void startStopwatch();
    void stopStopwatch();
    bool programEe();
    bool waitForEeCommit();

    const orvo::String& name() const { return m_name; }
    const TransactionOptions& options() const { return m_options; }
    TransactionOptions& requestCallbacks() { return m_requestCallbacks; }
    Ecu* ecu() const { return m_ecu.get(); }
    IEcuMediator* mediator() const { return m_mediator.get(); }
    EcuTransaction* next() const { return m_next.get(); }
    EcuTransaction* parent() const { return m_parent.get(); }
    EcuTxnControl* control() const { return m_control.get(); }
    std::uint64_t currentRequest() const { return m_currentRequest; }
    EcuError status() const { return m_status; }
    bool isCancelled() const { return m_cancelled; }
    bool closeOnFailure() const { return m_closeOnFailure; }
    void setCloseOnFailure(bool on) { m_closeOnFailure = on; }
    bool nonInteractive() const { return m_nonInteractive; }
    void setNonInteractive(bool on) { m_nonInteractive = on; }
    double lastProgress() const { return m_lastProgress; }

    orvo::Signal<EcuError, EcuTransaction*> completed;
    orvo::Signal<EcuTransaction*> started;
    orvo::Signal<EcuTransaction*, const orvo::String&, CommsMsgLevel> messagePosted;

protected:
    /// Stores and attaches the request; false (and nothing stored) for id 0.
    bool issued(std::uint64_t id);
    /// Runs a step, turning an escaping exception into an error text and result 14.
    void guarded(const std::function<void()>& step);
    void refreshEcu();
    /// Has the mediator open and install the definition of the identity (asking to save first
    /// when it replaces another one) and takes the ECU object anew. 28 while definitions are
    /// being installed; a missing definition or a declined save also completes the transaction.
    EcuError adoptKivForIdentity(const EcuIdentity& identity);

    orvo::String m_name;
    TransactionOptions m_options;
    orvo::GuardedPtr<IEcuMediator> m_mediator;
    orvo::GuardedPtr<Ecu> m_ecu;
    TransactionOptions m_requestCallbacks;
    std::uint64_t m_currentRequest = 0;
    orvo::RefCountedGuardedPtr<EcuTransaction> m_next;
    orvo::GuardedPtr<EcuTransaction> m_parent;
    std::uint64_t m_stopwatchStart = 0;
    std::uint64_t m_stopwatchStop = 0;
    bool m_closeOnFailure = false;
    bool m_cancelled = false;
    EcuError m_status = EcuErrorRunning;
    double m_lastProgress = 0;
    bool m_nonInteractive = false;
    orvo::GuardedPtr<EcuTxnControl> m_control;
    orvo::SignalConnectionTemporary m_controlConnection;
    MetaObject* m_eeStatusObject = nullptr;
    std::uint64_t m_callbacksGeneration = 0;

private:
    /// Cancels this one and its next chain, without going to the parent.
    bool cancelChain();
    void forwardOperation(const EcuOperation& record);
    void forwardProgress(double value);
    void forwardMessage(const orvo::String& text, CommsMsgLevel level);
    void forwardFailed(EcuError code);
    void forwardGuiMessage(const orvo::String& text, CommsMsgGui kind);
    void onEePoll(const EcuOperation& record);
    bool issueEeRead();
};

} // namespace orvocom
