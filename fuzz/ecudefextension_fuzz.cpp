// Extension documents (the pin-out definition) as any bytes, merged over a first document: a
// document is either merged or refused with the reader's error, and a refused one changes
// nothing; pins found by number and the option groups answer afterwards.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvocom/orvocom_ecudefextension.h"

namespace {

// Enough of the content to see whether a document changed it.
std::string extensionSummary(const orvocom::EcuDefExtension& ext)
{
    std::string s = ext.ecuFamily() + "|" + std::to_string(ext.connectors().size());
    for (const auto& c : ext.connectors()) {
        s += "|" + c->id + ":" + std::to_string(c->sections.size());
        for (const auto& section : c->sections)
            for (const auto& p : section->pins)
                s += "," + p->id + "/" + p->func + "/" + std::to_string(p->dir) + "/" + std::to_string(p->usedIf.size());
    }
    s += "|" + std::to_string(ext.timers().size()) + "|" + std::to_string(ext.a2ds().size()) + "|" +
         std::to_string(ext.systemConstants().size());
    for (const auto& g : ext.content().optionGroups)
        s += "|" + std::to_string(g.includePatterns.size()) + "/" + std::to_string(g.excludePatterns.size());
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ext = orvocom::EcuDefExtension::create();
    ext->load(R"({"ecu_family": "base", "connectors": {"id": "J1", "sections": {"id": "A",
                  "pins": [{"id": "1", "a2d": 0, "used_if": {"expr": "1"}}]}}, "pwm_options": "PWM$N"})",
              L"base.orvoedx");
    const std::string before = extensionSummary(*ext);
    bool refused = false;
    try {
        ext->load(text, L"fuzz.orvoedx");
    } catch (const orvo::Exception& e) {
        refused = true;
        if (e.message().empty())
            std::abort(); // every refusal says why
    } catch (const orvo::narrow_cast_error&) {
        refused = true;
    } catch (const orvo::JsonException&) {
        refused = true;
    } catch (const std::exception&) {
        std::abort(); // a failure path nobody knows of
    }
    if (refused && extensionSummary(*ext) != before)
        std::abort();
    for (std::int32_t n = -1; n < 4; ++n) {
        ext->findPinByA2D(n);
        ext->findPinBySwitch(n);
        ext->findPinByPwm(n);
        ext->findPinByOutPin(n);
    }
    for (const auto& c : ext->connectors())
        for (const auto& section : c->sections) {
            if (section->connector.lock() != c)
                std::abort();
            for (const auto& p : section->pins)
                if (p->section.lock() != section)
                    std::abort();
        }
    return 0;
}
