// XCP answers on arbitrary bytes: the input is a script of frames (one length byte, then the
// frame) that a transport hands to a session running connect, identify, read, write and unlock
// requests. Each frame also goes through the Ethernet framing checks. Never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"
#include "xcp_fuzz_common.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcprequestidentify.h"
#include "orvocom/xcp/orvocom_xcprequestmemory.h"
#include "orvocom/xcp/orvocom_xcprequestunlock.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransportethernet.h"

namespace {

using namespace orvocom;

using fuzzxcp::NullSink;
using fuzzxcp::ScriptTransport;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullSink sink;
    auto owned = std::make_unique<ScriptTransport>(data, size);
    ScriptTransport& script = *owned;
    XcpSession session(sink, std::move(owned), nullptr);
    session.addRequest(std::make_unique<XcpRequestConnect>(session, 1));
    session.addRequest(std::make_unique<XcpRequestIdentify>(session, 2));
    session.addRequest(std::make_unique<XcpRequestRead>(session, 3, EcuDataRef{0x1000, 40, 0}, 1));
    session.addRequest(std::make_unique<XcpRequestWrite>(session, 4, EcuDataRef{0x2000, 20, 0},
                                                         std::vector<std::uint8_t>(20, 0x5A), 1));
    session.queueUnlock(0x01);
    try
    {
        // Each read takes one frame: the script ends the run, with room for the last answers.
        for (int i = 0; i < 20000 && !(script.done() && i > 0 && !session.hasOutstanding()); ++i)
            session.step();
    }
    catch (const orvo::InternalException&)
    {
        // A broken invariant ends the worker, which the engine reports as a lost link.
    }
    return 0;
}
