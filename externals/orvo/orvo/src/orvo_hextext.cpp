#include "orvo/orvo_hextext.h"

namespace orvo {

namespace {

std::string toHex(const void* bytes, std::size_t length, const char* digits)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::string out(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 0xF];
    }
    return out;
}

} // namespace

std::string BytesToHex(const void* bytes, std::size_t length)
{
    return toHex(bytes, length, "0123456789abcdef");
}

std::string BytesToHexUpper(const void* bytes, std::size_t length)
{
    return toHex(bytes, length, "0123456789ABCDEF");
}

String Sha1Text(const std::uint8_t digest[20])
{
    return String(BytesToHexUpper(digest, 20).c_str());
}

bool HexDigitValue(char ch, std::uint8_t& value)
{
    if (ch >= '0' && ch <= '9')
        value = std::uint8_t(ch - '0');
    else if (ch >= 'A' && ch <= 'F')
        value = std::uint8_t(ch - 'A' + 10);
    else if (ch >= 'a' && ch <= 'f')
        value = std::uint8_t(ch - 'a' + 10);
    else
        return false;
    return true;
}

bool HexByte(char high, char low, std::uint8_t& byte)
{
    std::uint8_t h = 0, l = 0;
    if (!HexDigitValue(high, h) || !HexDigitValue(low, l))
        return false;
    byte = std::uint8_t(h << 4 | l);
    return true;
}

std::uint8_t HexPairValue(char high, char low)
{
    std::uint8_t h = 0, l = 0;
    HexDigitValue(high, h);
    HexDigitValue(low, l);
    return std::uint8_t(h << 4 | l);
}

std::vector<std::uint8_t> FromHex(const std::string& text)
{
    std::vector<std::uint8_t> out((text.size() + 1) / 2, 0);
    if (text.size() % 2)
        return out;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!HexByte(text[2 * i], text[2 * i + 1], out[i])) {
            out[i] = 0;
            break;
        }
    return out;
}

} // namespace orvo
