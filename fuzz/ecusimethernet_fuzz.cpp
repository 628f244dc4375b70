// The Ethernet ECU simulator's packet handler on arbitrary datagrams: the input is a run of
// datagrams, each a 16-bit little-endian length and that many bytes (at most 600), fed in order
// to one server that serves a raw log, a damaged engine history and writes the co-processor
// image into a scratch folder. Every answer is a sealed datagram of a bounded size, and the
// tunnel hands back no more than the tunnel packets brought.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/orvo_filesystem.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "teskv4/ecusimethernetserver.h"

namespace {

class Host : public EcuSimEthernetServer::Host
{
public:
    orvo::String filePath(int kind) const override
    {
        if (kind == 1)
            return rawLog;
        if (kind == 5)
            return engineHistory;
        return orvo::String();
    }
    bool engineHistoryWriteAllowed() override
    {
        return (++calls & 1) != 0;
    }
    // Never waits: a tunnel read hands back what is queued.
    bool keepRunning() const override
    {
        return false;
    }
    void showMessage(const orvo::String&) override {}

    orvo::String rawLog;
    orvo::String engineHistory;
    unsigned calls = 0;
};

struct World
{
    World()
    {
        std::vector<std::uint8_t> bytes(1300);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7);
        host.rawLog = orvo::FromUtf8(scratch.write("raw.log", bytes.data(), bytes.size()).string());
        host.engineHistory = orvo::FromUtf8(scratch.write("engine.ehl", bytes.data(), 100).string());
        orvo::SetSpecialFolderOverride(1, orvo::FromUtf8(scratch.path().string()));
        kiv = new orvocom::Kiv;
        kiv->setEcuName(L"FUZZ");
        auto* serial = static_cast<orvocom::EcuString*>(kiv->addItem(
            std::make_unique<orvocom::EcuString>(kiv.get(), L"SERIAL_OEM", orvocom::EcuDataRef{0x100, 1, 0})));
        serial->setLength(4);
        memory = orvocom::Calibration::create(kiv.get());
    }

    fuzz::ScratchFolder scratch;
    Host host;
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv;
    orvo::RefCountedGuardedPtr<orvocom::Calibration> memory;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    EcuSimEthernetServer server(world.host);
    server.setListenAddress(L"127.0.0.1");
    server.configure(world.kiv.get(), *world.memory);

    std::size_t tunnelled = 0;
    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), 600);
        at += 2;
        const std::size_t n = std::min(length, size - at);
        const std::uint8_t* p = data + at;
        at += n;
        if (n >= 8 && p[0] == 0xFF)
            tunnelled += n - 8;
        for (const auto& answer : server.handlePacket(p, n))
        {
            if (answer.size() < 8 || answer[7] != orvocom::OrvEthernetDatagram::checksum(answer.data()))
                std::abort();
            // An echo is no longer than its request; a block answer holds at most 4 + 512 bytes.
            if (answer.size() > std::max<std::size_t>(n, 8 + 4 + EcuSimEthernetServer::kBlockSize))
                std::abort();
        }
    }
    std::vector<std::uint8_t> queued(tunnelled + 1);
    if (server.tunnelRead(queued.data(), unsigned(queued.size())) > tunnelled)
        std::abort();
    return 0;
}
