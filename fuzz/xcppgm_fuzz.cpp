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
#include "xcp_fuzz_common.h"
#include "orvo/orvo_zip.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcprequestpgm.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace {

using namespace orvocom;

using fuzzxcp::NullSink;
using fuzzxcp::ScriptTransport;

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
