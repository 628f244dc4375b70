#include "orvocom/orvocom_bytesizetext.h"

namespace orvocom {

orvo::String formatByteSize(std::uint64_t bytes)
{
    constexpr std::uint64_t kKi = 1024;
    if (bytes < kKi)
        return orvo::String("%0 B").arg(bytes).str();
    static const struct
    {
        std::uint64_t unit;
        const char* text;
    } units[] = {
        {kKi * kKi * kKi * kKi, "%0 TiB"},
        {kKi * kKi * kKi, "%0 GiB"},
        {kKi * kKi, "%0 MiB"},
        {kKi, "%0 KiB"},
    };
    for (const auto& u : units)
        if (bytes >= u.unit)
            return orvo::String(u.text).arg(double(bytes) / double(u.unit), 'f', 2).str();
    return {};
}

} // namespace orvocom
