#pragma once
// The application's side of the ECU core: owns the one ECU object, supplies the port of each
// connection from the user's port settings, starts the connect with its progress window and
// answers the core's questions. Every question to the user goes through one prompter, so that
// the answers can be given without a screen. GUI thread only.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_iecumediator.h"

namespace orvo {
class ISettings;
class UndoHandler;
} // namespace orvo

namespace orvocom {
struct ComparisonResult;
}

class EcuProgressDialog;

/// One question or report of the mediator, as the user is to see it.
struct EcuPrompt
{
    enum class Kind
    {
        /// A message box: text and wx message-box style (buttons and icon).
        Message,
        /// A box with the exclamation icon and the buttons given.
        Custom,
        /// A task dialog: caption, instruction, text, icon name, command buttons and the style's Cancel.
        Task,
        /// The differences of two calibrations in a window titled with the caption.
        Differences,
    };
    struct Button
    {
        int id = 0;
        orvo::String label;
        orvo::String note;
        orvo::String iconName;
    };

    Kind kind = Kind::Message;
    orvo::String caption;
    orvo::String instruction;
    orvo::String text;
    unsigned style = 0;
    orvo::String iconName;
    std::vector<Button> buttons;
    const orvocom::ComparisonResult* differences = nullptr;
};

class EcuMediator : public orvocom::IEcuMediator
{
public:
    /// The answer (a wx button id) to a prompt.
    using Prompter = std::function<int(const EcuPrompt&)>;
    /// The factory of a new connection; empty when no port is usable.
    using FactorySource = std::function<std::shared_ptr<orvocom::CommsFactory>()>;

    /// Over the application's user settings and command history.
    EcuMediator();
    /// history may be null (no undo recording).
    EcuMediator(const orvo::ISettings& settings, orvo::UndoHandler* history);
    ~EcuMediator() override;
    EcuMediator(const EcuMediator&) = delete;
    EcuMediator& operator=(const EcuMediator&) = delete;

    /// The wx dialogs by default.
    void setPrompter(Prompter prompter);
    /// From the port settings by default: the native kinds, else the XCP kinds.
    void setFactorySource(FactorySource source);
    /// The folder under which "backup" is made; the calibrations folder by default.
    void setBackupBaseFolder(const orvo::String& folder);

    /// Connects, or reconnects once the running connection has ended. False when the connect
    /// could not start or the user kept the connection.
    bool doConnect();
    bool startConnect();
    /// Modeless progress window over the run; false when the run did not start.
    bool runWithProgress(const orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>& transaction,
                         const orvo::String& title);
    /// The newest progress window while it exists.
    EcuProgressDialog* lastProgressDialog() const;

    double fastestMeasurementRate() const { return m_fastestMeasurementRate; }
    bool isDisconnectPending() const { return m_disconnectPending; }
    bool isReconnectPending() const { return m_reconnectPending; }
    const orvo::String& serialNumber() const { return m_serialNumber; }
    /// The code of the last transaction that completed; 1 before any.
    orvocom::EcuError lastCompletion() const { return m_lastCompletion; }

    /// "yyyyMMddThhmmss-merged.cal" of the local time.
    static orvo::String backupFileName(const std::tm& localTime);

    // --- orvocom::IEcuMediator ---
    orvocom::Ecu* getEcu() override;
    std::shared_ptr<orvocom::CommsFactory> getCommsFactory() override;
    std::shared_ptr<orvo::orvcap::Sink> getCaptureHandle() override;
    void setKiv(const orvo::GuardedPtr<orvocom::Kiv>& kiv) override;
    bool runImmediately(const orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>& transaction,
                        const orvocom::TransactionOptions& options) override;
    void transactionComplete(orvocom::EcuTransaction* transaction, orvocom::EcuError code) override;
    void removeTransaction(orvocom::EcuTransaction* transaction) override;
    bool prepareConnect() override;
    void closeConnection() override;
    void askPassword(orvo::String& text, int& choice, int connectReason) override;
    bool checkAndPromptSave() override;
    void onEcuIdentified(const orvocom::EcuIdentity& identity, int portKind, int baudRate) override;
    bool requestEngineStop() override;
    /// Asks only after a firmware upload (7) and a calibration clear (9); true to go on.
    bool requestEcuReset(int reason) override;
    void onConnected(int state) override;
    int reportVerification(orvocom::ICalibration* readBack) override;
    int compareForVerification(orvocom::ICalibration* first, orvocom::ICalibration* second) override;
    bool validateLogList() override;
    void changeBaudRate(int rate) override;
    int getLastBaudRate() override;
    /// Converts source into target and saves the merged target in the backup folder; true
    /// only when it was saved.
    bool backupCalibration(orvocom::ICalibration* source, orvocom::ICalibration* target, int mode) override;
    void onRequestData(std::uint64_t id, const orvocom::EcuOperation& record) override;
    void onRequestProgress(std::uint64_t id, double progress) override;
    void onRequestFinished(std::uint64_t id, orvocom::EcuError code) override;
    void onStatusText(std::uint64_t id, const orvo::String& text, orvocom::CommsMsgLevel level) override;
    void onRequestError(std::uint64_t id, orvocom::EcuError code) override;
    void onWriteFailure(std::uint64_t id, orvocom::EcuError code, const orvocom::EcuOperation& record) override;
    void onStatusChanged(orvocom::CommsStatus status) override;
    std::uint64_t nextSequenceNumber() override;
    bool findInstalledDefinition(const orvocom::EcuIdentity& identity,
                                 orvocom::InstalledDefinitionRecord& record) override;
    /// 1 yes, 0 no, 2 anything else.
    int requestIgnoreCorruptedLogBlocks() override;

    /// Texts the engine and the transactions report (id, text, level).
    orvo::Signal<std::uint64_t, const orvo::String&, orvocom::CommsMsgLevel> statusText;
    orvo::Signal<> disconnected;

private:
    void onEcuKivBeforeReset();
    void onEcuKivReset();
    void onEcuCalReset();
    void onReadSerialNumber();
    int prompt(const EcuPrompt& request) const;
    /// 0 when equal, else shows the differences and gives 19.
    int showVerificationResult(orvocom::ICalibration& first, orvocom::ICalibration& second, bool reportEqual);

    const orvo::ISettings& m_settings;
    orvo::UndoHandler* m_history = nullptr;
    orvo::RefCountedGuardedPtr<orvocom::Ecu> m_ecu;
    double m_fastestMeasurementRate = 10.0;
    Prompter m_prompter;
    FactorySource m_factorySource;
    orvo::String m_backupBaseFolder;
    std::uint64_t m_sequence = 0;
    /// Running transactions live as long as they run.
    std::vector<orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>> m_activeTransactions;
    std::vector<orvo::GuardedPtr<EcuProgressDialog>> m_progressDialogs;
    std::vector<orvo::SignalConnection> m_ecuConnections;
    bool m_disconnectPending = false;
    bool m_reconnectPending = false;
    bool m_serialNumberStale = true;
    orvo::String m_serialNumber;
    int m_lastBaudRate = 0;
    orvocom::EcuError m_lastCompletion = 1;
};
