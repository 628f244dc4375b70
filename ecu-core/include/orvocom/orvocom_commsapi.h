#pragma once
// The comms facade of one ECU object: creates the engine of a connection through the selected
// port's factory, owns it, forwards every engine operation, keeps the table of live-data
// listeners and hands finished engine work to the GUI side. GUI thread only, except the
// process-wide switches (atomic words the engine threads read).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_commsstatus.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace orvocom {

namespace comms {
struct BlobDescriptor;
struct RateSwitch;
class XferStream;
} // namespace comms

class Comms;
class CommsFactory;
class ICalibration;
class IEcuMediator;
class Kiv;
class TransactionOptions;

/// Something that feeds or watches the engine (a simulator, a log playback).
class CommsHandler
{
public:
    virtual ~CommsHandler();
    /// Null when the handler is unregistered.
    virtual void setListenerTable(DataListenerTable* table) = 0;
    virtual void onListenersChanged() = 0;
    virtual void processPending() = 0;
    virtual bool hasPendingWork() const = 0;
};

class CommsApi : public orvo::GuardedObject
{
public:
    CommsApi();
    ~CommsApi() override;
    CommsApi(const CommsApi&) = delete;
    CommsApi& operator=(const CommsApi&) = delete;

    // --- engine lifetime ---
    /// Replaces any engine; throws orvo::Exception "Could not create comms protocol layer" when
    /// the factory makes none.
    void createProtocol(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory);
    void destroyProtocol();
    /// A non-zero result leaves no engine.
    EcuError connect(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory);
    /// Null without an engine.
    IEcuMediator* getMediator() const;
    Comms* engine() const { return m_engine.get(); }

    // --- status (0 without an engine) ---
    std::uint32_t getStatus() const;
    bool isConnected() const;
    /// Connected with a definition over a reliable link.
    bool isOnline() const;
    bool isSecured() const;
    EcuIdentity getIdentity() const;
    bool hasCommsHandlerWork() const;

    // --- forwarders that need an engine (orvo::InternalException "Comms protocol layer not created") ---
    std::uint64_t identify();
    std::uint64_t requestSecurity();
    std::uint64_t setPassword(const std::string& password);
    std::uint64_t clearPassword();
    std::uint64_t destroySecureCalibration();
    std::uint64_t writeCalibration(ICalibration* calibration, bool flag);
    std::uint64_t clearCalibration(ICalibration* calibration);
    std::uint64_t readCalibration(ICalibration* calibration);
    std::uint64_t downloadUnsecureData(ICalibration* calibration);
    std::uint64_t programControl();
    /// The block transfers of the engine (see Comms).
    std::uint64_t transferBlock(const orvo::String& path, const EcuIdentity& identity);
    std::uint64_t transferBlockKind1(const orvo::String& path, bool eraseAfter);
    std::uint64_t transferBlockKind2(const orvo::String& path);
    std::uint64_t transferBlockKind3(const orvo::String& path);
    std::uint64_t transferBlockKind4(const orvo::String& path);
    std::uint64_t transferBlockKind5(const orvo::String& path);
    std::uint64_t transferBlockKind6(const orvo::String& path);
    std::uint64_t transferBlockKind7();
    std::uint64_t transferBlockKind8(const orvo::String& path);
    std::uint64_t transferBlockKind9(const orvo::String& path);
    std::uint64_t transferBlockKind10(int fileKind, const orvo::String& path);
    std::uint64_t transferBlockKind11(int fileKind, const orvo::String& path);
    std::uint64_t transferBlockKind12(int fileKind);
    std::uint64_t transferBlockCustom(std::unique_ptr<comms::XferStream> stream, std::uint16_t typeCode, int option,
                                      int fileKind);
    std::uint64_t switchTransferRate(const comms::RateSwitch& rate);
    std::uint64_t writeBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data);
    std::uint64_t readBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data);
    /// Creates the engine (without connecting it) and starts its recovery transfer.
    std::uint64_t connectForRecovery(const orvo::String& path, IEcuMediator* mediator,
                                     const std::shared_ptr<CommsFactory>& factory, const EcuIdentity& identity);
    std::uint64_t readWrite(const comms::Command& command, int attempts, int largestChunk);
    std::uint64_t readWriteSecond(const comms::Command& command, int attempts);
    bool attachRequest(std::uint64_t id, const TransactionOptions& callbacks);
    void changeBaudRate(int rate);

    // --- forwarders that do nothing without an engine ---
    void write(const EcuDataRef& range, const std::uint8_t* bytes);
    void flushWrites();
    bool isWritePending(const EcuDataRef& range) const;
    bool isWriteCacheEmpty() const;
    void cancelRequest(std::uint64_t id);
    void disconnect();
    void onEcuDefinitionLoaded(Kiv* kiv);
    int lastBaudRate() const;
    int connectBaudRate() const;
    double packetRate() const;
    bool isPassive() const;
    void resetThrottling();
    void setListenerReadOptimisation(int option);
    void setWriteCoalescing(bool on);
    void setReadBatching(bool on);

    // --- live data ---
    /// DuplicateDataListenerException for a listener already registered at its start.
    void addDataListener(const DataListener& listener);
    void removeDataListener(const DataListener& listener);
    void clearDataListeners();
    /// A listener of every block the engine reads.
    void addCatchAllListener(const DataListener& listener);
    bool isListened(const EcuDataRef& range) const;
    void onDataListenersChanged();
    /// Stored as a whole number; passed on only when that changes.
    void setListenerRate(double rate);
    unsigned listenerRate() const { return m_listenerRate; }
    DataListenerTable& dataListeners() { return m_dataListeners; }
    void registerCommsHandler(CommsHandler* handler);
    void unregisterCommsHandler(CommsHandler* handler);

    // --- completion hand-over ---
    void processCompletions();
    /// Process-wide: when completions are pending, every facade processes them.
    static void dispatchCompletions();

    // --- process-wide switches ---
    static bool isDirectDispatch();
    static void setDirectDispatch(bool on);
    static void raiseCompletionsPending();
    static void setHotplug(bool on);
    static void setHighBaud(bool on);
    static void setHighBaudOnCom(bool on);
    static void setCommsThrottling(bool on);
    static bool hotplug();
    static bool highBaud();
    static bool highBaudOnCom();
    static bool commsThrottling();
    static void setHotplugEnabled(bool on) { setHotplug(on); }
    static bool isHotplugEnabled() { return hotplug(); }
    static void setHighBaudEnabled(bool on) { setHighBaud(on); }
    static void setHighBaudOnComPorts(bool on) { setHighBaudOnCom(on); }
    static void setThrottlingEnabled(bool on) { setCommsThrottling(on); }
    static bool isThrottlingEnabled() { return commsThrottling(); }

    /// 9600, 14400, 19200, 28800, 38400, 57600 and 115200.
    static void resetAllowedBaudRates();
    static void setAllowedBaudRates(const std::vector<int>& rates);
    /// True when the list is empty or holds the rate.
    static bool isBaudRateAllowed(int rate);

private:
    Comms& checkProtocol() const;

    std::unique_ptr<Comms> m_engine;
    DataListenerTable m_dataListeners;
    std::vector<CommsHandler*> m_commsHandlers;
    orvo::GuardedPtr<IEcuMediator> m_mediator;
    unsigned m_listenerRate = 10;

    static std::atomic<std::uint32_t> s_hotplug;
    static std::atomic<std::uint32_t> s_highBaud;
    static std::atomic<std::uint32_t> s_highBaudOnCom;
    static std::atomic<std::uint32_t> s_commsThrottling;
};

} // namespace orvocom
