#pragma once
// The signal set through which a caller observes a transaction, and through which a transaction
// receives the callbacks of its engine request. Copies share one set of signals and one tag, so
// observers connected through any copy hear every emission; a freshly constructed record has
// signals of its own.

#include <memory>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class EcuOperation;

class TransactionOptions
{
public:
    TransactionOptions();

    /// A number of the owner's, passed as the last argument of every signal (-1 at construction).
    int tag() const { return m_body->tag; }
    void setTag(int tag) { m_body->tag = tag; }

    const orvo::Signal<const EcuOperation&, int>& operation() const { return m_body->operation; }
    const orvo::Signal<double, int>& progress() const { return m_body->progress; }
    const orvo::Signal<EcuError, int>& finished() const { return m_body->finished; }
    const orvo::Signal<const orvo::String&, CommsMsgLevel, int>& message() const { return m_body->message; }
    const orvo::Signal<EcuError, int>& failed() const { return m_body->failed; }
    const orvo::Signal<const orvo::String&, CommsMsgGui, int>& guiMessage() const { return m_body->guiMessage; }

    // Emissions with the current tag.
    void emitOperation(const EcuOperation& record) const { m_body->operation.emit(record, m_body->tag); }
    void emitProgress(double value) const { m_body->progress.emit(value, m_body->tag); }
    void emitFinished(EcuError code) const { m_body->finished.emit(code, m_body->tag); }
    void emitMessage(const orvo::String& text, CommsMsgLevel level) const { m_body->message.emit(text, level, m_body->tag); }
    void emitFailed(EcuError code) const { m_body->failed.emit(code, m_body->tag); }
    void emitGuiMessage(const orvo::String& text, CommsMsgGui kind) const
    {
        m_body->guiMessage.emit(text, kind, m_body->tag);
    }

    bool sharesWith(const TransactionOptions& other) const { return m_body == other.m_body; }

private:
    struct Body
    {
        int tag = -1;
        orvo::Signal<const EcuOperation&, int> operation;
        orvo::Signal<double, int> progress;
        orvo::Signal<EcuError, int> finished;
        orvo::Signal<const orvo::String&, CommsMsgLevel, int> message;
        orvo::Signal<EcuError, int> failed;
        orvo::Signal<const orvo::String&, CommsMsgGui, int> guiMessage;
    };
    std::shared_ptr<Body> m_body;
};

} // namespace orvocom
