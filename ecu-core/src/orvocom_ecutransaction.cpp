#include "orvocom/orvocom_ecutransaction.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "orvo/orvo_exception.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

namespace {

std::uint64_t nowMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

MetaObject* findEeStatus(Kiv* kiv)
{
    if (!kiv)
        return nullptr;
    const orvo::String name("Stat Prog EE");
    for (KivObjectId kind : {ParameterId, OptionId, StringId, TableId})
        if (MetaObject* object = kiv->findObject(kind, name))
            return object;
    return nullptr;
}

} // namespace

EcuTransaction::EcuTransaction(const orvo::String& name) : m_name(name) {}

EcuTransaction::~EcuTransaction()
{
    if (EcuTxnControl* control = m_control.get())
        control->cancelAll.disconnect(m_controlConnection);
}

void EcuTransaction::refreshEcu()
{
    if (IEcuMediator* mediator = m_mediator.get())
        m_ecu = mediator->getEcu();
}

EcuError EcuTransaction::adoptKivForIdentity(const EcuIdentity& identity)
{
    try
    {
        IEcuMediator* mediator = m_mediator.get();
        Ecu* ecu = m_ecu.get();
        if (!mediator || !ecu)
        {
            complete(EcuErrorDefinitionFile);
            return EcuErrorDefinitionFile;
        }
        Kiv* old = ecu->getKiv();
        const orvo::RefCountedGuardedPtr<Kiv> loaded = mediator->openKiv(identity);
        if (!loaded)
        {
            complete(EcuErrorDefinitionFile);
            return EcuErrorDefinitionFile;
        }
        if (loaded.get() != old)
        {
            if (old)
            {
                const orvo::String a = old->identity().getString("FileSha1");
                const orvo::String b = loaded->identity().getString("FileSha1");
                if (!a.empty() && a == b)
                    return 0;
            }
            if (!mediator->checkAndPromptSave())
            {
                complete(EcuErrorAbortedByUser);
                return EcuErrorAbortedByUser;
            }
        }
        mediator->setKiv(orvo::GuardedPtr<Kiv>(loaded.get()));
        refreshEcu();
        return 0;
    }
    catch (const EcuInstallationInProgress&)
    {
        return EcuErrorBusy;
    }
    catch (const orvo::Exception&)
    {
        return EcuErrorException;
    }
}

void EcuTransaction::guarded(const std::function<void()>& step)
{
    orvo::GuardedPtr<EcuTransaction> self(this);
    try
    {
        step();
        return;
    }
    catch (const orvo::Exception& e)
    {
        if (!self)
            return;
        message(orvo::String(e.what()), CommsMsgError);
    }
    catch (const std::exception& e)
    {
        if (!self)
            return;
        message(orvo::FromUtf8(e.what()), CommsMsgError);
    }
    if (self)
        complete(EcuErrorException);
}

bool EcuTransaction::start(IEcuMediator* mediator, const TransactionOptions& options)
{
    m_mediator = mediator;
    refreshEcu();
    m_options = options;
    connectSignals();
    if (m_cancelled)
    {
        completed.emit(EcuErrorCancelled, this);
        return false;
    }
    orvo::RefCountedGuardedPtr<EcuTransaction> keep(this);
    orvo::GuardedPtr<EcuTransaction> self(this);
    EcuTransaction* parentBefore = m_parent.get();
    bool underWay = false;
    guarded([&] { underWay = run(); });
    if (!self)
        return false;
    if (underWay && m_parent.get() == parentBefore)
    {
        started.emit(this);
        if (IEcuMediator* m = m_mediator.get())
            m->onTransactionStarted(this);
    }
    return underWay;
}

bool EcuTransaction::cancel()
{
    if (EcuTransaction* parent = m_parent.get())
        return parent->cancel();
    if (m_status == EcuErrorRunning)
        m_cancelled = true;
    if (Ecu* ecu = m_ecu.get(); ecu && m_currentRequest != 0)
        ecu->cancelRequest(m_currentRequest);
    if (EcuTransaction* next = m_next.get(); next && next->cancelChain())
        m_cancelled = true;
    return m_cancelled;
}

bool EcuTransaction::cancelChain()
{
    if (m_status == EcuErrorRunning)
        m_cancelled = true;
    if (Ecu* ecu = m_ecu.get(); ecu && m_currentRequest != 0)
        ecu->cancelRequest(m_currentRequest);
    if (EcuTransaction* next = m_next.get(); next && next->cancelChain())
        m_cancelled = true;
    return m_cancelled;
}

void EcuTransaction::connectSignals()
{
    m_requestCallbacks = TransactionOptions();
    const TransactionOptions& r = m_requestCallbacks;
    r.operation().connect(this, &EcuTransaction::forwardOperation);
    r.progress().connect(this, &EcuTransaction::forwardProgress);
    // Only the record in use may clear the request in flight: a step often issues the next
    // request from the operation handler, before the previous request reports finished.
    const std::uint64_t generation = ++m_callbacksGeneration;
    orvo::GuardedPtr<EcuTransaction> self(this);
    r.finished().connect([self, generation](EcuError) {
        if (EcuTransaction* t = self.get(); t && t->m_callbacksGeneration == generation)
            t->m_currentRequest = 0;
    });
    r.message().connect(this, &EcuTransaction::forwardMessage);
    r.failed().connect(this, &EcuTransaction::forwardFailed);
    r.guiMessage().connect(this, &EcuTransaction::forwardGuiMessage);
}

void EcuTransaction::forwardOperation(const EcuOperation& record)
{
    m_options.emitOperation(record);
}

void EcuTransaction::forwardProgress(double value)
{
    m_lastProgress = value;
    m_options.emitProgress(value);
}

void EcuTransaction::forwardMessage(const orvo::String& text, CommsMsgLevel level)
{
    messagePosted.emit(this, text, level);
    m_options.emitMessage(text, level);
}

void EcuTransaction::forwardFailed(EcuError code)
{
    m_options.emitFailed(code);
}

void EcuTransaction::forwardGuiMessage(const orvo::String& text, CommsMsgGui kind)
{
    m_options.emitGuiMessage(text, kind);
}

bool EcuTransaction::issued(std::uint64_t id)
{
    m_currentRequest = id;
    if (id == 0)
        return false;
    if (Ecu* ecu = m_ecu.get())
        ecu->attachRequest(id, m_requestCallbacks);
    return true;
}

void EcuTransaction::complete(EcuError code)
{
    orvo::RefCountedGuardedPtr<EcuTransaction> keep(this);
    m_status = code;
    m_currentRequest = 0;
    completed.emit(code, this);
    if (EcuTransaction* next = m_next.get())
    {
        if (code == 0)
        {
            orvo::RefCountedGuardedPtr<EcuTransaction> nextKeep(next);
            next->m_parent.reset();
            m_next.reset();
            if (IEcuMediator* m = m_mediator.get())
            {
                m->runImmediately(nextKeep, m_options);
                m->transactionComplete(this, 0);
            }
            return;
        }
        m_options.emitFailed(code);
    }
    else if (code != 0)
        m_options.emitFailed(code);
    m_options.emitFinished(code);
    if (EcuTransaction* parent = m_parent.get())
    {
        parent->m_next.reset();
        m_parent.reset();
        parent->complete(code);
    }
    if (IEcuMediator* m = m_mediator.get())
    {
        m->transactionComplete(this, code);
        if (code == EcuErrorException)
            if (EcuTransaction* next = m_next.get())
                next->complete(EcuErrorException);
    }
}

void EcuTransaction::fail(EcuError code)
{
    if (code != 0)
        complete(code);
}

void EcuTransaction::onEeCommitted(EcuError code)
{
    if (code != 0)
        message(orvo::translate("EE commit failed."), CommsMsgError);
    else
        message(orvo::translate("EE commit completed."), CommsMsgInfo);
    complete(code);
}

void EcuTransaction::message(const orvo::String& text, CommsMsgLevel level)
{
    if (IEcuMediator* m = m_mediator.get())
    {
        if (level != CommsMsgDetail)
            m->recordCaptureNote(text, level);
        m->onStatusText(0, text, level);
    }
    m_options.emitMessage(text, level);
}

bool EcuTransaction::isOnline() const
{
    const Ecu* ecu = m_ecu.get();
    return ecu && ecu->isOnline();
}

bool EcuTransaction::hasKiv() const
{
    const Ecu* ecu = m_ecu.get();
    return ecu && ecu->getKiv();
}

bool EcuTransaction::needsConnect() const
{
    Ecu* ecu = m_ecu.get();
    if (ecu && ecu->comms().engine() && ecu->isPassive())
        return false;
    return !(isOnline() && ecu->boundCalibration() && ecu->connectionReady());
}

void EcuTransaction::runBefore(EcuTransaction* prerequisite)
{
    if (!prerequisite)
        return;
    orvo::RefCountedGuardedPtr<EcuTransaction> keep(this);
    orvo::RefCountedGuardedPtr<EcuTransaction> first(prerequisite);
    if (m_closeOnFailure)
        prerequisite->m_closeOnFailure = true;
    else
        m_closeOnFailure = prerequisite->m_closeOnFailure;
    prerequisite->setNext(this);
    connectSignals();
    if (IEcuMediator* m = m_mediator.get())
    {
        m->runImmediately(first, m_options);
        m->removeTransaction(this);
    }
}

void EcuTransaction::setNext(EcuTransaction* next)
{
    orvo::RefCountedGuardedPtr<EcuTransaction> keep(next);
    if (next)
    {
        next->m_closeOnFailure = m_closeOnFailure;
        if (EcuTransaction* old = m_next.get(); old && old != next)
            next->setNext(old);
    }
    m_next = next;
    if (next)
    {
        if (EcuTxnControl* control = m_control.get())
            next->setControl(control);
        else if (EcuTxnControl* theirs = next->m_control.get())
            setControl(theirs);
        next->m_parent = this;
    }
}

void EcuTransaction::setControl(EcuTxnControl* control)
{
    // Up to the first transaction of the chain, then along the whole chain.
    EcuTransaction* first = this;
    while (EcuTransaction* p = first->m_parent.get())
        first = p;
    for (EcuTransaction* t = first; t; t = t->m_next.get())
    {
        if (t->m_control.get() == control)
            continue;
        if (EcuTxnControl* old = t->m_control.get())
            old->cancelAll.disconnect(t->m_controlConnection);
        t->m_control = control;
        t->m_controlConnection = {};
        if (control)
            t->m_controlConnection = control->cancelAll.connect(t, &EcuTransaction::cancel);
    }
}

double EcuTransaction::elapsedSeconds() const
{
    return double(m_stopwatchStop - m_stopwatchStart) / 1000.0;
}

orvo::String EcuTransaction::elapsedSecondsText() const
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", elapsedSeconds());
    return orvo::String(seconds);
}

orvo::String EcuTransaction::withSeconds(const char* text) const
{
    return orvo::String(orvo::translate(text)).arg(elapsedSecondsText()).str();
}

void EcuTransaction::startStopwatch()
{
    m_stopwatchStart = m_stopwatchStop = nowMs();
}

void EcuTransaction::stopStopwatch()
{
    m_stopwatchStop = nowMs();
}

bool EcuTransaction::programEe()
{
    if (!hasKiv())
        return false;
    message(orvo::translate("Program EE..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError) {
        guarded([this] {
            if (!waitForEeCommit())
                complete(0);
        });
    });
    return issued(m_ecu->programControl());
}

bool EcuTransaction::waitForEeCommit()
{
    if (!hasKiv())
        return false;
    m_eeStatusObject = findEeStatus(m_ecu->getKiv());
    if (!m_eeStatusObject)
        return false;
    message(orvo::translate("Waiting for ECU to commit data to non-volatile storage..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.operation().connect(this, &EcuTransaction::onEePoll);
    m_requestCallbacks.finished().connect(this, &EcuTransaction::fail);
    return issueEeRead();
}

bool EcuTransaction::issueEeRead()
{
    Ecu* ecu = m_ecu.get();
    if (!ecu || !m_eeStatusObject)
        return false;
    const comms::Command command(m_eeStatusObject->getAddressRange(), comms::CommandRead);
    return issued(ecu->readWrite(command, -1, -1));
}

void EcuTransaction::onEePoll(const EcuOperation& record)
{
    guarded([&] {
        m_eeStatusObject = hasKiv() ? findEeStatus(m_ecu->getKiv()) : nullptr;
        if (!m_eeStatusObject)
        {
            onEeCommitted(EcuErrorUnspecified);
            return;
        }
        if (record.error != 0)
            return;
        const std::size_t n = std::min<std::size_t>(record.data.size(), 8);
        const Var value = m_eeStatusObject->decodeRaw(EcuRaw(record.data.data(), std::uint8_t(n)));
        if (value.payload != 0)
        {
            // Still busy: the finished handler of this read must not end the run.
            connectSignals();
            m_requestCallbacks.operation().connect(this, &EcuTransaction::onEePoll);
            m_requestCallbacks.finished().connect(this, &EcuTransaction::fail);
            if (!issueEeRead())
                onEeCommitted(EcuErrorRequestNotCreated);
        }
        else
            onEeCommitted(0);
    });
}

} // namespace orvocom
