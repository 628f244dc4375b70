#include "orvocom/orvocom_firmwarecandidate.h"

#include <algorithm>
#include <cctype>

#include "orvocom/orvocom_editdistance.h"

namespace orvocom {

namespace {

std::string lower(const std::string& s)
{
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return out;
}

int rank(std::uint32_t position)
{
    switch (position) {
    case 0:
        return 0;
    case 0x200:
        return 1;
    case 0x4000:
        return 2;
    case 0x5000:
        return 3;
    default:
        return 4;
    }
}

} // namespace

bool FirmwareCandidate::lessByName(const FirmwareCandidate& a, const FirmwareCandidate& b, const std::string& reference)
{
    const std::string ref = lower(reference);
    const std::size_t da = editDistance(lower(a.text), ref);
    const std::size_t db = editDistance(lower(b.text), ref);
    if (da != db)
        return da < db;
    return a.text < b.text;
}

bool FirmwareCandidate::lessByPosition(const FirmwareCandidate& a, const FirmwareCandidate& b)
{
    return rank(a.position) < rank(b.position);
}

} // namespace orvocom
