#include "orvo/orvo_jsonnumber.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace orvo {

char* FormatJsonDouble(double value, char* buffer)
{
    if (!std::isfinite(value))
        return nullptr;
    // The shortest form takes at most 24 characters, so the ".0" always fits.
    char* const end = std::to_chars(buffer, buffer + 30, value).ptr;
    for (const char* p = buffer; p != end; ++p)
        if (*p == '.' || *p == 'e')
            return end;
    end[0] = '.';
    end[1] = '0';
    return end + 2;
}

bool AppendJsonDouble(double value, std::string& out)
{
    char buffer[32];
    const char* const end = FormatJsonDouble(value, buffer);
    if (!end)
        return false;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    return true;
}

bool ReadJsonDouble(std::string_view text, double& value)
{
    const char* begin = text.data();
    const char* const end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    // Only digits and a point may lead: from_chars would also take "inf", "nan" and hex floats.
    const char* lead = begin != end && *begin == '-' ? begin + 1 : begin;
    if (lead == end || !((*lead >= '0' && *lead <= '9') || *lead == '.'))
        return false;
    const auto r = std::from_chars(begin, end, value);
    if (r.ptr != end)
        return false;
    if (r.ec == std::errc())
        return true;
    if (r.ec != std::errc::result_out_of_range)
        return false;
    // Beyond the range: strtod's infinity or zero, with the sign, in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(begin, end);
    value = strtod_l(copy.c_str(), nullptr, cLocale);
    return true;
}

} // namespace orvo
