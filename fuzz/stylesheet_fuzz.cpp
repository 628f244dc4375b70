// Feeds arbitrary bytes to the style-sheet reader: it must never throw, and whatever it accepts
// must read back the same from its own text form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvo/orvo_stylesheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using orvo::gui::wx::StyleSheet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StyleSheet sheet;
    if (!sheet.fromText(text))
        return 0;
    StyleSheet again;
    if (!again.fromText(sheet.toText()))
        __builtin_trap();
    if (again.values().size() != sheet.values().size())
        __builtin_trap();
    for (const auto& [key, value] : sheet.values()) {
        auto it = again.values().find(key);
        if (it == again.values().end() || it->second.text != value.text)
            __builtin_trap();
    }
    double number = 0;
    auto unit = orvo::gui::wx::StyleUnit::None;
    orvo::gui::wx::ParseStyleValue(text.substr(0, 200), number, unit);
    return 0;
}
