#include "orvo/orvo_jsonnumber.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace orvo {

bool AppendJsonDouble(double value, std::string& out)
{
    if (!std::isfinite(value))
        return false;
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
    for (const char* p = buffer; p != r.ptr; ++p)
        if (*p == '.' || *p == 'e')
            return true;
    out += ".0";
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
