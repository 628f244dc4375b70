// XCP programming answers on arbitrary bytes: the input is a script of frames (one length byte,
// then the frame) that a transport hands to a session running connect and then the programming
// of a fixed package (loader, two images, a verification), so that the capability, sector,
// PROGRAM_START and program answers, the sector sequence check and the plan see outside bytes.
// Never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_zip.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcprequestpgm.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace {

using namespace orvocom;

class ScriptTransport : public XcpTransport
{
public:
    ScriptTransport(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool isEthernet() const override { return true; }
    void attachTrace(std::shared_ptr<orvo::orvcap::Sink>) override {}
    bool isOpen() const override { return true; }
    EcuError open() override { return 0; }
    EcuError close() override { return 0; }
    EcuError write(const XcpPacketSlot& slot) override
    {
        if (slot.command.empty())
            std::abort();
        return 0;
    }
    EcuError read(XcpReceivedPacket& packet) override
    {
        if (m_at >= m_size)
            return 0x4000001;
        const std::size_t n = m_data[m_at++];
        const std::size_t take = std::min(n, m_size - m_at);
        packet.bytes.assign(m_data + m_at, take);
        m_at += take;
        return take == 0 ? 0x4000001 : 0;
    }
    bool isBlockModeAllowed() const override { return true; }
    void discardInput() override {}
    void setTraceTag(std::uint16_t) override {}
    bool done() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class NullSink : public XcpNotificationSink
{
public:
    void postNotification(XcpNotification&&) override {}
};

std::string packagePath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/orvo-xcppgm-fuzz-XXXXXX";
        const std::string dir = ::mkdtemp(folder) ? folder : "/tmp";
        const std::string file = dir + "/fuzz.finx";
        const std::string json = R"({"firmware": [
            {"name": "Main", "file": "main.bin", "address": "0x80000"},
            {"name": "Cal", "file": "cal.bin", "sector_number": 1, "compression_method": 1}],
          "loader": {"file": "boot.bin", "address": "0x1000", "entry_point": "0x1000"},
          "verify": [{"name": "Sum", "verify_value": 7}]})";
        const std::string image(8, '\x5A');
        orvo::ZipWriter w;
        orvo::ZipEntryInfo info;
        if (w.open(orvo::FromUtf8(file)))
        {
            w.addBuffer(json.data(), std::uint32_t(json.size()), orvo::String("firmware.json"), info);
            w.addBuffer(image.data(), 8, orvo::String("main.bin"), info);
            w.addBuffer(image.data(), 8, orvo::String("cal.bin"), info);
            w.addBuffer(image.data(), 4, orvo::String("boot.bin"), info);
            w.close();
        }
        return file;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string package = packagePath();
    NullSink sink;
    auto owned = std::make_unique<ScriptTransport>(data, size);
    ScriptTransport& script = *owned;
    XcpSession session(sink, std::move(owned), nullptr);
    auto settings = std::make_unique<XcpSettings>();
    // Short time-outs keep a run that waits for answers the script lacks brief.
    settings->timeouts.fill(1);
    session.setSettings(std::move(settings));
    session.addRequest(std::make_unique<XcpRequestConnect>(session, 1));
    session.addRequest(std::make_unique<XcpRequestPGM>(session, 2, orvo::FromUtf8(package)));
    try
    {
        for (int i = 0; i < 20000 && !(script.done() && i > 0 && !session.hasOutstanding()); ++i)
            session.step();
    }
    catch (const orvo::InternalException&)
    {
        // A broken invariant ends the worker, which the engine reports as a lost link.
    }
    return 0;
}
