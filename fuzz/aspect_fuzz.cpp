// Partial calibrations in the legacy form (a calibration data file with the list of selected
// objects) from arbitrary bytes, through the definition the loader finds. Every input ends in an
// aspect or an error; whatever loads saves in the same form and loads again.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "aspect_fuzz_common.h"
#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibrationaspect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::aspectDefinitionLoaded();
    static fuzz::ScratchFolder folder;
    const auto path = folder.write("in.aspect", data, size);
    std::vector<orvo::String> messages;
    orvocom::CalibrationAspect aspect;
    const bool loaded = fuzz::loadAspect(aspect, path, messages);
    if (loaded) {
        const orvo::String again = orvo::FromUtf8((folder.path() / "out.aspect").string());
        try {
            aspect.save(again, messages);
            orvocom::CalibrationAspect back;
            back.load(again, messages);
        } catch (const std::exception&) {
            std::abort();
        }
    }
    return 0;
}
