#pragma once
// The ECU simulator: a worker thread that plays one ECU of the native protocol, built from an
// installed definition. The application's own engine reaches it in-process (it is the engine's
// port), another program reaches it over an external port, and the Ethernet instance serves the
// Ethernet link. One request is served at a time; the transfers run as states of the thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"
#include "orvocom/comms/orvocom_comms_portadapter.h"
#include "orvocom/orvocom_protocolinfo.h"
#include "teskv4/ecusimcal.h"

namespace orvocom {
class EcuIdentity;
class EcuObject;
class FunctionTable;
class Kiv;
} // namespace orvocom

namespace orvocom::comms {
struct Command;
}

class EcuSimulation;
class EcuSimSensorReplay;
struct CreateRawLogRequest;

namespace orvo {
class RunnableThread;
}

/// The simulator's side of the Ethernet server: the native protocol tunnelled in its packets.
class EcuSimEthernetLink
{
public:
    virtual ~EcuSimEthernetLink() = default;
    virtual void start() = 0;
    /// No further handler runs once this returns.
    virtual void stopService() = 0;
    /// Exactly count bytes, or false.
    virtual bool tunnelRead(std::uint8_t* buffer, unsigned count) = 0;
    virtual bool tunnelWrite(const std::uint8_t* bytes, unsigned count) = 0;
    virtual void tunnelPurge() = 0;
    /// The announcement carries the serial number.
    virtual void refreshSerial() = 0;
};

class EcuSimulation : public orvo::Thread, public orvocom::comms::PortAdapter
{
public:
    enum Kind : int
    {
        SerialKind = 0,
        EthernetKind = 1,
    };
    enum State : int
    {
        Idle = 0,
        CalibrationUpload = 1,
        FirmwareUpload = 2,
        CalibrationDownload = 3,
        LogDownload = 4,
        BootloaderDownload = 5,
        FirmwareDownload = 6,
    };
    enum PathKind : int
    {
        RawSetupPath = 0,
        RawLogPath,
        EngineHistoryLogPath,
        FirmwarePath,
        BootloaderPath,
        CoProcessorFirmwarePath,
        CoProcessorBootloaderPath,
        LoggerSetupPath,
        LoggerRawDataPath,
        LoggerInfoPath,
        LogRunsPath,
        BaseLoggerSetupPath,
        PathCount,
    };

    /// The value "ISP Enable Code" must hold before the simulated ECU takes a firmware image;
    /// the engine's firmware upload writes the same.
    static constexpr std::uint8_t kIspEnableCode = 0x5A;
    /// The value "EHL Edit Enable" must hold before the engine history log may be written.
    static constexpr std::uint16_t kEngineHistoryEditCode = 0x4548;
    static constexpr std::uint32_t kIdentityAddress = 0x1F00;
    static constexpr std::uint32_t kIdentityAreaSize = 31;
    static constexpr std::size_t kIdentitySize = 21;
    static constexpr std::size_t kMaxFirmwareBytes = 64u * 1024u * 1024u;
    static constexpr int kDefaultBaudRate = 38400;
    static constexpr std::uint8_t kComokStart = 31;
    static constexpr std::size_t kDefaultLogSize = 32768;
    /// A transfer whose host sends no handshake or block for this long is abandoned.
    static constexpr std::chrono::seconds kTransferIdle{3};

    using Identity = std::array<std::uint8_t, kIdentitySize>;
    using EthernetLinkFactory =
        std::function<std::unique_ptr<EcuSimEthernetLink>(EcuSimulation& simulation, const orvo::String& listenAddress)>;
    using DefinitionLookup = std::function<orvo::RefCountedGuardedPtr<orvocom::Kiv>(const orvocom::EcuIdentity&)>;

    /// Kind 0 or 1, created on first use; null for any other kind.
    static EcuSimulation* instance(int kind);
    static void shutdownAll();

    explicit EcuSimulation(int kind);
    ~EcuSimulation() override;

    int kind() const { return m_kind; }
    int state() const { return m_state.load(); }

    void start() override;
    void requestStop() override;

    void loadDefinition(const orvo::String& linkTypeName, orvocom::Kiv* kiv);
    orvocom::Kiv* definition() const { return m_kiv.get(); }
    void setIdentity(const Identity& identity);
    const Identity& identity() const { return m_identity; }
    void setSerialNumber(std::uint32_t low, std::uint32_t high);
    /// Stops the thread, takes the port and starts again when it was running.
    void setExternalPort(std::unique_ptr<orvocom::comms::Port> port);
    bool hasExternalPort() const { return m_external != nullptr; }

    bool isSecured();
    void setSecured(bool secured);
    void setReadOnly(bool on) { m_readOnly = on; }
    void setSlowComms(bool on) { m_slowComms = on; }
    void repeatNextByte() { m_repeatNext = true; }
    void dropNextByte() { m_dropNext = true; }

    /// False when nothing was copied (file unreadable, another definition, no definition).
    bool loadCalibration(const orvo::String& path);
    bool saveCalibration(const orvo::String& path);

    void setPath(PathKind kind, const orvo::String& path);
    orvo::String path(PathKind kind) const;
    void setRawSetupPath(const orvo::String& p) { setPath(RawSetupPath, p); }
    orvo::String rawSetupPath() const { return path(RawSetupPath); }
    void setRawLogPath(const orvo::String& p) { setPath(RawLogPath, p); }
    orvo::String rawLogPath() const { return path(RawLogPath); }
    void setEngineHistoryLogPath(const orvo::String& p) { setPath(EngineHistoryLogPath, p); }
    orvo::String engineHistoryLogPath() const { return path(EngineHistoryLogPath); }
    void setFirmwarePath(const orvo::String& p) { setPath(FirmwarePath, p); }
    orvo::String firmwarePath() const { return path(FirmwarePath); }
    void setBootloaderPath(const orvo::String& p) { setPath(BootloaderPath, p); }
    orvo::String bootloaderPath() const { return path(BootloaderPath); }
    void setCoProcessorFirmwarePath(const orvo::String& p) { setPath(CoProcessorFirmwarePath, p); }
    orvo::String coProcessorFirmwarePath() const { return path(CoProcessorFirmwarePath); }
    void setCoProcessorBootloaderPath(const orvo::String& p) { setPath(CoProcessorBootloaderPath, p); }
    orvo::String coProcessorBootloaderPath() const { return path(CoProcessorBootloaderPath); }
    void setLoggerSetupPath(const orvo::String& p) { setPath(LoggerSetupPath, p); }
    orvo::String loggerSetupPath() const { return path(LoggerSetupPath); }
    void setLoggerRawDataPath(const orvo::String& p) { setPath(LoggerRawDataPath, p); }
    orvo::String loggerRawDataPath() const { return path(LoggerRawDataPath); }
    void setLoggerInfoPath(const orvo::String& p) { setPath(LoggerInfoPath, p); }
    orvo::String loggerInfoPath() const { return path(LoggerInfoPath); }
    void setLogRunsPath(const orvo::String& p) { setPath(LogRunsPath, p); }
    orvo::String logRunsPath() const { return path(LogRunsPath); }
    void setBaseLoggerSetupPath(const orvo::String& p) { setPath(BaseLoggerSetupPath, p); }
    orvo::String baseLoggerSetupPath() const { return path(BaseLoggerSetupPath); }

    void setEthernetListenAddress(const orvo::String& address) { m_listenAddress = address; }
    /// Makes the Ethernet server of kind 1 at each start.
    void setEthernetLinkFactory(EthernetLinkFactory factory) { m_linkFactory = std::move(factory); }
    /// Loads a recorded log whose channels are replayed into memory; the replay stays stopped.
    bool loadSensorLog(const orvo::String& path);
    /// False without a loaded log.
    bool startSensorReplay();
    void stopSensorReplay();
    /// One replay step; the in-process link runs it at the start of every engine read.
    void replayTick();
    /// Builds a simulated raw internal log from a copy of the definition and memory, on the
    /// application's runnable thread (or the simulator's own without an application); the
    /// request's completion receives the result on the GUI thread.
    void createLog(CreateRawLogRequest request);
    /// The installed definition for a programmed firmware; the definition store's loader when unset.
    void setDefinitionLookup(DefinitionLookup lookup) { m_lookup = std::move(lookup); }

    void handleTeskBaudEx();
    void resetTeskBaudEx();

    EcuSimCal& memory() { return m_memory; }
    /// The image of the last completed firmware upload.
    std::vector<std::uint8_t> uploadedFirmware() const;
    /// Whether the engine-history write is allowed ("EHL Edit Enable" holds the edit code).
    bool engineHistoryWriteAllowed();

    /// One pass of the thread's loop (the inactivity check and the current state's step), for
    /// callers that drive the simulator without its thread; it waits at most the read wait.
    void serveOnce();
    /// Silence on the external port after which it returns to the default baud rate (10 s unless set).
    void setInactivityLimit(std::chrono::milliseconds limit) { m_inactivityLimit = limit; }
    /// How long a simulator-side read waits for a missing byte (100 ms unless set).
    void setReadWait(std::chrono::milliseconds wait) { m_readWait = wait; }
    /// Takes the answers queued for the engine side.
    std::vector<std::uint8_t> takeAnswers();
    /// Request bytes the simulator has not taken yet (in-process link).
    std::size_t queuedRequestBytes();

    // Port operations of the in-process link.
    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    bool isAvailable() override { return true; }
    void setTimeout(unsigned ms) override { m_timeout = ms; }
    unsigned timeout() override { return m_timeout; }
    bool usesSmallBlocks() override { return false; }
    bool isPacketLink() override { return false; }
    bool isHidLink() override { return false; }
    unsigned reportLength() override { return 0; }
    unsigned baudRate() override { return unsigned(m_defaultBaud.load()); }
    void setBaudRate(unsigned baud) override;
    orvo::String getNamePrefix() override { return m_linkType; }
    int portType() override { return orvocom::comms::PortTypeSimulator; }
    unsigned packetSize() override { return 0; }
    void setProtocolTag(std::uint16_t tag) override { m_trace.protocolTag = tag; }
    /// The second integer setting of the port (150 until set).
    unsigned secondSetting() const { return m_secondSetting; }
    void setSecondSetting(unsigned value) { m_secondSetting = value; }
    std::uint32_t status() const { return 0; }

    void onWritten() override {}
    void onBeforeRead() override;
    bool takeWritten(std::vector<std::uint8_t>& out, unsigned count) override;
    bool supplyReadData(const std::vector<std::uint8_t>& bytes) override;
    void clearWritten() override;

    orvo::Signal<bool> securedChanged;
    orvo::Signal<> firmwareUploaded;
    orvo::Signal<> coProcessorFirmwareUploaded;
    orvo::Signal<> stoppedByError;
    /// A line for the main window's status messages, on the GUI thread.
    orvo::Signal<orvo::String> statusMessage;

protected:
    void run() override;

private:
    struct RegionSpan
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        /// Just past the checksum.
        std::uint64_t end = 0;
    };
    struct Block
    {
        std::uint32_t size = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Receiver : orvo::GuardedObject
    {
        explicit Receiver(EcuSimulation& owner) : owner(owner) {}
        void firmware() { owner.reloadFirmware(false); }
        void coProcessor() { owner.reloadFirmware(true); }
        EcuSimulation& owner;
    };

    bool serving() const { return isRunning() || m_stepping; }
    void step();
    void inactivityCheck();
    void updateRunTime();

    // Reading and answering.
    bool simRead(std::vector<std::uint8_t>& out, unsigned count);
    bool simWrite(const std::vector<std::uint8_t>& bytes);
    void simPurge();
    void sendError();
    void sendGood(const std::vector<std::uint8_t>& bytes);
    void sendByte(std::uint8_t byte);

    // Serving a request (state 0).
    void serveRequest();
    bool serveMemoryRead(const orvocom::comms::Command& command, bool extended);
    bool serveMemoryWrite(const orvocom::comms::Command& command, bool extended);
    bool serveBlock(const orvocom::comms::Command& command);
    bool serveDataStream();
    bool serveCommand();
    bool inCalibrationRegion(std::uint32_t address, std::uint32_t size) const;
    bool isIdentityArea(std::uint32_t address) const;
    bool passwordEntry(std::uint32_t address, std::uint8_t value);
    void afterWrite(std::uint32_t address, std::uint32_t size);

    // Transfers.
    void serveUpload();
    void serveDownload();
    void beginDownload();
    std::vector<std::uint8_t> logImage();
    std::vector<std::uint8_t> defaultLog();
    std::uint32_t blockSize() const;
    std::uint8_t blockChecksum(const std::uint8_t* bytes, std::size_t count) const;
    void finishTransfer();
    /// True when the host went quiet and the transfer was given up.
    bool transferAbandoned();

    void reloadFirmware(bool coProcessor);
    void comokCountDown();
    std::uint8_t comok();
    void setComok(std::uint8_t value);
    void writeSerialNumber();

    const int m_kind;
    std::atomic<int> m_state{Idle};
    std::atomic<int> m_defaultBaud{kDefaultBaudRate};
    EcuSimCal m_memory;
    std::uint16_t m_streamCount = 0;
    std::uint8_t m_passwordProgress = 0;
    bool m_secured = false;
    orvo::RefCountedGuardedPtr<orvocom::Kiv> m_kiv;

    // The definition's objects the simulated ECU reacts to; null when the definition has none.
    const orvocom::EcuObject* m_secstat = nullptr;
    const orvocom::EcuObject* m_comok = nullptr;
    const orvocom::EcuObject* m_runTime = nullptr;
    const orvocom::EcuObject* m_ftrAck = nullptr;
    const orvocom::EcuObject* m_ispEnable = nullptr;
    const orvocom::EcuObject* m_teskBaudEx = nullptr;
    const orvocom::EcuObject* m_ehlEditEnable = nullptr;
    const orvocom::EcuObject* m_register1 = nullptr;
    const orvocom::EcuObject* m_register2 = nullptr;
    const orvocom::EcuObject* m_lastFixedText = nullptr;
    const orvocom::EcuObject* m_logBuffer = nullptr;
    double m_runTimeFactor = 1.0;
    double m_runTimeOffset = 0.0;
    std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();

    std::vector<RegionSpan> m_regions;
    std::vector<Block> m_blocks;
    std::array<std::uint32_t, 6> m_passwordAddresses{};
    std::array<bool, 6> m_passwordPresent{};
    Identity m_identity{};
    std::uint32_t m_serialLow = 0;
    std::uint32_t m_serialHigh = 0;
    orvocom::ProtocolInfo m_protocol;
    orvo::String m_linkType = "COM";

    mutable std::recursive_mutex m_settingsMutex;
    std::vector<std::uint8_t> m_request;
    std::vector<std::uint8_t> m_answer;
    std::vector<std::uint8_t> m_firmware;
    std::vector<std::uint8_t> m_lastFirmware;

    // Progress of the transfer state.
    int m_phase = 0;
    std::vector<std::uint8_t> m_image;
    std::uint32_t m_blockCount = 0;
    std::uint32_t m_nextBlock = 0;
    std::int64_t m_lastBlock = -1;
    std::uint32_t m_offset = 0;
    std::chrono::steady_clock::time_point m_transferSeen;

    std::unique_ptr<orvocom::comms::Port> m_external;
    int m_currentBaud = 0;
    std::chrono::steady_clock::time_point m_lastGood = std::chrono::steady_clock::now();
    std::chrono::milliseconds m_inactivityLimit{10000};
    std::chrono::steady_clock::time_point m_lastPause = std::chrono::steady_clock::now();
    std::map<std::int64_t, int> m_baudMap;
    bool m_baudEnumerated = false;

    std::array<orvo::String, PathCount> m_paths;
    orvo::String m_listenAddress;
    std::unique_ptr<EcuSimEthernetLink> m_link;
    EthernetLinkFactory m_linkFactory;
    std::unique_ptr<EcuSimSensorReplay> m_replay;
    std::unique_ptr<orvo::RunnableThread> m_logThread;
    DefinitionLookup m_lookup;

    std::atomic<bool> m_readOnly{false};
    std::atomic<bool> m_slowComms{false};
    std::atomic<bool> m_repeatNext{false};
    std::atomic<bool> m_dropNext{false};
    std::atomic<bool> m_endThread{false};
    bool m_stepping = false;
    std::chrono::milliseconds m_readWait{100};
    unsigned m_timeout = 0;
    unsigned m_secondSetting = 150;
    std::unique_ptr<Receiver> m_receiver;
};
