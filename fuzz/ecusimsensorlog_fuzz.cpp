// The simulator's sensor-replay loader on arbitrary bytes taken as an STF log: read from memory,
// resolved against a definition with the channels "rpm" and "map", sampled and converted at a
// few times; then the same bytes as a file through the replay, ticked into a calibration.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "corvane5/corvane5_legacysession.h"
#include "fuzz_scratch.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "teskv4/ecusimsensorreplay.h"

namespace {

struct Memory
{
    Memory()
    {
        kiv->addItem(std::make_unique<orvocom::Parameter>(nullptr, L"rpm", orvocom::EcuDataRef{0x200, 1, 0}));
        kiv->addItem(std::make_unique<orvocom::Parameter>(nullptr, L"map", orvocom::EcuDataRef{0x210, 2, 0}));
        calibration = orvocom::Calibration::create(kiv.get());
        kiv->setCalibration(calibration.get());
    }

    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
    orvo::RefCountedGuardedPtr<orvocom::Calibration> calibration;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Memory memory;
    static fuzz::ScratchFolder scratch;

    Corvane5::LegacySession file;
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.size = size;
    options.source = data;
    if (file.open(options) != 0)
        return 0;
    LogData log;
    const bool loaded = log.read(file);
    file.close();
    if (!loaded)
        return 0;
    log.resolveTargets(memory.kiv.get());
    for (const auto& output : log.outputs) {
        for (std::int64_t ms : {std::int64_t(0), std::int64_t(1), std::int64_t(999), std::int64_t(1) << 40})
            (void)output->sampleAt(ms);
        for (const auto& sensor : output->sensors)
            for (double x : {-1.0, 0.0, 7.5, 65535.0, 1e300})
                (void)sensor->convert(x);
    }

    std::int64_t now = 0;
    EcuSimSensorReplay replay([&now] { return now; });
    const std::filesystem::path path = scratch.write("log.stf", data, size);
    if (replay.load(orvo::String(path.wstring()), memory.kiv.get()) && replay.start())
        for (std::int64_t us : {0, 1500, 250000, 90000000})
        {
            now = us;
            replay.tick(*memory.calibration);
        }
    return 0;
}
