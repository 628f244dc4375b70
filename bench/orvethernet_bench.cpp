// Request round trips over the Ethernet ECU link on loopback, against an ECU thread that
// answers every request at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../ecu-core/tests/comms/orvocom_test_ecuresponder.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_portadapterorvethernet.h"

namespace {

void BM_OrvEthernetRoundTrip(benchmark::State& state)
{
    orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
    orvocom::test::EcuResponder ecu;
    orvocom::OrvEthernetSettings settings;
    settings.port = ecu.port();
    orvocom::PortAdapterOrvEthernet adapter(settings);
    if (adapter.open() != 0)
    {
        state.SkipWithError("open failed");
        return;
    }
    const std::vector<std::uint8_t> request(std::size_t(state.range(0)), 0x5A);
    std::vector<std::uint8_t> reply;
    orvo::PortCanRunCheckerAlways always;
    adapter.setTimeout(1000); // a loaded machine should not turn into lost replies
    std::int64_t failed = 0;
    for (auto _ : state)
    {
        adapter.setExpectedReplyLength(unsigned(request.size()));
        adapter.writeAll(request);
        reply.clear();
        if (adapter.readAppend(reply, unsigned(request.size()), always) != 0 || reply.size() != request.size())
            ++failed;
    }
    state.counters["failed"] = double(failed);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_OrvEthernetRoundTrip)->Arg(8)->Arg(256)->Arg(560)->UseRealTime();

} // namespace
