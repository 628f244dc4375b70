// The simulated ECU's request serving on arbitrary bytes from the host: the first byte chooses
// whether the ECU is secured and how far its COMOK count is; the rest is the host's stream (at
// most 4096 bytes, one queue's worth). The simulator answers, refuses or ignores, but always
// comes back to its loop, and never answers more than it can explain.
#include "teskv4/ecusimulation.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../teskv4/tests/ecusim_testdefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4097)
        return 0;
    static orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv = [] {
        auto k = ecusimtest::makeDefinition();
        ecusimtest::addChannel(*k, L"ISP Enable Code", 0x50, 1);
        ecusimtest::addChannel(*k, L"Run Time", 0x30, 2);
        return k;
    }();
    EcuSimulation sim(EcuSimulation::SerialKind);
    sim.setReadWait(std::chrono::milliseconds(0));
    sim.loadDefinition("COM", kiv.get());
    sim.setIdentity(ecusimtest::makeIdentity(std::uint8_t(0x90 | (data[0] & 0x06))));
    for (std::size_t i = 0; i < 6; ++i)
        sim.memory().writeBytes(orvocom::EcuDataRef{std::uint32_t(ecusimtest::kPassword + i), 1, 0},
                                &ecusimtest::kPasswordBytes[i], orvocom::KeepState, false);
    const std::uint8_t comok = std::uint8_t((data[0] >> 4) & 0x03);
    sim.memory().writeBytes(orvocom::EcuDataRef{ecusimtest::kComok, 1, 0}, &comok, orvocom::KeepState, false);
    if (data[0] & 0x01)
        sim.setSecured(true);

    sim.write(data + 1, unsigned(size - 1), nullptr);
    std::size_t answered = 0;
    // A pass that takes no byte, answers nothing and keeps the state ends the run; the bound
    // keeps a bug from hanging it.
    for (std::size_t pass = 0; pass < 2 * size + 8 && (sim.queuedRequestBytes() > 0 || sim.state() != 0); ++pass)
    {
        const std::size_t before = sim.queuedRequestBytes();
        const int state = sim.state();
        sim.serveOnce();
        const std::size_t got = sim.takeAnswers().size();
        answered += got;
        if (got == 0 && sim.queuedRequestBytes() == before && sim.state() == state)
            break;
    }
    // The largest answers: an extended read of 32768 bytes, or a 512-byte block per byte sent.
    if (answered > (size + 1) * (32768 + 520))
        std::abort();
    return 0;
}
