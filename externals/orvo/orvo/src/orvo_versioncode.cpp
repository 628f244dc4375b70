#include "orvo/orvo_versioncode.h"

namespace orvo {

namespace {

bool appendCodeDigit(std::int32_t& number, char ch)
{
    const std::int32_t base = number < 0 ? 0 : number;
    if (base > (INT32_MAX - (ch - '0')) / 10)
        return false; // too long to be a version number
    number = base * 10 + (ch - '0');
    return true;
}

} // namespace

bool VersionCode::parse(const std::string& input)
{
    enum { Before, Major, Minor } state = Before;
    std::int32_t maj = -1;
    std::int32_t min = -1;
    char sep = 0;
    bool valid = true;
    for (const char ch : input) {
        const bool digit = ch >= '0' && ch <= '9';
        if (state == Before) {
            if (digit) {
                state = Major;
                valid = appendCodeDigit(maj, ch);
            }
        } else if (state == Major) {
            if (digit) {
                valid = appendCodeDigit(maj, ch);
            } else {
                sep = ch;
                state = Minor;
            }
        } else {
            valid = digit && appendCodeDigit(min, ch);
        }
        if (!valid)
            break;
    }
    if (valid && maj >= 0 && min >= 0) {
        text = input;
        major = maj;
        minor = min;
        separator = sep;
        return true;
    }
    text.clear();
    major = -1;
    minor = -1;
    separator = 0;
    return false;
}

} // namespace orvo
