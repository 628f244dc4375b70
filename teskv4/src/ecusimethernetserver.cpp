#include "teskv4/ecusimethernetserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvocom_icalibration.h"
#include "orvo/platform/netif.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_kiv.h"
#include "teskv4/ecusimulation.h"

namespace {

namespace asio = boost::asio;
using asio::ip::udp;
using Datagram = EcuSimEthernetServer::Datagram;
using Datagrams = orvocom::OrvEthernetDatagram;
using Port = orvocom::OrvEthernetPort;

constexpr std::size_t kHeader = Datagrams::kHeaderSize;
constexpr std::size_t kReceive = Datagrams::kMaxSize;
constexpr int kFileKinds = 15;
constexpr std::uint32_t kSequenceWindow = 0xFFFFFF;
constexpr std::uint32_t kWindowBlocks = 32;
constexpr std::uint32_t kLoopback = 0x7F000001;
// How long one poll may wait for a completion before the running flag is looked at again.
constexpr auto kPollWait = std::chrono::milliseconds(20);

constexpr std::uint8_t kFlagValid = 0x80;
constexpr std::uint8_t kFlagSequenced = 0x01;
constexpr std::uint8_t kFlagNotControl = 0x02;
constexpr std::uint8_t kFlagNotFile = 0x04;

enum Kind : int
{
    KindCoProcessorFirmware = 2,
    KindDefinition = 3,
    KindEngineHistory = 5,
    KindIdentity = 9,
    KindRawLog = 1,
};

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint64_t le64(const std::uint8_t* p)
{
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}

void putLe(std::uint8_t* p, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

void setLength(Datagram& d, std::size_t length)
{
    putLe(d.data() + 1, length, 2);
}

void seal(Datagram& d)
{
    d[7] = Datagrams::checksum(d.data());
}

// The received packet sent back: bit 7 cleared and no length for a refusal.
Datagram echoOf(const std::uint8_t* data, std::size_t size, bool refuse)
{
    Datagram d(data, data + size);
    if (refuse)
    {
        d[0] &= std::uint8_t(~kFlagValid);
        setLength(d, 0);
    }
    seal(d);
    return d;
}

// The request's header with a payload of its own.
Datagram answerOf(const std::uint8_t* request, std::size_t payloadLength)
{
    Datagram d(kHeader + payloadLength, 0);
    std::copy_n(request, kHeader, d.begin());
    setLength(d, payloadLength);
    return d;
}

// Exactly `width` bytes of the text, padded with spaces.
void putText(std::uint8_t* p, const orvo::String& text, std::size_t width)
{
    const std::string bytes = orvo::ToUtf8(text);
    for (std::size_t i = 0; i < width; ++i)
        p[i] = i < bytes.size() ? std::uint8_t(bytes[i]) : std::uint8_t(' ');
}

// Four decimal numbers of at most 255 separated by dots, nothing else.
std::optional<std::uint32_t> parseDotted(const std::string& text)
{
    std::uint32_t number = 0;
    std::size_t at = 0;
    for (int octet = 0; octet < 4; ++octet)
    {
        if (octet != 0)
        {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        std::uint32_t value = 0;
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        {
            value = value * 10 + std::uint32_t(text[at] - '0');
            if (value > 255)
                return std::nullopt;
            ++at;
        }
        if (at == first)
            return std::nullopt;
        number = (number << 8) | value;
    }
    if (at != text.size())
        return std::nullopt;
    return number;
}

orvo::String dottedText(std::uint32_t n)
{
    return orvo::String("%0.%1.%2.%3").arg(n >> 24).arg((n >> 16) & 0xFF).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}

// A file of the file service: bytes held in memory or an open file.
struct FileSource
{
    bool looked = false;
    bool inMemory = false;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<orvo::TFileStream> file;

    bool present() const
    {
        return inMemory || file != nullptr;
    }
    std::uint64_t size() const
    {
        if (inMemory)
            return bytes.size();
        return file ? file->size() : 0;
    }
    bool read(std::uint64_t offset, std::uint32_t length, std::uint8_t* out)
    {
        if (inMemory)
        {
            if (offset > bytes.size() || bytes.size() - offset < length)
                return false;
            std::copy_n(bytes.begin() + std::ptrdiff_t(offset), length, out);
            return true;
        }
        if (!file)
            return false;
        try
        {
            if (!file->seek(std::int64_t(offset), 0))
                return false;
            file->read(out, length);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }
    void reset()
    {
        *this = FileSource();
    }
};

struct WriteRecord
{
    bool active = false;
    std::uint64_t size = 0;
    std::uint32_t base = 0;
    std::uint32_t bitmap = 0;
    std::unique_ptr<orvo::TFileStream> out;
    orvo::String partPath;

    std::uint64_t blockCount() const
    {
        constexpr std::uint64_t b = EcuSimEthernetServer::kBlockSize;
        return size / b + (size % b != 0 ? 1 : 0); // no overflow near 2^64
    }
    bool complete() const
    {
        for (std::uint64_t b = base; b < blockCount(); ++b)
            if (b - base >= kWindowBlocks || (bitmap & (1u << (b - base))) == 0)
                return false;
        return true;
    }
    // The partial image goes; nothing half-written is left under the image's name.
    void discard()
    {
        out.reset();
        if (!partPath.empty())
            orvo::RemoveFile(partPath);
        *this = WriteRecord();
    }
};

struct AnnouncementDefaults
{
    std::mutex mutex;
    udp::endpoint target{asio::ip::address_v4::broadcast(), EcuSimEthernetServer::kAnnouncementPort};
    unsigned periodMs = EcuSimEthernetServer::kAnnouncementPeriodMs;
};

AnnouncementDefaults& announcementDefaults()
{
    static AnnouncementDefaults defaults;
    return defaults;
}

} // namespace

struct EcuSimEthernetServer::Impl
{
    using Sink = std::function<void(Datagram&&)>;

    Impl(EcuSimEthernetServer& o, Host& h) : owner(o), host(h)
    {
        AnnouncementDefaults& defaults = announcementDefaults();
        std::lock_guard lock(defaults.mutex);
        announcementTarget = defaults.target;
        announcementPeriodMs = defaults.periodMs;
    }

    EcuSimEthernetServer& owner;
    Host& host;

    asio::io_context io{1};
    std::unique_ptr<udp::socket> socket;
    unsigned generation = 0;
    asio::steady_timer timer{io};
    std::array<std::uint8_t, kReceive> receiveBuffer{};
    udp::endpoint from;
    udp::endpoint lastSender;
    bool receiveOutstanding = false;
    std::atomic<bool> stopped{false};
    std::atomic<std::uint16_t> localPort{0};

    std::vector<std::uint8_t> queue;
    std::size_t queueRead = 0;
    std::vector<std::uint8_t> pendingAnswer;

    std::uint32_t lastSequence = 0;
    std::uint16_t linkWord = kDefaultLinkWord;
    bool reopenRequested = false;
    bool uploadCompleted = false;

    mutable std::mutex announcementMutex; // refreshSerial comes from the GUI thread
    std::array<std::uint8_t, kAnnouncementSize> announcement{};
    std::atomic<std::uint32_t> addressNumber{kLoopback};
    orvo::String listenAddress;
    udp::endpoint announcementTarget;
    unsigned announcementPeriodMs = kAnnouncementPeriodMs;

    orvocom::ICalibration* memory = nullptr;
    orvocom::EcuDataRef serialRange;
    orvo::String definitionPath;
    std::string identityJson;

    std::array<FileSource, kFileKinds> files;
    std::array<WriteRecord, kFileKinds> writes;

    std::uint32_t parseListenAddress()
    {
        std::uint32_t number = kLoopback;
        if (auto dotted = parseDotted(orvo::ToUtf8(listenAddress)))
            number = *dotted;
        else
        {
            for (const auto& a : orvo::platform::ipv4InterfaceAddresses())
                if (a.up && !a.loopback && a.address != 0)
                {
                    number = ntohl(a.address);
                    break;
                }
        }
        addressNumber = number;
        return number;
    }

    void writeSerialAndAddress()
    {
        std::array<std::uint8_t, 4> serial{};
        if (memory != nullptr && serialRange.hasAddress() && serialRange.size != 0)
        {
            std::vector<std::uint8_t> bytes;
            memory->readByteVector(serialRange, bytes);
            for (std::size_t i = 0; i < serial.size() && i < bytes.size(); ++i)
                serial[i] = bytes[i];
        }
        const std::uint32_t address = parseListenAddress();
        std::lock_guard lock(announcementMutex);
        for (std::size_t i = 0; i < 4; ++i)
            announcement[21 + i] = serial[3 - i];
        putLe(announcement.data() + 25, address, 4);
    }

    void dropFiles()
    {
        for (auto& f : files)
            f.reset();
        for (auto& w : writes)
            w.discard();
    }

    void dropQueue()
    {
        queue.clear();
        queueRead = 0;
    }

    // --- the socket ---

    void openSocket()
    {
        if (socket)
        {
            closeSocket();
            // The old port is let go before a new one is taken.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::uint32_t number = addressNumber.load();
        try
        {
            auto s = std::make_unique<udp::socket>(io);
            s->open(udp::v4());
            // No address reuse: on a bind to port 0 it lets the kernel hand out a port that
            // another reusing socket holds, and the two then take each other's datagrams.
            s->set_option(asio::socket_base::broadcast(true));
            s->bind(udp::endpoint(number == 0 ? asio::ip::address_v4::any() : asio::ip::address_v4(number), 0));
            localPort = s->local_endpoint().port();
            socket = std::move(s);
        }
        catch (const boost::system::system_error& e)
        {
            throw orvo::Exception(orvo::String("Ethernet ECU Simulator cannot open its socket on %0: %1")
                                      .arg(dottedText(number))
                                      .arg(orvo::FromUtf8(e.code().message())));
        }
        ++generation;
        receiveOutstanding = false;
        host.showMessage(orvo::String("Ethernet ECU Simulator listen address: %0.%1.%2.%3")
                             .arg(number >> 24)
                             .arg((number >> 16) & 0xFF)
                             .arg((number >> 8) & 0xFF)
                             .arg(number & 0xFF));
        host.showMessage(orvo::String("Ethernet ECU Simulator is using local port: %0").arg(localPort.load()));
    }

    void closeSocket()
    {
        if (!socket)
            return;
        boost::system::error_code ignored;
        socket->close(ignored);
        socket.reset();
        ++generation;
        receiveOutstanding = false;
        localPort = 0;
    }

    void send(const Datagram& d, const udp::endpoint& to)
    {
        if (!socket || to.port() == 0)
            return;
        // A datagram socket takes a datagram at once or drops it; a lost answer is the
        // client's to repeat, as on the wire.
        boost::system::error_code ignored;
        socket->send_to(asio::buffer(d), to, 0, ignored);
    }

    void startReceive()
    {
        if (!socket || receiveOutstanding)
            return;
        receiveOutstanding = true;
        const unsigned g = generation;
        socket->async_receive_from(asio::buffer(receiveBuffer), from,
                                   [this, g](const boost::system::error_code& ec, std::size_t n) {
                                       onReceive(g, ec, n);
                                   });
    }

    void onReceive(unsigned g, const boost::system::error_code& ec, std::size_t n)
    {
        if (g != generation)
            return; // a receive of a socket closed since
        receiveOutstanding = false;
        if (ec)
        {
            if (ec == asio::error::operation_aborted || ec == asio::error::connection_refused ||
                ec == asio::error::connection_reset || ec == asio::error::message_size)
                return;
            throw boost::system::system_error(ec);
        }
        const std::uint8_t* data = receiveBuffer.data();
        // Only a valid packet names the peer that answers go to.
        if (n >= kHeader && Datagrams::checksum(data) == data[7] && (data[0] & kFlagValid) != 0)
            lastSender = from;
        std::vector<Datagram> held;
        process(data, n, [&](Datagram&& d) {
            if (reopenRequested)
                held.push_back(std::move(d));
            else
                send(d, lastSender);
        });
        if (reopenRequested)
        {
            reopenRequested = false;
            openSocket();
            for (const auto& d : held)
                send(d, lastSender);
        }
        emitUpload();
    }

    void emitUpload()
    {
        if (uploadCompleted)
        {
            uploadCompleted = false;
            owner.coProcessorFirmwareUploaded.emit();
        }
    }

    void armTimer()
    {
        timer.expires_after(std::chrono::milliseconds(announcementPeriodMs));
        timer.async_wait([this](const boost::system::error_code& ec) {
            if (ec)
                return;
            announce();
            armTimer();
        });
    }

    void announce()
    {
        Datagram bytes;
        {
            std::lock_guard lock(announcementMutex);
            if (announcement[0] == 0)
                return;
            bytes.assign(announcement.begin(), announcement.end());
        }
        send(bytes, announcementTarget);
    }

    // Waits for at most one completion; a stopped service runs nothing more.
    void pollOnce(std::chrono::steady_clock::duration wait)
    {
        if (stopped)
            return;
        wait = std::min<std::chrono::steady_clock::duration>(wait, kPollWait);
        if (!socket)
        {
            std::this_thread::sleep_for(wait);
            return;
        }
        if (io.stopped())
            io.restart();
        io.run_one_for(wait);
    }

    // --- the tunnel ---

    std::size_t queued() const
    {
        return queue.size() - queueRead;
    }

    void flush()
    {
        // The client takes at most one receive buffer per datagram: a longer answer goes as
        // several datagrams of the same sequence, which the client joins.
        std::size_t at = 0;
        while (at < pendingAnswer.size())
        {
            const std::size_t n = std::min(pendingAnswer.size() - at, kReceive - kHeader);
            Datagram d;
            Datagrams::encode(0xFF, std::uint16_t(n), lastSequence, pendingAnswer.data() + at, n, d);
            send(d, lastSender);
            at += n;
        }
        pendingAnswer.clear();
    }

    // --- packets ---

    void process(const std::uint8_t* data, std::size_t size, const Sink& sink)
    {
        if (size < kHeader || Datagrams::checksum(data) != data[7] || (data[0] & kFlagValid) == 0)
            return;
        const std::uint8_t flags = data[0];
        if (flags & kFlagSequenced)
        {
            const std::uint32_t sequence = le32(data + 3);
            const std::uint32_t ahead = sequence - lastSequence;
            lastSequence = sequence;
            if (ahead == 0 || ahead > kSequenceWindow)
                return sink(echoOf(data, size, true));
        }
        if ((flags & kFlagNotControl) == 0)
        {
            if (size < 10)
                return sink(echoOf(data, size, true));
            const std::uint16_t word = std::uint16_t(data[8] | (data[9] << 8));
            if (word != linkWord)
            {
                linkWord = word;
                reopenRequested = true;
            }
            return sink(echoOf(data, size, false));
        }
        if ((flags & kFlagNotFile) == 0)
            return fileService(data, size, sink);
        if (flags == 0xFF)
        {
            if (queueRead == queue.size())
                dropQueue();
            queue.insert(queue.end(), data + kHeader, data + size);
            return;
        }
        sink(echoOf(data, size, (flags & kFlagSequenced) != 0));
    }

    FileSource* source(int kind)
    {
        if (kind < 0 || kind >= kFileKinds)
            return nullptr;
        FileSource& f = files[std::size_t(kind)];
        if (!f.looked)
        {
            f.looked = true;
            load(kind, f);
        }
        return f.present() ? &f : nullptr;
    }

    void load(int kind, FileSource& f)
    {
        if (kind == KindIdentity)
        {
            f.bytes.assign(identityJson.begin(), identityJson.end());
            f.inMemory = true;
            return;
        }
        const bool served = kind <= 5 || (kind >= 10 && kind <= 14);
        if (!served)
            return;
        const orvo::String path = kind == KindDefinition ? definitionPath : host.filePath(kind);
        if (path.empty())
            return;
        try
        {
            if (kind == KindEngineHistory)
            {
                orvo::RCPtr<orvocom::EngineHistoryLog> log(new orvocom::EngineHistoryLog);
                log->load(path, orvocom::EngineHistoryLog::DataOnly);
                f.bytes = log->data();
                f.inMemory = true;
            }
            else
                f.file = std::make_unique<orvo::TFileStream>(
                    path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeShare);
        }
        catch (const std::exception&)
        {
            // A file that cannot be opened or decoded is no file.
            f.reset();
            f.looked = true;
        }
    }

    // After a read that reached the end: the raw log may grow, so it is opened again next time.
    void readReached(int kind, std::uint64_t end, std::uint64_t size)
    {
        if (kind == KindRawLog && end >= size)
            files[KindRawLog].reset();
    }

    void fileService(const std::uint8_t* p, std::size_t size, const Sink& sink)
    {
        const auto refuse = [&] { sink(echoOf(p, size, true)); };
        if (size < 10 || p[8] > Port::CommandStreamBlocks)
            return refuse();
        const int kind = p[9];
        switch (p[8])
        {
        case Port::CommandQueryFile:
        {
            FileSource* f = source(kind);
            const std::uint64_t length = f ? f->size() : 0;
            Datagram d(kHeader + 14, 0);
            std::copy_n(p, std::min(size, d.size()), d.begin());
            setLength(d, 14);
            putLe(d.data() + 8, length, 8);
            putLe(d.data() + 16, std::min<std::uint64_t>(length, kBlockSize), 2);
            seal(d);
            return sink(std::move(d));
        }
        case Port::CommandReadBlock:
        {
            if (size < 14)
                return refuse();
            FileSource* f = source(kind);
            const std::uint64_t offset = std::uint64_t(le32(p + 10)) * kBlockSize;
            const std::uint64_t length = f ? f->size() : 0;
            if (!f || offset >= length)
                return refuse();
            const auto n = std::uint32_t(std::min<std::uint64_t>(kBlockSize, length - offset));
            Datagram d = answerOf(p, n);
            if (!f->read(offset, n, d.data() + kHeader))
                return refuse();
            seal(d);
            sink(std::move(d));
            return readReached(kind, offset + n, length);
        }
        case Port::CommandEraseFile: // the end of a read for this ECU
        {
            Datagram d(kHeader + 9, 0);
            std::copy_n(p, std::min(size, d.size()), d.begin());
            setLength(d, 9);
            d[8] = 0;
            seal(d);
            return sink(std::move(d));
        }
        case Port::CommandBeginWrite:
        {
            if (size < 18 || kind >= kFileKinds)
                return refuse();
            const std::uint64_t length = le64(p + 10);
            if (kind == KindCoProcessorFirmware && length > kLargestUpload)
                return refuse();
            WriteRecord& w = writes[std::size_t(kind)];
            w.discard();
            w.active = true;
            w.size = length;
            Datagram d = answerOf(p, 4);
            putLe(d.data() + 8, kBlockSize, 4);
            seal(d);
            sink(std::move(d));
            return sink(echoOf(p, size, false));
        }
        case Port::CommandWriteBlock:
        {
            if (size < 14 || kind >= kFileKinds)
                return refuse();
            const std::uint32_t block = le32(p + 10);
            const std::optional<std::uint8_t> status = writeBlock(kind, block, p + 14, size - 14);
            if (!status)
                return refuse();
            Datagram d = answerOf(p, 5);
            putLe(d.data() + 8, block, 4);
            d[12] = *status;
            seal(d);
            sink(std::move(d));
            return sink(echoOf(p, size, false));
        }
        case Port::CommandEndWrite:
        {
            if (size < 11 || kind >= kFileKinds || !writes[std::size_t(kind)].active)
                return refuse();
            const std::optional<std::uint8_t> status = endWrite(kind, p[10] == 1);
            if (!status)
                return refuse();
            Datagram d = answerOf(p, 1);
            d[8] = *status;
            seal(d);
            sink(std::move(d));
            return sink(echoOf(p, size, false));
        }
        case Port::CommandProgramSerial:
        {
            Datagram d = answerOf(p, 1);
            d[8] = 1;
            seal(d);
            sink(std::move(d));
            return sink(echoOf(p, size, false));
        }
        case Port::CommandStreamBlocks:
        {
            if (size < 16)
                return refuse();
            FileSource* f = source(kind);
            const std::uint32_t first = le32(p + 10);
            const std::uint32_t count = std::uint32_t(p[14] | (p[15] << 8));
            const std::uint64_t length = f ? f->size() : 0;
            if (!f || std::uint64_t(first) * kBlockSize >= length)
                return refuse();
            std::uint64_t end = 0;
            for (std::uint64_t b = first; b < std::uint64_t(first) + count; ++b)
            {
                const std::uint64_t offset = b * kBlockSize;
                if (offset >= length)
                    break;
                const auto n = std::uint32_t(std::min<std::uint64_t>(kBlockSize, length - offset));
                Datagram d = answerOf(p, n + 4);
                putLe(d.data() + 8, b, 4);
                if (!f->read(offset, n, d.data() + 12))
                {
                    if (b == first)
                        return refuse();
                    break;
                }
                seal(d);
                sink(std::move(d));
                end = offset + n;
            }
            return readReached(kind, end, length);
        }
        default: return refuse();
        }
    }

    std::optional<std::uint8_t> writeBlock(int kind, std::uint32_t block, const std::uint8_t* data, std::size_t n)
    {
        if (kind == KindEngineHistory && !host.engineHistoryWriteAllowed())
            return 2;
        WriteRecord& w = writes[std::size_t(kind)];
        if (!w.active)
            return std::nullopt;
        if (kind == KindCoProcessorFirmware && !w.out)
        {
            try
            {
                w.partPath = imagePath() + orvo::String(".part");
                w.out = std::make_unique<orvo::TFileStream>(
                    w.partPath, orvo::TFileStream::ModeWrite | orvo::TFileStream::ModeCreate);
            }
            catch (const std::exception&)
            {
                w.out.reset();
                w.partPath.clear();
                return std::nullopt;
            }
        }
        if (block < w.base || block - w.base >= kWindowBlocks)
            return 1;
        const std::uint64_t offset = std::uint64_t(block) * kBlockSize;
        if (offset >= w.size)
            return 2;
        // Every block is whole but the last, which holds exactly what is left.
        if (n != std::min<std::uint64_t>(kBlockSize, w.size - offset))
            return 2;
        if (w.out)
        {
            // Stored at its place, so that blocks arriving out of order or twice make the
            // same image.
            try
            {
                if (!w.out->seek(std::int64_t(offset), 0))
                    return std::nullopt;
                w.out->write(data, std::uint32_t(n));
            }
            catch (const std::exception&)
            {
                return std::nullopt;
            }
        }
        w.bitmap |= 1u << (block - w.base);
        if (w.bitmap == 0xFFFFFFFFu)
        {
            w.base += kWindowBlocks;
            w.bitmap = 0;
        }
        return 0;
    }

    std::optional<std::uint8_t> endWrite(int kind, bool abandon)
    {
        WriteRecord& w = writes[std::size_t(kind)];
        if (abandon)
        {
            w.discard();
            return 0;
        }
        if (!w.complete())
        {
            w.discard();
            return 1;
        }
        if (kind == KindCoProcessorFirmware)
        {
            try
            {
                if (!w.out)
                {
                    w.partPath = imagePath() + orvo::String(".part");
                    w.out = std::make_unique<orvo::TFileStream>(
                        w.partPath, orvo::TFileStream::ModeWrite | orvo::TFileStream::ModeCreate);
                }
                w.out->flush();
                w.out.reset();
            }
            catch (const std::exception&)
            {
                w.discard();
                return std::nullopt;
            }
            if (!orvo::MoveFileTo(w.partPath, imagePath(), false))
            {
                w.discard();
                return std::nullopt;
            }
            w.partPath.clear();
            uploadCompleted = true;
        }
        w = WriteRecord();
        return 0;
    }

    static orvo::String imagePath()
    {
        return orvo::AppendPath(orvo::GetProductFolder(1, true), orvo::String(kCoProcessorImageName));
    }
};

EcuSimEthernetServer::EcuSimEthernetServer(Host& host) : m_impl(std::make_unique<Impl>(*this, host)) {}

EcuSimEthernetServer::~EcuSimEthernetServer()
{
    stopService();
    m_impl->closeSocket();
    for (auto& w : m_impl->writes)
        w.discard();
}

void EcuSimEthernetServer::setListenAddress(const orvo::String& address)
{
    m_impl->listenAddress = address;
}

const orvo::String& EcuSimEthernetServer::listenAddress() const
{
    return m_impl->listenAddress;
}

void EcuSimEthernetServer::configure(const orvocom::Kiv* definition, orvocom::ICalibration& memory)
{
    Impl& d = *m_impl;
    d.dropFiles();
    d.dropQueue();
    d.memory = &memory;
    d.serialRange = orvocom::EcuDataRef();
    d.definitionPath.clear();
    d.identityJson.clear();
    std::array<std::uint8_t, kAnnouncementSize> a{};
    if (definition != nullptr)
    {
        std::copy_n("ORVOCOM", 7, a.begin());
        putText(a.data() + 7, definition->ecuName(), 8);
        putText(a.data() + 15, definition->ecuVersion(), 5);
        a[20] = definition->hasOrvlsVersion() ? 1 : 0;
        if (const orvocom::EcuString* serial = definition->getSerialNumberObject())
            if (serial->dataRef().hasAddress() && serial->length() != 0)
                d.serialRange = serial->getAddressRange();
        d.definitionPath = definition->filePath;
        d.identityJson = definition->identity().toJson();
    }
    {
        std::lock_guard lock(d.announcementMutex);
        d.announcement = a;
    }
    d.writeSerialAndAddress();
}

void EcuSimEthernetServer::refreshSerial()
{
    m_impl->writeSerialAndAddress();
}

void EcuSimEthernetServer::start()
{
    Impl& d = *m_impl;
    d.dropQueue();
    d.parseListenAddress();
    d.stopped = false;
    d.openSocket();
    d.armTimer();
}

void EcuSimEthernetServer::stopService()
{
    m_impl->stopped = true;
    m_impl->io.stop();
}

unsigned EcuSimEthernetServer::tunnelRead(std::uint8_t* buffer, unsigned count, std::chrono::milliseconds wait)
{
    using SteadyClock = std::chrono::steady_clock;
    Impl& d = *m_impl;
    const SteadyClock::time_point start = SteadyClock::now();
    const bool bounded = wait != std::chrono::milliseconds::max();
    unsigned delivered = 0;
    for (;;)
    {
        const std::size_t n = std::min<std::size_t>(count - delivered, d.queued());
        std::copy_n(d.queue.begin() + std::ptrdiff_t(d.queueRead), n, buffer + delivered);
        d.queueRead += n;
        delivered += unsigned(n);
        if (d.queued() == 0)
            d.dropQueue();
        if (delivered == count || d.stopped || !d.host.keepRunning())
            return delivered;
        const SteadyClock::duration left = bounded ? wait - (SteadyClock::now() - start) : SteadyClock::duration(kPollWait);
        if (left <= SteadyClock::duration::zero())
            return delivered;
        if (!d.receiveOutstanding && d.queued() == 0)
        {
            d.flush();
            d.startReceive();
        }
        d.pollOnce(left);
    }
}

void EcuSimEthernetServer::tunnelWrite(const std::uint8_t* bytes, unsigned count)
{
    Impl& d = *m_impl;
    d.pendingAnswer.insert(d.pendingAnswer.end(), bytes, bytes + count);
    if (d.queued() == 0)
        d.flush();
}

void EcuSimEthernetServer::tunnelPurge()
{
    m_impl->dropQueue();
}

std::vector<EcuSimEthernetServer::Datagram> EcuSimEthernetServer::handlePacket(const std::uint8_t* data,
                                                                               std::size_t size)
{
    std::vector<Datagram> answers;
    m_impl->process(data, size, [&](Datagram&& d) { answers.push_back(std::move(d)); });
    m_impl->emitUpload();
    return answers;
}

std::uint16_t EcuSimEthernetServer::localPort() const
{
    return m_impl->localPort.load();
}

std::uint32_t EcuSimEthernetServer::addressNumber() const
{
    return m_impl->addressNumber.load();
}

std::uint16_t EcuSimEthernetServer::linkWord() const
{
    return m_impl->linkWord;
}

std::array<std::uint8_t, EcuSimEthernetServer::kAnnouncementSize> EcuSimEthernetServer::announcement() const
{
    std::lock_guard lock(m_impl->announcementMutex);
    return m_impl->announcement;
}


void EcuSimEthernetServer::setAnnouncementDefaults(const std::string& address, std::uint16_t port, unsigned periodMs)
{
    AnnouncementDefaults& defaults = announcementDefaults();
    std::lock_guard lock(defaults.mutex);
    defaults.target = udp::endpoint(asio::ip::make_address_v4(address), port);
    defaults.periodMs = periodMs;
}

namespace {

// The simulator's side: its paths by file kind, its write guard and its running flag.
class SimulationLink : public EcuSimEthernetLink, public EcuSimEthernetServer::Host
{
public:
    SimulationLink(EcuSimulation& simulation, const orvo::String& listenAddress)
        : m_simulation(simulation), m_server(*this)
    {
        m_server.setListenAddress(listenAddress);
        m_server.configure(simulation.definition(), simulation.memory());
        // The reload stops and joins the simulator thread, so it runs on the GUI thread.
        m_server.coProcessorFirmwareUploaded.connect(
            [&simulation] { orvo::postSignal(simulation.coProcessorFirmwareUploaded); });
    }

    void start() override
    {
        m_server.start();
    }
    void stopService() override
    {
        m_server.stopService();
    }
    // Returns after the simulator's read wait, as its other links do, so that the thread looks
    // at its clocks while no host talks; bytes that came short of the count stay for the next
    // read.
    bool tunnelRead(std::uint8_t* buffer, unsigned count) override
    {
        while (m_held.size() < count)
        {
            const unsigned want = count - unsigned(m_held.size());
            const std::size_t at = m_held.size();
            m_held.resize(at + want);
            const unsigned got = m_server.tunnelRead(m_held.data() + at, want, kReadWait);
            m_held.resize(at + got);
            if (got < want)
                return false;
        }
        std::copy_n(m_held.begin(), count, buffer);
        m_held.erase(m_held.begin(), m_held.begin() + count);
        return true;
    }
    bool tunnelWrite(const std::uint8_t* bytes, unsigned count) override
    {
        m_server.tunnelWrite(bytes, count);
        return true;
    }
    void tunnelPurge() override
    {
        m_held.clear();
        m_server.tunnelPurge();
    }
    void refreshSerial() override
    {
        m_server.refreshSerial();
    }

    orvo::String filePath(int kind) const override
    {
        using S = EcuSimulation;
        switch (kind)
        {
        case 0: return m_simulation.path(S::RawSetupPath);
        case 1: return m_simulation.path(S::RawLogPath);
        case 2: return m_simulation.path(S::CoProcessorFirmwarePath);
        case 4: return m_simulation.path(S::CoProcessorBootloaderPath);
        case 5: return m_simulation.path(S::EngineHistoryLogPath);
        case 10: return m_simulation.path(S::LoggerSetupPath);
        case 11: return m_simulation.path(S::LoggerRawDataPath);
        case 12: return m_simulation.path(S::LoggerInfoPath);
        case 13: return m_simulation.path(S::LogRunsPath);
        case 14: return m_simulation.path(S::BaseLoggerSetupPath);
        default: return orvo::String();
        }
    }
    bool engineHistoryWriteAllowed() override
    {
        return m_simulation.engineHistoryWriteAllowed();
    }
    bool keepRunning() const override
    {
        return m_simulation.isRunning();
    }
    void showMessage(const orvo::String& text) override
    {
        orvo::postSignal(m_simulation.statusMessage, text);
    }

private:
    static constexpr std::chrono::milliseconds kReadWait{100};

    EcuSimulation& m_simulation;
    EcuSimEthernetServer m_server;
    std::vector<std::uint8_t> m_held;
};

} // namespace

std::unique_ptr<EcuSimEthernetLink> EcuSimEthernetServer::makeLink(EcuSimulation& simulation,
                                                                   const orvo::String& listenAddress)
{
    return std::make_unique<SimulationLink>(simulation, listenAddress);
}
