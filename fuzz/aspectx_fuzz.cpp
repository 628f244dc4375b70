// Partial calibrations in the XML form from arbitrary bytes: the file read as an aspect, and the
// bytes read as a values text of a three-axis item. Every input ends in an aspect or an error;
// whatever loads applies to a calibration, saves and loads again.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "aspect_fuzz_common.h"
#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibrationaspect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvocom::Kiv& kiv = fuzz::aspectDefinitionLoaded();
    static fuzz::ScratchFolder folder;
    const auto path = folder.write("in.aspectx", data, size);
    std::vector<orvo::String> messages;
    orvocom::CalibrationAspect aspect;
    const bool loaded = fuzz::loadAspect(aspect, path, messages);
    if (loaded) {
        auto cal = orvocom::Calibration::create(&kiv);
        aspect.applyTo(*cal);
        // What was read writes and reads again.
        const orvo::String again = orvo::FromUtf8((folder.path() / "out.aspectx").string());
        try {
            aspect.save(again, messages);
            orvocom::CalibrationAspect back;
            back.load(again, messages);
            if (back.itemCount() != aspect.itemCount())
                std::abort();
        } catch (const std::exception&) {
            std::abort();
        }
    }
    const auto item = orvocom::CalibrationAspect::createItem();
    item->name = L"item";
    item->dims = {4, 3, 2};
    try {
        orvocom::CalibrationAspect::parseValuesText(*item, std::string(reinterpret_cast<const char*>(data), size));
        if (item->texts.size() != item->values.size())
            std::abort();
    } catch (const orvo::Exception&) {
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
