#pragma once
// Test fixture: the application's side of a transaction run (one ECU object, one port, one
// definition), what a caller sees through its options, and the GUI thread's pump.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecutransaction.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom_test_nativeecu.h"

namespace orvocom::test {

/// The application's side of a transaction run: one ECU object, one port, one definition.
class TxnMediator : public RecordingMediator
{
public:
    orvo::RefCountedGuardedPtr<Ecu> ecu{new Ecu};
    std::shared_ptr<CommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition;
    std::vector<std::pair<EcuTransaction*, EcuError>> completes;
    int closes = 0;
    int identified = 0;
    int asked = 0;
    int choice = PasswordCancel;

    Ecu* getEcu() override { return ecu.get(); }
    std::shared_ptr<CommsFactory> getCommsFactory() override { return factory; }
    void setKiv(const orvo::GuardedPtr<Kiv>& kiv) override { ecu->setKiv(kiv.get(), true); }
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        return t && t->start(this, o);
    }
    void transactionComplete(EcuTransaction* t, EcuError code) override { completes.emplace_back(t, code); }
    void closeConnection() override
    {
        ++closes;
        ecu->disconnect();
    }
    void askPassword(orvo::String&, int& c, int) override
    {
        ++asked;
        c = choice;
    }
    void onEcuIdentified(const EcuIdentity&, int, int) override { ++identified; }
    orvo::RefCountedGuardedPtr<Kiv> openKiv(const EcuIdentity&) override { return definition; }
};

/// What the caller of a run sees through its options. Guarded, so a run that outlives the test's
/// observer skips its slots instead of writing into a dead frame.
struct Observer : orvo::GuardedObject
{
    explicit Observer(const TransactionOptions& options)
    {
        options.finished().connect(this, &Observer::onFinished);
        options.failed().connect(this, &Observer::onFailed);
        options.message().connect(this, &Observer::onMessage);
    }
    void onFinished(EcuError code, int) { finished.push_back(code); }
    void onFailed(EcuError code, int) { failed.push_back(code); }
    void onMessage(const orvo::String& t, CommsMsgLevel level, int)
    {
        if (level == CommsMsgError)
            errors.push_back(t);
    }
    std::vector<EcuError> finished;
    std::vector<EcuError> failed;
    std::vector<orvo::String> errors;
};

inline bool pump(Ecu& ecu, const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end)
    {
        if (Comms* engine = ecu.comms().engine())
            engine->processCompleted();
        if (done())
            return true;
        std::this_thread::yield();
    }
    return done();
}

inline bool noWorkerLeft(Ecu& ecu)
{
    return pump(ecu, [&] {
        auto* native = dynamic_cast<comms::OrvoComms*>(ecu.comms().engine());
        return !native || !native->hasWorkerThread();
    });
}

} // namespace orvocom::test
