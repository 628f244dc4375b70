#pragma once
// The ECU object: the calibration the application's views use while an ECU may be connected.
// It forwards to one bound working calibration, writes every changed byte through to the
// connected ECU, records undo entries, holds the definition in use and the comms facade through
// which every request to the engine goes. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "orvo/orvo_command.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_commsstatus.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvo {
class UndoHandler;
}

namespace orvocom {

class CommsFactory;
class IEcuMediator;
class Option;
class Parameter;
class UserScalar;

/// An ECU object asked for a definition it does not have.
class NullKivException : public orvo::Exception
{
public:
    explicit NullKivException(const orvo::String& message) : orvo::Exception(NoLog{}, message) {}
};

/// Raised by definition loading while a definition is being installed.
class EcuInstallationInProgress : public orvo::Exception
{
public:
    explicit EcuInstallationInProgress(const orvo::String& message) : orvo::Exception(NoLog{}, message) {}
};

class Ecu final : public ICalibration
{
public:
    /// One undoable raw write: old XOR new of the bytes and of their states.
    class WriteRawCommand : public orvo::Command
    {
    public:
        WriteRawCommand(Ecu* ecu, const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                        const std::uint8_t* hint);
        void redo() override { apply(); }
        void undo() override { apply(); }
        bool mergeWith(orvo::Command* previous) override;
        void description(orvo::String& out) const override;

        const EcuDataRef& range() const { return m_range; }
        const std::vector<std::uint8_t>& dataDiff() const { return m_dataDiff; }
        const std::vector<std::uint8_t>& stateDiff() const { return m_stateDiff; }
        /// Milliseconds since local midnight when made.
        std::uint32_t timeOfDay() const { return m_timeOfDay; }
        /// The whole "hh:mm:ss.mmm: Modified ..." text for a time of day.
        static orvo::String timeText(std::uint32_t timeOfDay);
        /// Fixes every description's time (help screenshots).
        static void setFixedTime(bool on);

    private:
        void apply();

        orvo::GuardedPtr<Ecu> m_ecu;
        EcuDataRef m_range;
        std::uint32_t m_timeOfDay = 0;
        std::vector<std::uint8_t> m_dataDiff;
        std::vector<std::uint8_t> m_stateDiff;
        std::uint8_t m_hint[16] = {};
    };

    Ecu();
    ~Ecu() override;
    Ecu(const Ecu&) = delete;

    // --- the calibration interface ---
    Kiv* getKiv() const override;
    Ecu* asEcu() override { return this; }
    void notifyAllRegionsChanged() override;
    std::int32_t save(const orvo::String& path, Messages& messages) override;
    std::int32_t saveToBuffer(std::vector<std::uint8_t>& bytes, Messages& messages) override;
    EcuRaw readRaw(const EcuDataRef& range, std::uint8_t* state) override;
    EcuRaw readLoadedRaw(const EcuDataRef& range) override;
    bool writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state,
                        bool flag) override;
    void openChangeBatch() override;
    void closeChangeBatch() override;
    void fixChecksums() override;
    bool readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) override;
    /// Every byte of the range gets the state; recorded like writeBytesWithStates.
    bool writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag) override;
    /// The recorded write: undo entry (unless outside a recorded region) and write-through.
    bool writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                              bool undoable) override;
    orvo::String getName() const override;
    void setName(const orvo::String& name) override;
    std::vector<std::int32_t> getProfiles() const override { return {}; }
    bool getLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value, float& weight,
                       std::uint8_t* state) override;
    bool getLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, Var& raw) override;
    bool getLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value) override;
    bool setLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float value, float weight,
                       std::uint8_t state) override;
    bool setLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, const Var& raw) override;
    bool setLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float value) override;
    void fillStates(std::uint8_t state) override;
    const orvo::String& getFileText() const override;
    const orvo::String& findProperty(const orvo::String& key) const override;
    const orvo::String& getPropertyKey(std::int32_t index) const override;
    const orvo::String& getPropertyValue(std::int32_t index) const override;
    std::int32_t getPropertyCount() const override;
    bool setNotes(const orvo::String& notes) override;
    const orvo::String& getNotes() const override;
    bool checksumsValid() override;
    void notifyChanged(const EcuDataRef& range) override;
    bool computeChecksum(std::int32_t regionIndex, std::int64_t& value) override;
    EcuRaw readLoadedRawFound(const EcuDataRef& range, bool& found) override;
    void addReadObserver(CalibrationReadObserver* observer) override;
    void removeReadObserver(CalibrationReadObserver* observer) override;
    Calibration* getCalibration() override;
    orvo::String getCalDataHash() override;
    SwitchModel* getSwitchModel() override;
    PwmPinModel* getPwmPinModel() override;
    OutPinModel* getOutPinModel() override;
    A2DPinModel* getA2DPinModel() override;
    std::shared_ptr<EcuDefExtension> getPinout() const override;
    const orvo::String* findSystemConstant(const orvo::String& name) const override;

    bool setValueForKey(const orvo::String& key, const orvo::Variant& value) override;
    orvo::Variant valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const override;
    void clearValueForKey(const orvo::String& key) override;

    /// Straight into the bound calibration and, when connected, the changed bytes to the ECU.
    bool writeThrough(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states);

    // --- definition and calibration ---
    /// False when it is already the definition in use.
    bool setKiv(Kiv* kiv, bool dropForeignCalibration);
    void setCalibration(ICalibration* calibration);
    orvo::RefCountedGuardedPtr<ICalibration> boundCalibration() const { return m_calibration; }
    /// Throws NullKivException without a definition.
    void createDefaultCalibration();
    EcuIdentity getIdentity() const;

    // --- requests (0: none made) ---
    std::uint64_t readCalibration(ICalibration* calibration);
    std::uint64_t writeCalibration(ICalibration* calibration, bool flag);
    std::uint64_t clearCalibration();
    std::uint64_t downloadUnsecureData();
    std::uint64_t secure();
    std::uint64_t writeIspEnableCode(std::uint8_t code);
    bool hasPassword();
    /// Mode 0 clears the undo history first; mode 1 is not supported.
    std::uint64_t writeValues(const EcuDataRef& range, const EcuRaw& value, const EcuRaw& mask, int option, int mode);
    /// Read back into the working copy only: nothing goes back to the ECU.
    std::uint64_t readRange(const EcuDataRef& range);
    std::uint64_t readWrite(const comms::Command& command, int attempts, int largestChunk = -1);
    std::uint64_t readStatusRange();
    bool attachRequest(std::uint64_t id, const TransactionOptions& callbacks);
    void cancelRequest(std::uint64_t id);

    // --- facade ---
    CommsApi& comms() { return m_comms; }
    const CommsApi& comms() const { return m_comms; }
    std::uint64_t identify() { return m_comms.identify(); }
    std::uint64_t requestSecurity() { return m_comms.requestSecurity(); }
    std::uint64_t setPassword(const std::string& password) { return m_comms.setPassword(password); }
    std::uint64_t clearPassword() { return m_comms.clearPassword(); }
    std::uint64_t destroySecureCalibration() { return m_comms.destroySecureCalibration(); }
    std::uint64_t programControl() { return m_comms.programControl(); }
    std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity)
    {
        return m_comms.transferBlock(path, identity);
    }
    std::uint64_t transferBlockKind1(const orvo::String& path, bool eraseAfter)
    {
        return m_comms.transferBlockKind1(path, eraseAfter);
    }
    std::uint64_t transferBlockKind2(const orvo::String& path) { return m_comms.transferBlockKind2(path); }
    std::uint64_t transferBlockKind3(const orvo::String& path) { return m_comms.transferBlockKind3(path); }
    std::uint64_t transferBlockKind4(const orvo::String& path) { return m_comms.transferBlockKind4(path); }
    std::uint64_t transferBlockKind5(const orvo::String& path) { return m_comms.transferBlockKind5(path); }
    std::uint64_t transferBlockKind6(const orvo::String& path) { return m_comms.transferBlockKind6(path); }
    std::uint64_t transferBlockKind7() { return m_comms.transferBlockKind7(); }
    std::uint64_t transferBlockKind8(const orvo::String& path) { return m_comms.transferBlockKind8(path); }
    std::uint64_t transferBlockKind9(const orvo::String& path) { return m_comms.transferBlockKind9(path); }
    std::uint64_t transferBlockKind10(int fileKind, const orvo::String& path)
    {
        return m_comms.transferBlockKind10(fileKind, path);
    }
    std::uint64_t transferBlockKind11(int fileKind, const orvo::String& path)
    {
        return m_comms.transferBlockKind11(fileKind, path);
    }
    std::uint64_t transferBlockKind12(int fileKind) { return m_comms.transferBlockKind12(fileKind); }
    std::uint64_t switchTransferRate(const comms::RateSwitch& rate) { return m_comms.switchTransferRate(rate); }
    std::uint64_t writeBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data)
    {
        return m_comms.writeBlob(blob, std::move(data));
    }
    std::uint64_t readBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data)
    {
        return m_comms.readBlob(blob, std::move(data));
    }
    void setListenerReadOptimisation(int option) { m_comms.setListenerReadOptimisation(option); }
    void setReadBatching(bool on) { m_comms.setReadBatching(on); }
    void setWriteCoalescing(bool on) { m_comms.setWriteCoalescing(on); }
    void setListenerRate(double rate) { m_comms.setListenerRate(rate); }
    void resetThrottling() { m_comms.resetThrottling(); }
    /// Clears the serial number, keeps the factory, creates the engine and starts its recovery
    /// transfer (block transfer 0) of the file.
    std::uint64_t connectForRecovery(const orvo::String& path, IEcuMediator* mediator,
                                     const std::shared_ptr<CommsFactory>& factory, const EcuIdentity& identity);
    void write(const EcuDataRef& range, const std::uint8_t* bytes) { m_comms.write(range, bytes); }
    void flushWrites() { m_comms.flushWrites(); }
    bool isWritePending(const EcuDataRef& range) const { return m_comms.isWritePending(range); }
    bool isWriteCacheEmpty() const { return m_comms.isWriteCacheEmpty(); }
    int lastBaudRate() const { return m_comms.lastBaudRate(); }
    /// Hands any rate to the engine, which decides what it can use (the XCP engine ignores it);
    /// orvo::InternalException "Comms protocol layer not created" without an engine.
    void setCurrentBaudRate(std::int32_t rate) { m_comms.changeBaudRate(rate); }
    void disconnect() { m_comms.disconnect(); }
    void destroyProtocol() { m_comms.destroyProtocol(); }
    bool isConnected() const { return m_comms.isConnected(); }
    bool isOnline() const { return m_comms.isOnline(); }
    bool isSecured() const { return m_comms.isSecured(); }
    bool isPassive() const { return m_comms.isPassive(); }

    EcuError connect(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory);
    /// -1 without a factory.
    int getPortKind() const;
    const std::shared_ptr<CommsFactory>& commsFactory() const { return m_commsFactory; }

    /// Decimal text of the big-endian number of the first (at most) four serial bytes.
    orvo::String getSerialNumber() const;
    const std::vector<std::uint8_t>& serialBytes() const { return m_serialBytes; }
    void setSerialBytes(const std::vector<std::uint8_t>& bytes);
    void notifyCommsStatus(const CommsStatus& status) { commsStatusChanged.emit(status); }

    void setLiveValuesEnabled(bool on) { m_liveValuesEnabled = on; }
    void setCommandHistory(orvo::UndoHandler* history) { m_commandHistory = history; }
    orvo::UndoHandler* commandHistory() const { return m_commandHistory; }
    int getUnlockDeclined() const { return m_unlockDeclined; }
    void setUnlockDeclined(int declined) { m_unlockDeclined = declined; }
    bool connectionReady() const { return m_connectionReady; }
    void setConnectionReady(bool ready) { m_connectionReady = ready; }
    const std::string& coProVersion() const { return m_coProVersion; }
    void setCoProVersion(const std::string& text) { m_coProVersion = text; }
    int changeDepth() const { return m_changeDepth; }
    TransactionOptions& operationSignals() { return m_operationSignals; }
    /// The definition's options that name items: a change of one renames what shows its text.
    const std::vector<Option*>& watchedOptions() const { return m_watchedOptions; }
    /// The channels whose data overlaps the range, as cached for live data; empty without a
    /// definition.
    const std::vector<Parameter*>& channelsOverlapping(const EcuDataRef& range);

    orvo::Signal<> kivAboutToChange;
    orvo::Signal<> kivChanged;
    orvo::Signal<> calibrationAboutToChange;
    orvo::Signal<> calibrationChanged;
    orvo::Signal<> userScalarsChanged;
    orvo::Signal<> watchedOptionsChanged;
    orvo::Signal<const CommsStatus&> commsStatusChanged;
    orvo::Signal<> serialNumberRead;

private:
    static void onLiveData(orvo::GuardedObject& receiver, const DataListenerSample& sample);
    void liveData(const EcuDataRef& range, const std::uint8_t* bytes);
    void disconnectCalibration();
    void onCalibrationChanged(const Changes& changes);
    void onUserScalarsChanged();
    void rebuildDefinitionLists();
    /// An object of the definition by name, whatever its kind; null when there is none.
    MetaObject* findNamedObject(const char* name) const;
    std::uint64_t writeSingleByte(const char* objectName, std::uint8_t value);

    orvo::RefCountedGuardedPtr<Kiv> m_kiv;
    orvo::RefCountedGuardedPtr<ICalibration> m_calibration;
    CommsApi m_comms;
    TransactionOptions m_operationSignals;
    bool m_connectionReady = false;
    std::shared_ptr<CommsFactory> m_commsFactory;
    int m_unlockDeclined = 0;
    orvo::UndoHandler* m_commandHistory = nullptr;
    std::vector<orvo::SignalConnectionTemporary> m_calibrationConnections;
    orvo::SignalConnectionTemporary m_kivConnection;
    bool m_liveValuesEnabled = false;
    std::vector<UserScalar*> m_userScalars;
    std::vector<Option*> m_watchedOptions;
    /// Keyed by (address space, address, size); belongs to m_channelCacheKiv only.
    orvo::GuardedPtr<Kiv> m_channelCacheKiv;
    std::map<std::tuple<std::uint16_t, std::uint32_t, std::uint32_t>, std::vector<Parameter*>> m_channelCache;
    std::vector<std::uint8_t> m_serialBytes;
    std::vector<std::uint8_t> m_scratch;
    std::string m_coProVersion;
    int m_changeDepth = 0;
    TransactionOptions m_readRangeCallbacks;
};

} // namespace orvocom
