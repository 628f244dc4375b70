#include "orvo/orvo_base64.h"

#include <array>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeReverse()
{
    std::array<std::int8_t, 256> r{};
    for (auto& v : r)
        v = -1;
    for (int i = 0; i < 64; ++i)
        r[static_cast<unsigned char>(kAlphabet[i])] = std::int8_t(i);
    return r;
}

constexpr auto kReverse = makeReverse();

[[noreturn]] void bad()
{
    throw Exception(translate(String("bad Base64 sequence")));
}

} // namespace

int Base64DecodeChar(char c)
{
    const int v = kReverse[static_cast<unsigned char>(c)];
    if (v < 0)
        bad();
    return v;
}

void Base64Encode(const void* bytes, std::size_t length, std::string& output)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    output.clear();
    output.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        output += kAlphabet[v >> 18];
        output += kAlphabet[(v >> 12) & 63];
        output += kAlphabet[(v >> 6) & 63];
        output += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        const std::uint32_t v = std::uint32_t(p[i]) << 16;
        output += kAlphabet[v >> 18];
        output += kAlphabet[(v >> 12) & 63];
        output += "==";
    } else if (length - i == 2) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8);
        output += kAlphabet[v >> 18];
        output += kAlphabet[(v >> 12) & 63];
        output += kAlphabet[(v >> 6) & 63];
        output += '=';
    }
}

void Base64Decode(const char* text, std::size_t length, std::vector<std::uint8_t>& output)
{
    // A ragged tail would otherwise be dropped silently.
    if (length % 4 != 0)
        bad();
    std::vector<std::uint8_t> out;
    out.reserve(length / 4 * 3);
    for (std::size_t i = 0; i < length; i += 4) {
        const bool last = i + 4 == length;
        const char* g = text + i;
        const int a = Base64DecodeChar(g[0]);
        const int b = Base64DecodeChar(g[1]);
        if (last && g[2] == '=' && g[3] == '=') {
            out.push_back(std::uint8_t((a << 2) | (b >> 4)));
            break;
        }
        const int c = Base64DecodeChar(g[2]);
        if (last && g[3] == '=') {
            out.push_back(std::uint8_t((a << 2) | (b >> 4)));
            out.push_back(std::uint8_t((b << 4) | (c >> 2)));
            break;
        }
        const int d = Base64DecodeChar(g[3]);
        out.push_back(std::uint8_t((a << 2) | (b >> 4)));
        out.push_back(std::uint8_t((b << 4) | (c >> 2)));
        out.push_back(std::uint8_t((c << 6) | d));
    }
    output.swap(out);
}

} // namespace orvo
