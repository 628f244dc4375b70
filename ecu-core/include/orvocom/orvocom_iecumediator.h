#pragma once
// Everything the ECU core asks of the application: which port to use, which definition belongs
// to an identity, whether to save, which password to try, and where progress, texts, errors and
// status changes go. Called on the GUI thread only; the core holds it through guarded pointers.

#include <cstdint>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_commsstatus.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class CommsFactory;
class Ecu;
class EcuIdentity;
class EcuOperation;
class EcuTransaction;
class ICalibration;
class Kiv;
class TransactionOptions;

/// What the core reads of an installed definition found for an identity.
struct InstalledDefinitionRecord
{
    orvo::String fileSha1;
};

class IEcuMediator : public orvo::GuardedObject
{
public:
    /// Choices of askPassword.
    enum PasswordChoice : int
    {
        PasswordCancel = 1,
        PasswordDestroyCalibration = 2,
        PasswordContinueSecured = 3,
    };

    ~IEcuMediator() override;

    virtual Ecu* getEcu() = 0;
    /// Empty when no port is chosen.
    virtual std::shared_ptr<CommsFactory> getCommsFactory() = 0;
    /// Empty when no capture runs.
    virtual std::shared_ptr<orvo::orvcap::Sink> getCaptureHandle() = 0;
    /// Makes it the ECU object's definition, dropping a calibration of another definition.
    virtual void setKiv(const orvo::GuardedPtr<Kiv>& kiv) = 0;
    /// Starts the transaction; false makes the options' finished carry 17.
    virtual bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& transaction,
                                const TransactionOptions& options) = 0;
    virtual void onTransactionStarted(EcuTransaction* transaction);
    virtual void transactionComplete(EcuTransaction* transaction, EcuError code) = 0;
    virtual void removeTransaction(EcuTransaction* transaction) = 0;
    virtual bool prepareConnect() = 0;
    virtual void closeConnection() = 0;
    virtual orvo::String getStoredPassword();
    /// choice: 1 cancel, 2 destroy the secured calibration, 3 continue secured, else the text is a password.
    virtual void askPassword(orvo::String& text, int& choice, int connectReason) = 0;
    /// False: the user refused.
    virtual bool checkAndPromptSave() = 0;
    /// portKind -1 for none.
    virtual void onEcuIdentified(const EcuIdentity& identity, int portKind, int baudRate) = 0;
    virtual bool requestEngineStop() = 0;
    virtual bool requestEcuReset(int reason) = 0;
    /// 0: the connection is established.
    virtual void onConnected(int state) = 0;
    /// 0 when the working calibration equals it, else 19.
    virtual int reportVerification(ICalibration* readBack) = 0;
    virtual int compareForVerification(ICalibration* first, ICalibration* second) = 0;
    virtual bool validateLogList() = 0;
    virtual void changeBaudRate(int rate) = 0;
    virtual int getLastBaudRate() = 0;
    virtual bool backupCalibration(ICalibration* source, ICalibration* target, int mode) = 0;

    // Engine events.
    virtual void onRequestData(std::uint64_t id, const EcuOperation& record) = 0;
    virtual void onRequestProgress(std::uint64_t id, double progress) = 0;
    virtual void onRequestFinished(std::uint64_t id, EcuError code) = 0;
    /// Id 0 for the engine itself and for transactions.
    virtual void onStatusText(std::uint64_t id, const orvo::String& text, CommsMsgLevel level) = 0;
    virtual void onRequestError(std::uint64_t id, EcuError code) = 0;
    virtual void onWriteFailure(std::uint64_t id, EcuError code, const EcuOperation& record) = 0;
    virtual void onStatusChanged(CommsStatus status) = 0;
    /// The first id is 1.
    virtual std::uint64_t nextSequenceNumber() = 0;

    virtual bool findInstalledDefinition(const EcuIdentity& identity, InstalledDefinitionRecord& record) = 0;
    /// Default: the process-wide definition loader; empty without one.
    virtual orvo::RefCountedGuardedPtr<Kiv> openKiv(const EcuIdentity& identity);
    /// 1 yes, 0 no, 2 cancel; default 0.
    virtual int requestIgnoreCorruptedLogBlocks();

    /// Into the comms capture when one runs: level 0 as kind 3, 2 as kind 4, 3 as kind 5.
    void recordCaptureNote(const orvo::String& text, CommsMsgLevel level);
    /// The prompt level of a dialog text kind: 1 -> 3, 2 -> 2, 4 -> 1, else 0.
    static int guiMessageLevel(int kind);
};

} // namespace orvocom
