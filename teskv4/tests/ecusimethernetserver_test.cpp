#include "teskv4/ecusimethernetserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_portcanrunchecker.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetasync.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom/comms/orvocom_orvethernetportcoprofirmwareostream.h"
#include "orvocom/comms/orvocom_orvethernetportfileistream.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecucalxfer.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/comms/orvocom_orvethernetportfactory.h"
#include "teskv4/ecusimulation.h"
#include "ecusim_testdefinition.h"
#include "orvocom_test_txnmediator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Datagrams = orvocom::OrvEthernetDatagram;
using Server = EcuSimEthernetServer;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSerialAddress = 0x2000;

Bytes pattern(std::size_t n, int seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 13 + seed + i / 256);
    return b;
}

Bytes packet(std::uint8_t flags, std::uint32_t sequence, const Bytes& payload, std::uint16_t length = 0)
{
    Bytes out;
    Datagrams::encode(flags, length, sequence, payload.data(), payload.size(), out);
    return out;
}

// A file-service request as the client sends it: sequenced, bits 1 and 7 set.
Bytes request(std::uint32_t sequence, const Bytes& payload)
{
    return packet(0xFB, sequence, payload);
}

Bytes le(std::uint64_t value, int bytes)
{
    Bytes b;
    for (int i = 0; i < bytes; ++i)
        b.push_back(std::uint8_t(value >> (8 * i)));
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes refusalOf(Bytes p)
{
    p[0] &= 0x7F;
    p[1] = p[2] = 0;
    p[7] = Datagrams::checksum(p.data());
    return p;
}

// A reply: the request's flags and sequence, its own length and payload.
Bytes reply(const Bytes& requestPacket, const Bytes& payload)
{
    Bytes out;
    Datagrams::encode(requestPacket[0], std::uint16_t(payload.size()), Datagrams::decodeHeader(requestPacket.data()).sequence,
                      payload.data(), payload.size(), out);
    return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class F>
bool waitFor(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    const auto end = Clock::now() + limit;
    while (!condition())
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class FakeHost : public Server::Host
{
public:
    orvo::String filePath(int kind) const override
    {
        std::lock_guard lock(mutex);
        const auto it = paths.find(kind);
        return it == paths.end() ? orvo::String() : it->second;
    }
    bool engineHistoryWriteAllowed() override
    {
        return allowEngineHistory.load();
    }
    bool keepRunning() const override
    {
        return running.load();
    }
    void showMessage(const orvo::String& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(orvo::ToUtf8(text));
    }
    void setPath(int kind, const std::filesystem::path& path)
    {
        std::lock_guard lock(mutex);
        paths[kind] = orvo::FromUtf8(path.string());
    }

    mutable std::mutex mutex;
    std::map<int, orvo::String> paths;
    std::vector<std::string> messages;
    std::atomic<bool> allowEngineHistory{true};
    std::atomic<bool> running{true};
};

// Counts the signal's emissions from any thread.
class UploadCounter : public orvo::GuardedObject
{
public:
    void onUploaded()
    {
        ++count;
    }
    std::atomic<int> count{0};
};

class EcuSimEthernetServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string dir = (std::filesystem::temp_directory_path() / "ecusimeth-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(dir.data()));
        folder = dir;
        orvo::SetSpecialFolderOverride(1, orvo::FromUtf8(folder.string()));

        kiv = new orvocom::Kiv;
        kiv->setEcuName(L"SIMECU");
        kiv->setEcuVersion(L"1.20");
        kiv->identity().setString("OrvlsVersion", L"3");
        auto* serial = static_cast<orvocom::EcuString*>(kiv->addItem(std::make_unique<orvocom::EcuString>(
            kiv.get(), L"SERIAL_OEM", orvocom::EcuDataRef{kSerialAddress, 1, 0})));
        serial->setLength(4);
        definitionBytes = pattern(700, 5);
        writeFile(folder / "sim.kiv", definitionBytes);
        kiv->filePath = orvo::FromUtf8((folder / "sim.kiv").string());
        memory = orvocom::Calibration::create(kiv.get());
        setSerial({0x12, 0x34, 0x56, 0x78});

        server = std::make_unique<Server>(host);
        server->setListenAddress(L"127.0.0.1");
        server->configure(kiv.get(), *memory);
        server->coProcessorFirmwareUploaded.connect(&uploads, &UploadCounter::onUploaded);
    }

    void TearDown() override
    {
        server.reset();
        orvo::SetSpecialFolderOverride(1, orvo::String());
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void setSerial(const Bytes& bytes)
    {
        ASSERT_TRUE(memory->writeBytes(orvocom::EcuDataRef{kSerialAddress, 4, 0}, bytes.data(), 2));
    }

    std::filesystem::path imagePath() const
    {
        return orvo::ToUtf8(orvo::AppendPath(orvo::GetProductFolder(1, false), orvo::String(Server::kCoProcessorImageName)));
    }

    std::vector<Bytes> handle(const Bytes& p)
    {
        return server->handlePacket(p.data(), p.size());
    }

    // One file-service request; its sequence follows the previous one.
    std::vector<Bytes> ask(const Bytes& payload)
    {
        last = request(++sequence, payload);
        return handle(last);
    }
    bool refused(const Bytes& payload)
    {
        const auto answers = ask(payload);
        return answers == std::vector<Bytes>{refusalOf(last)};
    }

    std::uint64_t fileSize(int kind)
    {
        const auto answers = ask({0, std::uint8_t(kind)});
        if (answers.size() != 1 || answers[0].size() != 22)
        {
            ADD_FAILURE() << "no size answer";
            return ~std::uint64_t(0);
        }
        std::uint64_t size = 0;
        for (int i = 7; i >= 0; --i)
            size = (size << 8) | answers[0][std::size_t(8 + i)];
        return size;
    }

    // The status a write answer carries, checking the answer's shape and the echo after it.
    int status(const Bytes& payload, std::size_t statusAt)
    {
        const Bytes p = request(sequence + 1, payload);
        const auto answers = ask(payload);
        if (answers.size() != 2 || answers[1] != p || answers[0].size() <= statusAt)
        {
            ADD_FAILURE() << "not an answer and an echo";
            return -1;
        }
        return answers[0][statusAt];
    }

    std::filesystem::path folder;
    FakeHost host;
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv;
    orvo::RefCountedGuardedPtr<orvocom::Calibration> memory;
    Bytes definitionBytes;
    UploadCounter uploads;
    std::unique_ptr<Server> server;
    std::uint32_t sequence = 0;
    Bytes last;
};

TEST_F(EcuSimEthernetServerTest, AnnouncementCarriesTheDefinitionTheSerialAndTheAddress)
{
    auto a = server->announcement();
    const Bytes expected = cat({Bytes{'O', 'R', 'V', 'O', 'C', 'O', 'M'}, Bytes{'S', 'I', 'M', 'E', 'C', 'U', ' ', ' '},
                                Bytes{'1', '.', '2', '0', ' '}, Bytes{1}, Bytes{0x78, 0x56, 0x34, 0x12},
                                Bytes{0x01, 0x00, 0x00, 0x7F}, Bytes{0}});
    EXPECT_EQ(expected, Bytes(a.begin(), a.end()));
    // The client's own parser reads it back.
    const auto parsed = orvocom::OrvEthernetBroadcast::parse(a.data(), a.size(), "127.0.0.1", 1, 0);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(0x12345678u, parsed->serial);
    EXPECT_EQ(orvo::String(L"127.0.0.1"), parsed->deviceIpText());

    setSerial({0xA1, 0xB2, 0xC3, 0xD4});
    server->setListenAddress(L"10.1.2.3");
    server->refreshSerial();
    a = server->announcement();
    EXPECT_EQ((Bytes{0xD4, 0xC3, 0xB2, 0xA1, 0x03, 0x02, 0x01, 0x0A}), Bytes(a.begin() + 21, a.begin() + 29));
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 21), Bytes(a.begin(), a.begin() + 21));

    // Without a serial-number object, and before any definition.
    orvo::RefCountedGuardedPtr<orvocom::Kiv> bare(new orvocom::Kiv);
    server->configure(bare.get(), *memory);
    a = server->announcement();
    EXPECT_EQ(Bytes(4, 0), Bytes(a.begin() + 21, a.begin() + 25));
    EXPECT_EQ(0, a[20]);
    Server fresh(host);
    const auto none = fresh.announcement();
    EXPECT_EQ(Bytes(Server::kAnnouncementSize, 0), Bytes(none.begin(), none.end()));
}

TEST_F(EcuSimEthernetServerTest, ListenAddressIsDottedDecimalOrTheFallback)
{
    server->setListenAddress(L"");
    server->refreshSerial();
    const std::uint32_t fallback = server->addressNumber();
    EXPECT_NE(0u, fallback);

    struct Case
    {
        const wchar_t* text;
        std::optional<std::uint32_t> number; // none: the fallback
    };
    const Case cases[] = {
        {L"127.0.0.1", 0x7F000001u}, {L"192.168.10.255", 0xC0A80AFFu}, {L"0.0.0.0", 0u},
        {L"001.2.3.4", 0x01020304u}, {L"256.1.1.1", std::nullopt},     {L"1.2.3", std::nullopt},
        {L"1.2.3.4.5", std::nullopt}, {L"1.2.3.4 ", std::nullopt},     {L"1..3.4", std::nullopt},
        {L"a.b.c.d", std::nullopt},   {L"-1.2.3.4", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(orvo::ToUtf8(orvo::String(c.text)));
        server->setListenAddress(c.text);
        server->refreshSerial();
        EXPECT_EQ(c.number.value_or(fallback), server->addressNumber());
    }
}

TEST_F(EcuSimEthernetServerTest, HeaderSequenceAndControlRules)
{
    struct Step
    {
        Bytes sent;
        std::vector<Bytes> expected;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::uint16_t linkWord = Server::kDefaultLinkWord;
    };
    Bytes badXor = packet(0xFE, 0, {});
    badXor[7] ^= 0x01;
    const Bytes hello = packet(0xFE, 7, {});
    const Bytes tunnel5 = packet(0xFF, 5, {0x21});
    const Bytes again5 = packet(0xFF, 5, {0x22});
    const Bytes far = packet(0xFF, 5 + 0x1000000, {0x23});
    const Bytes edge = packet(0xFF, 5 + 0xFFFFFF, {0x24});
    const Bytes behind = packet(0xFF, 4, {0x25});
    const Bytes otherSequenced = packet(0xF7, 9, {1, 2});
    const Bytes otherPlain = packet(0x86, 9, {1, 2});
    const Bytes shortControl = packet(0x80, 0, {0x01});
    const Bytes sameWord = packet(0x80, 0, le(Server::kDefaultLinkWord, 2));
    const Bytes newWord = packet(0x81, 1, le(4242, 2));
    const Case cases[] = {
        {"fewer than eight bytes", {{Bytes(hello.begin(), hello.begin() + 7), {}}}},
        {"wrong XOR", {{badXor, {}}}},
        {"bit 7 clear", {{packet(0x7E, 0, {}), {}}}},
        {"unsequenced other flags are echoed", {{hello, {hello}}, {otherPlain, {otherPlain}}}},
        {"sequenced other flags are refused", {{otherSequenced, {refusalOf(otherSequenced)}}}},
        {"a repeated sequence is refused", {{tunnel5, {}}, {again5, {refusalOf(again5)}}}},
        {"more than 0xFFFFFF ahead is refused", {{tunnel5, {}}, {far, {refusalOf(far)}}}},
        {"0xFFFFFF ahead is taken", {{tunnel5, {}}, {edge, {}}}},
        {"behind is refused", {{tunnel5, {}}, {behind, {refusalOf(behind)}}}},
        {"short control packet", {{shortControl, {refusalOf(shortControl)}}}},
        {"the same link word", {{sameWord, {sameWord}}}},
        {"a new link word", {{newWord, {newWord}}}, 4242},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Server s(host);
        s.configure(kiv.get(), *memory);
        for (const Step& step : c.steps)
            EXPECT_EQ(step.expected, s.handlePacket(step.sent.data(), step.sent.size()));
        EXPECT_EQ(c.linkWord, s.linkWord());
    }

    // Only the tunnel packets that were taken are queued.
    Server s(host);
    for (const Bytes& p : {tunnel5, again5, edge})
        s.handlePacket(p.data(), p.size());
    std::uint8_t got[2] = {};
    ASSERT_EQ(2u, s.tunnelRead(got, 2));
    EXPECT_EQ(0x21, got[0]);
    EXPECT_EQ(0x24, got[1]);
}

TEST_F(EcuSimEthernetServerTest, FileReadsAreByteExact)
{
    const Bytes raw = pattern(1300, 1);
    writeFile(folder / "raw.log", raw);
    host.setPath(1, folder / "raw.log");
    host.setPath(0, folder / "missing.setup");

    // Size: 64-bit size, the first block's size, then what the request held at 18-21.
    auto size = ask({0, 1});
    ASSERT_EQ(1u, size.size());
    EXPECT_EQ(reply(last, cat({le(1300, 8), le(512, 2), Bytes(4, 0)})), size[0]);
    const Bytes longer = {0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    size = ask(longer);
    ASSERT_EQ(1u, size.size());
    EXPECT_EQ(reply(last, cat({le(1300, 8), le(512, 2), Bytes{0xA1, 0xA2, 0xA3, 0xA4}})), size[0]);

    struct SizeCase
    {
        int kind;
        std::uint64_t size;
    };
    const std::string json = kiv->identity().toJson();
    for (const SizeCase& c : {SizeCase{0, 0}, SizeCase{3, 700}, SizeCase{6, 0}, SizeCase{9, json.size()},
                              SizeCase{14, 0}, SizeCase{15, 0}, SizeCase{255, 0}})
    {
        SCOPED_TRACE(c.kind);
        const auto answers = ask({0, std::uint8_t(c.kind)});
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(cat({le(c.size, 8), le(std::min<std::uint64_t>(c.size, 512), 2)}),
                  Bytes(answers[0].begin() + 8, answers[0].begin() + 18));
    }

    // One block: the bytes from block x 512, the last one short; past the end refused.
    for (std::uint32_t block : {0u, 2u})
    {
        SCOPED_TRACE(block);
        const Bytes p = cat({Bytes{1, 1}, le(block, 4)});
        const auto answers = ask(p);
        const std::size_t at = block * 512;
        const std::size_t n = std::min<std::size_t>(512, raw.size() - at);
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(reply(last, Bytes(raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n))),
                  answers[0]);
    }
    const Bytes past = cat({Bytes{1, 1}, le(3, 4)});
    EXPECT_TRUE(refused(past));
    const Bytes json0 = cat({Bytes{1, 9}, le(0, 4)});
    ASSERT_EQ(1u, ask(json0).size());

    // Streamed blocks: one datagram each (block number, then the bytes), up to the end.
    const Bytes stream = cat({Bytes{7, 1}, le(1, 4), le(5, 2)});
    const auto blocks = ask(stream);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(reply(last, cat({le(1, 4), Bytes(raw.begin() + 512, raw.begin() + 1024)})), blocks[0]);
    EXPECT_EQ(reply(last, cat({le(2, 4), Bytes(raw.begin() + 1024, raw.end())})), blocks[1]);
    const Bytes streamPast = cat({Bytes{7, 1}, le(3, 4), le(1, 2)});
    EXPECT_TRUE(refused(streamPast));

    // The raw log is opened again after a read reached its end: it may have grown.
    const Bytes grown = pattern(1600, 1);
    writeFile(folder / "raw.log", grown);
    EXPECT_EQ(1600u, fileSize(1));

    // End of a read; the serial-number command; operations past 7 and requests too short.
    const auto end = ask({2, 1});
    EXPECT_EQ(std::vector<Bytes>{reply(last, {0, 1, 0, 0, 0, 0, 0, 0, 0})}, end);
    const auto serial = ask({6, 0, 1, 2, 3, 4});
    EXPECT_EQ((std::vector<Bytes>{reply(last, {1}), last}), serial);
    for (const Bytes& bad : {Bytes{8, 1}, Bytes{1}, Bytes{1, 1, 0, 0}, Bytes{7, 1, 0, 0, 0, 0, 1}, Bytes{3, 2, 1}})
    {
        SCOPED_TRACE(int(bad.size()));
        EXPECT_TRUE(refused(bad));
    }
}

TEST_F(EcuSimEthernetServerTest, EngineHistoryIsServedDecodedAndItsWritesFollowTheGuard)
{
    const Bytes data = pattern(900, 3);
    {
        orvo::RCPtr<orvocom::EngineHistoryLog> log(new orvocom::EngineHistoryLog);
        log->setData(data.data(), data.size());
        log->save(orvo::FromUtf8((folder / "engine.ehl").string()), orvocom::EngineHistoryLog::DataOnly);
    }
    host.setPath(5, folder / "engine.ehl");
    EXPECT_EQ(900u, fileSize(5));
    const auto block1 = ask(cat({Bytes{1, 5}, le(1, 4)}));
    ASSERT_EQ(1u, block1.size());
    EXPECT_EQ(Bytes(data.begin() + 512, data.end()), Bytes(block1[0].begin() + 8, block1[0].end()));

    // A file that does not decode is no file.
    writeFile(folder / "damaged.ehl", pattern(200, 0));
    host.setPath(5, folder / "damaged.ehl");
    server->configure(kiv.get(), *memory);
    EXPECT_EQ(0u, fileSize(5));

    for (bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed);
        host.allowEngineHistory = allowed;
        const auto begun = ask(cat({Bytes{3, 5}, le(600, 8)}));
        ASSERT_EQ(2u, begun.size());
        EXPECT_EQ(le(512, 4), Bytes(begun[0].begin() + 8, begun[0].end()));
        const int expected = allowed ? 0 : 2;
        EXPECT_EQ(expected, status(cat({Bytes{4, 5}, le(0, 4), pattern(512, 0)}), 12));
        EXPECT_EQ(expected, status(cat({Bytes{4, 5}, le(1, 4), pattern(88, 0)}), 12));
    }
}

class CoProcessorWriteTest : public EcuSimEthernetServerTest
{
protected:
    int begin(std::uint64_t size)
    {
        const auto answers = ask(cat({Bytes{3, 2}, le(size, 8)}));
        return answers.size() == 2 ? int(answers[0][8] | (answers[0][9] << 8)) : -1;
    }
    int block(std::uint32_t index, const Bytes& bytes)
    {
        return status(cat({Bytes{4, 2}, le(index, 4), bytes}), 12);
    }
    int end(bool abandon)
    {
        return status({5, 2, std::uint8_t(abandon ? 1 : 0)}, 8);
    }
};

TEST_F(CoProcessorWriteTest, OnlyACompleteImageIsStoredAndReported)
{
    const Bytes image = pattern(512 * 40 + 100, 7); // 41 blocks: the window moves once
    const auto slice = [&](std::uint32_t b) {
        const std::size_t at = std::size_t(b) * 512;
        return Bytes(image.begin() + std::ptrdiff_t(at),
                     image.begin() + std::ptrdiff_t(std::min(image.size(), at + 512)));
    };

    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> order;
        bool abandon;
        int endStatus;
        bool stored;
    };
    std::vector<std::uint32_t> all;
    for (std::uint32_t b = 0; b < 41; ++b)
        all.push_back(b);
    std::vector<std::uint32_t> shuffled = all;
    std::swap(shuffled[3], shuffled[20]);
    std::swap(shuffled[0], shuffled[31]);
    shuffled.insert(shuffled.begin() + 10, 3); // a block again, within the window
    std::vector<std::uint32_t> missing = all;
    missing.erase(missing.begin() + 37);
    const Case cases[] = {
        {"in order", all, false, 0, true},
        {"out of order within the window", shuffled, false, 0, true},
        {"one block missing", missing, false, 1, false},
        {"abandoned", all, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(imagePath());
        uploads.count = 0;
        ASSERT_EQ(512, begin(image.size()));
        for (std::uint32_t b : c.order)
            ASSERT_EQ(0, block(b, slice(b))) << b;
        EXPECT_EQ(c.endStatus, end(c.abandon));
        EXPECT_EQ(c.stored ? 1 : 0, uploads.count.load());
        EXPECT_EQ(c.stored, std::filesystem::exists(imagePath()));
        if (c.stored)
        {
            EXPECT_EQ(image, readFile(imagePath()));
        }
        // Nothing half-written is left beside it.
        EXPECT_EQ(c.stored ? 1 : 0, std::distance(std::filesystem::directory_iterator(imagePath().parent_path()),
                                                  std::filesystem::directory_iterator()));
    }
}

TEST_F(CoProcessorWriteTest, BlocksOutsideTheWindowOrTheSizeAreRefusedWithAStatus)
{
    ASSERT_EQ(512, begin(512 * 40 + 10));
    struct Case
    {
        const char* name;
        std::uint32_t index;
        std::size_t length;
        int status;
    };
    const Case cases[] = {
        {"32 blocks above the window", 32, 512, 1},
        {"a short block that is not the last", 3, 100, 2},
        {"a long block", 3, 513, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, block(c.index, pattern(c.length, 0)));
    }
    for (std::uint32_t b = 0; b < 32; ++b)
        ASSERT_EQ(0, block(b, pattern(512, 0)));
    EXPECT_EQ(1, block(31, pattern(512, 0))) << "below the moved window";
    EXPECT_EQ(2, block(40, pattern(11, 0))) << "a last block longer than what is left";
    EXPECT_EQ(2, block(41, pattern(512, 0))) << "past the declared size";
    EXPECT_EQ(0, block(40, pattern(10, 0)));
    EXPECT_EQ(1, end(false));
    EXPECT_EQ(0, uploads.count.load());

    // Writing needs a begin, ending needs one too, and an image above 64 MiB is refused.
    const Bytes orphan = cat({Bytes{4, 2}, le(0, 4), pattern(512, 0)});
    EXPECT_TRUE(refused(orphan));
    EXPECT_TRUE(refused({5, 2, 0}));
    EXPECT_EQ(-1, begin(Server::kLargestUpload + 1));
    // Other kinds take their blocks and keep nothing.
    const auto other = ask(cat({Bytes{3, 12}, le(10, 8)}));
    ASSERT_EQ(2u, other.size());
    EXPECT_EQ(0, status(cat({Bytes{4, 12}, le(0, 4), pattern(10, 0)}), 12));
    EXPECT_EQ(0, status({5, 12, 0}, 8));
    // The largest size has blocks that never came.
    ASSERT_EQ(2u, ask(cat({Bytes{3, 12}, le(~std::uint64_t(0), 8)})).size());
    EXPECT_EQ(1, status({5, 12, 0}, 8));
    EXPECT_EQ(0, uploads.count.load());
}

// The server on a loopback socket, polled by a simulator thread that answers every request
// byte b with b and its complement.
class EcuSimEthernetLinkTest : public EcuSimEthernetServerTest
{
protected:
    void SetUp() override
    {
        EcuSimEthernetServerTest::SetUp();
        orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
        listener = openSocket();
        Server::setAnnouncementDefaults("127.0.0.1", portOf(listener), 20);
        server = std::make_unique<Server>(host);
        server->setListenAddress(L"127.0.0.1");
        server->configure(kiv.get(), *memory);
        server->coProcessorFirmwareUploaded.connect(&uploads, &UploadCounter::onUploaded);
        server->start();
        simulator = std::thread([this] {
            try
            {
                while (host.keepRunning())
                {
                    std::uint8_t b = 0;
                    if (server->tunnelRead(&b, 1) == 1)
                    {
                        const std::uint8_t answer[2] = {b, std::uint8_t(~b)};
                        server->tunnelWrite(answer, 2);
                    }
                }
            }
            catch (const std::exception& e)
            {
                failure = e.what();
            }
        });
    }

    void TearDown() override
    {
        host.running = false;
        server->stopService();
        simulator.join();
        Server::setAnnouncementDefaults("255.255.255.255", Server::kAnnouncementPort, Server::kAnnouncementPeriodMs);
        EXPECT_EQ("", failure);
        ::close(listener);
        if (peer >= 0)
            ::close(peer);
        EcuSimEthernetServerTest::TearDown();
    }

    static int openSocket()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    }
    static std::uint16_t portOf(int fd)
    {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    void sendTo(int fd, const Bytes& bytes, std::uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One datagram and the port it came from, within the wait.
    static std::optional<std::pair<Bytes, std::uint16_t>> receive(int fd, int waitMs = 3000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) != 1)
            return std::nullopt;
        Bytes b(2048);
        sockaddr_in a{};
        socklen_t n = sizeof a;
        const ssize_t got = ::recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), &n);
        if (got < 0)
            return std::nullopt;
        b.resize(std::size_t(got));
        return std::make_pair(b, ntohs(a.sin_port));
    }

    int listener = -1;
    int peer = -1;
    std::thread simulator;
    std::string failure;
};

TEST_F(EcuSimEthernetLinkTest, ANewLinkWordMovesTheSocketAndTheAnnouncementsFollow)
{
    const std::uint16_t first = server->localPort();
    ASSERT_NE(0, first);
    const auto announcement = receive(listener);
    ASSERT_TRUE(announcement);
    EXPECT_EQ(first, announcement->second);
    const auto a = server->announcement();
    EXPECT_EQ(Bytes(a.begin(), a.end()), announcement->first);

    peer = openSocket();
    const Bytes control = packet(0x81, 1, le(4242, 2));
    sendTo(peer, control, first);
    const auto echo = receive(peer);
    ASSERT_TRUE(echo);
    EXPECT_EQ(control, echo->first);
    const std::uint16_t moved = echo->second;
    EXPECT_NE(first, moved);
    EXPECT_EQ(moved, server->localPort());
    EXPECT_TRUE(waitFor([&] {
        const auto next = receive(listener, 100);
        return next && next->second == moved;
    }));
    std::lock_guard lock(host.mutex);
    EXPECT_EQ(4u, host.messages.size());
    EXPECT_EQ("Ethernet ECU Simulator listen address: 127.0.0.1", host.messages.at(0));
    EXPECT_EQ("Ethernet ECU Simulator is using local port: " + std::to_string(moved), host.messages.at(3));
}

TEST_F(EcuSimEthernetLinkTest, TunnelledBytesAreAnsweredInOneDatagram)
{
    peer = openSocket();
    const std::uint16_t port = server->localPort();
    // A wrong checksum gets nothing: the next answer is the hello's.
    Bytes bad = packet(0xFF, 1, {1});
    bad[7] ^= 0x40;
    sendTo(peer, bad, port);
    const Bytes hello = packet(0xFE, 0, {});
    sendTo(peer, hello, port);
    auto got = receive(peer);
    ASSERT_TRUE(got);
    EXPECT_EQ(hello, got->first);

    sendTo(peer, packet(0xFF, 1, {0x10, 0x20, 0x30}, 6), port);
    got = receive(peer);
    ASSERT_TRUE(got);
    EXPECT_EQ(packet(0xFF, 1, {0x10, 0xEF, 0x20, 0xDF, 0x30, 0xCF}, 6), got->first);

    const Bytes repeated = packet(0xFF, 1, {0x40}, 2);
    sendTo(peer, repeated, port);
    got = receive(peer);
    ASSERT_TRUE(got);
    EXPECT_EQ(refusalOf(repeated), got->first);

    // An answer longer than the client's receive buffer leaves in several datagrams of the
    // request's sequence.
    const Bytes many = pattern(300, 2);
    sendTo(peer, packet(0xFF, 2, many, 600), port);
    Bytes expected;
    for (std::uint8_t b : many)
        expected.insert(expected.end(), {b, std::uint8_t(~b)});
    const auto first = receive(peer);
    const auto second = receive(peer);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(packet(0xFF, 2, Bytes(expected.begin(), expected.begin() + 568), 568), first->first);
    EXPECT_EQ(packet(0xFF, 2, Bytes(expected.begin() + 568, expected.end()), 32), second->first);
}

TEST_F(EcuSimEthernetLinkTest, TheClientPortTalksToTheServer)
{
    orvocom::OrvEthernetTimings timings;
    timings.helloWaitMs = 50;
    timings.slowCommandTimeoutMs = 2000;
    orvo::RefCountedGuardedPtr<orvocom::OrvEthernetPort> port(
        new orvocom::OrvEthernetPort("127.0.0.1", server->localPort(), timings));
    ASSERT_EQ(0u, port->open());
    EXPECT_FALSE(port->connection()->helloPending());
    port->setReadTimeout(2000);

    // The native protocol through the tunnel.
    const Bytes requestBytes = {0x01, 0x80, 0x7F};
    port->setExpectedReplyLength(6);
    unsigned count = 0;
    ASSERT_EQ(0u, port->write(requestBytes.data(), unsigned(requestBytes.size()), &count));
    Bytes answer;
    while (answer.size() < 6)
    {
        std::uint8_t buffer[16];
        ASSERT_EQ(0u, port->read(buffer, sizeof buffer, &count));
        answer.insert(answer.end(), buffer, buffer + count);
    }
    EXPECT_EQ((Bytes{0x01, 0xFE, 0x80, 0x7F, 0x7F, 0x80}), answer);

    orvo::PortCanRunCheckerAlways always;
    // Files through the client's block streams: the raw log, the definition's identity.
    const Bytes raw = pattern(512 * 20 + 77, 9);
    writeFile(folder / "raw.log", raw);
    host.setPath(1, folder / "raw.log");
    for (const auto& [kind, expected] :
         {std::pair<int, Bytes>{1, raw}, std::pair<int, Bytes>{9, [&] {
              const std::string json = kiv->identity().toJson();
              return Bytes(json.begin(), json.end());
          }()}})
    {
        SCOPED_TRACE(kind);
        orvo::RCPtr<orvocom::OrvEthernetPortFileIStream> in(
            new orvocom::OrvEthernetPortFileIStream(*port.get(), std::uint8_t(kind)));
        std::uint64_t size = 0;
        ASSERT_EQ(0u, in->open(&size, always));
        ASSERT_EQ(expected.size(), size);
        Bytes read(expected.size());
        std::size_t at = 0;
        while (at < read.size())
        {
            unsigned got = 0;
            ASSERT_EQ(0u, in->read(read.data() + at, unsigned(read.size() - at), &got, always));
            ASSERT_NE(0u, got);
            at += got;
        }
        EXPECT_EQ(expected, read);
        EXPECT_EQ(0u, in->complete(always));
    }

    // The co-processor firmware upload.
    const Bytes image = pattern(512 * 3 + 5, 4);
    orvo::RCPtr<orvocom::OrvEthernetPortCoProFirmwareOStream> out(
        new orvocom::OrvEthernetPortCoProFirmwareOStream(*port.get()));
    std::uint32_t blockSize = 0;
    ASSERT_EQ(0u, out->open(image.size(), &blockSize, always));
    EXPECT_EQ(512u, blockSize);
    unsigned taken = 0;
    ASSERT_EQ(0u, out->write(image.data(), unsigned(image.size()), &taken, always));
    EXPECT_EQ(image.size(), taken);
    ASSERT_EQ(0u, out->complete(always));
    EXPECT_TRUE(waitFor([&] { return uploads.count.load() == 1; }));
    EXPECT_EQ(image, readFile(imagePath()));
    port->close();
}

TEST_F(EcuSimEthernetLinkTest, ABoundedTunnelReadReturnsWhatCame)
{
    // A second server beside the fixture's, read by the test itself.
    Server s(host);
    s.setListenAddress(L"127.0.0.1");
    s.configure(kiv.get(), *memory);
    s.start();
    peer = openSocket();
    sendTo(peer, packet(0xFF, 1, {0x42}), s.localPort());
    std::uint8_t got[2] = {};
    EXPECT_EQ(1u, s.tunnelRead(got, 2, std::chrono::milliseconds(50)));
    EXPECT_EQ(0x42, got[0]);
    EXPECT_EQ(0u, s.tunnelRead(got, 1, std::chrono::milliseconds(10)));
    s.stopService();
}

// The application's engine over the Ethernet port factory finds the Ethernet simulator by its
// announcement and reads the calibration through the server.
TEST(EcuSimEthernetEngine, FindsTheSimulatorByItsAnnouncementAndReadsTheCalibration)
{
    using namespace orvocom;
    const bool directDispatch = CommsApi::isDirectDispatch();
    CommsApi::setDirectDispatch(true);
    OrvEthernetBroadcastListenerSvc::setListenPort(0);
    const int heard = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(heard, reinterpret_cast<sockaddr*>(&a), sizeof a));
    socklen_t n = sizeof a;
    ::getsockname(heard, reinterpret_cast<sockaddr*>(&a), &n);
    Server::setAnnouncementDefaults("127.0.0.1", ntohs(a.sin_port), 20);

    const orvo::RefCountedGuardedPtr<Kiv> definition = ecusimtest::makeDefinition();
    const orvo::RefCountedGuardedPtr<Kiv> simDefinition(new Kiv(*definition));
    simDefinition->setEcuName(L"TESTECU1");
    simDefinition->setEcuVersion(L"1.02");
    Bytes image(ecusimtest::kRegionLength - 2);
    {
        EcuSimulation sim(EcuSimulation::EthernetKind);
        sim.loadDefinition("Ethernet", simDefinition.get());
        sim.setIdentity(ecusimtest::makeIdentity());
        sim.setSerialNumber(12345, 0);
        for (std::size_t i = 0; i < image.size(); ++i)
        {
            image[i] = std::uint8_t(0x31 + i * 7);
            sim.memory().writeBytes(EcuDataRef{std::uint32_t(ecusimtest::kRegionStart + i), 1, 0}, &image[i],
                                    KeepState, false);
        }
        sim.setEthernetListenAddress("127.0.0.1");
        sim.start();

        // The first announcement names the simulated ECU and where it answers.
        pollfd p{heard, POLLIN, 0};
        ASSERT_EQ(1, ::poll(&p, 1, 5000));
        std::uint8_t datagram[64];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(heard, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        char fromText[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
        const auto found = OrvEthernetBroadcast::parse(datagram, std::size_t(std::max<ssize_t>(got, 0)), fromText,
                                                       ntohs(from.sin_port), 0);
        ASSERT_TRUE(found);
        EXPECT_EQ("TESTECU1", found->name);
        EXPECT_EQ("1.02 ", found->version);
        EXPECT_EQ(12345u, found->serial);
        EXPECT_EQ(orvo::String(L"127.0.0.1"), found->deviceIpText());

        test::TxnMediator mediator;
        mediator.definition = definition;
        OrvEthernetSettings ethernet;
        ethernet.host = found->fromAddress;
        ethernet.port = found->fromPort;
        ethernet.serial = found->serial;
        mediator.factory = std::make_shared<OrvEthernetPortFactory>(CommsSettings(), ethernet);
        const auto run = [&](EcuTransaction* transaction) {
            orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
            TransactionOptions options;
            test::Observer observer(options);
            mediator.runImmediately(keep, options);
            if (!test::pump(*mediator.ecu, [&] { return !observer.finished.empty(); }, std::chrono::seconds(20)))
            {
                keep->cancel();
                test::pump(*mediator.ecu, [&] { return !observer.finished.empty(); }, std::chrono::seconds(5));
                return std::int64_t(-1);
            }
            return std::int64_t(observer.finished.back());
        };

        ASSERT_EQ(0, run(new EcuConnect(0)));
        Ecu& ecu = *mediator.ecu;
        EXPECT_TRUE(ecu.isOnline());
        EXPECT_EQ(orvo::String("12345"), ecu.getSerialNumber());
        ASSERT_EQ(0, run(new EcuDownloadCal(0)));
        ASSERT_NE(nullptr, ecu.getCalibration());
        Bytes read(image.size());
        ecu.getCalibration()->readBytes(EcuDataRef{ecusimtest::kRegionStart, std::uint32_t(read.size()), 0},
                                        read.data(), nullptr);
        EXPECT_EQ(image, read);

        ecu.disconnect();
        test::noWorkerLeft(ecu);
        sim.stop();
    }
    Server::setAnnouncementDefaults("255.255.255.255", Server::kAnnouncementPort, Server::kAnnouncementPeriodMs);
    ::close(heard);
    CommsApi::setDirectDispatch(directDispatch);
}

} // namespace
