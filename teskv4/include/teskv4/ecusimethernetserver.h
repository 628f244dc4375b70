#pragma once
// The Ethernet link of the ECU simulator: a UDP server that announces the simulated ECU, carries
// the native protocol's bytes in datagrams and serves the ECU's files. It runs on the simulator
// thread, which polls it while it waits for request bytes; it is set up while that thread is
// stopped, and only refreshSerial and stopService may come from another thread.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"

namespace orvocom {
class ICalibration;
class Kiv;
} // namespace orvocom

class EcuSimEthernetLink;
class EcuSimulation;

class EcuSimEthernetServer
{
public:
    /// What the server needs of its simulator; called on the simulator thread.
    class Host
    {
    public:
        virtual ~Host() = default;
        /// The file of a file-service kind (0 raw setup, 1 raw log, 2 co-processor firmware,
        /// 4 co-processor bootloader, 5 engine history log, 10 to 14 the logger files); empty
        /// for none. Kinds 3 and 9 come from the definition.
        virtual orvo::String filePath(int kind) const = 0;
        /// The engine-history write guard of the simulated ECU.
        virtual bool engineHistoryWriteAllowed() = 0;
        /// False once the simulator thread is asked to stop.
        virtual bool keepRunning() const = 0;
        /// A line for the main window's message output.
        virtual void showMessage(const orvo::String& text) = 0;
    };

    using Datagram = std::vector<std::uint8_t>;

    static constexpr std::size_t kHeaderSize = orvocom::OrvEthernetDatagram::kHeaderSize;
    static constexpr std::size_t kReceiveSize = orvocom::OrvEthernetDatagram::kMaxSize;
    static constexpr std::size_t kAnnouncementSize = orvocom::OrvEthernetBroadcast::kMinLength;
    static constexpr std::uint16_t kAnnouncementPort = orvocom::OrvEthernetBroadcast::kPort;
    static constexpr unsigned kAnnouncementPeriodMs = 2000;
    static constexpr std::uint16_t kDefaultLinkWord = 37373;
    static constexpr std::uint32_t kBlockSize = 512;
    /// Largest co-processor firmware image accepted.
    static constexpr std::uint64_t kLargestUpload = 64u * 1024u * 1024u;
    static constexpr char kCoProcessorImageName[] = "SimCoProISP.bin";

    /// The Ethernet link of a simulator: a server configured from the simulator's definition and
    /// memory, serving its files, guard and messages, and forwarding its upload signal to the GUI
    /// thread.
    static std::unique_ptr<EcuSimEthernetLink> makeLink(EcuSimulation& simulation, const orvo::String& listenAddress);

    explicit EcuSimEthernetServer(Host& host);
    ~EcuSimEthernetServer();
    EcuSimEthernetServer(const EcuSimEthernetServer&) = delete;
    EcuSimEthernetServer& operator=(const EcuSimEthernetServer&) = delete;

    /// Dotted decimal; anything else falls back to the first adapter that is up, then to
    /// 127.0.0.1.
    void setListenAddress(const orvo::String& address);
    const orvo::String& listenAddress() const;

    /// Takes what the announcement and the file service need of the definition; the memory
    /// must outlive the server. Drops every cached file, write record and queued request byte.
    void configure(const orvocom::Kiv* definition, orvocom::ICalibration& memory);
    /// Rewrites the serial number and the address of the announcement. Any thread.
    void refreshSerial();
    /// Opens the socket and arms the announcement timer; throws orvo::Exception when the socket
    /// cannot be opened.
    void start();
    /// No handler runs after this. Any thread.
    void stopService();

    /// Waits, polling the socket, until count request bytes arrived, the wait passed or the host
    /// stops running; the bytes delivered. Throws when the socket fails.
    unsigned tunnelRead(std::uint8_t* buffer, unsigned count,
                        std::chrono::milliseconds wait = std::chrono::milliseconds::max());
    /// Collects answer bytes; they leave as one datagram once no request bytes are queued.
    void tunnelWrite(const std::uint8_t* bytes, unsigned count);
    void tunnelPurge();

    /// The handling of one received datagram without a socket: the datagrams to send back to
    /// its sender, in order. A control packet with a new link word only marks the socket for
    /// reopening.
    std::vector<Datagram> handlePacket(const std::uint8_t* data, std::size_t size);

    /// 0 without a socket.
    std::uint16_t localPort() const;
    /// The parsed listen address, first octet most significant.
    std::uint32_t addressNumber() const;
    std::uint16_t linkWord() const;
    std::array<std::uint8_t, kAnnouncementSize> announcement() const;

    /// Where and how often the announcement of the servers created from now on goes
    /// (255.255.255.255 every 2 s); tests point it at a loopback listener.
    static void setAnnouncementDefaults(const std::string& address, std::uint16_t port, unsigned periodMs);

    /// A co-processor firmware image was written completely to the per-user program folder.
    orvo::Signal<> coProcessorFirmwareUploaded;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
