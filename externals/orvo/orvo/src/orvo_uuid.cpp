#include "orvo/orvo_uuid.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_exception.h"
#include "orvo/platform/random.h"

namespace orvo {

namespace {

platform::RpcUuid toRpc(const std::array<std::uint8_t, 16>& bytes)
{
    platform::RpcUuid u;
    std::memcpy(&u, bytes.data(), 16);
    return u;
}

} // namespace

Uuid::Uuid(unsigned flags)
{
    if (flags & Generate)
        generate();
}

bool Uuid::generate()
{
    platform::RpcUuid u;
    if (platform::uuidCreate(u) != platform::RpcOk)
        return false;
    std::memcpy(m_bytes.data(), &u, 16);
    return true;
}

bool Uuid::isNil() const
{
    for (const auto b : m_bytes)
        if (b != 0)
            return false;
    return true;
}

std::string Uuid::toNarrowString() const
{
    return platform::uuidToString(toRpc(m_bytes));
}

String Uuid::toString() const
{
    return String(toNarrowString().c_str());
}

String Uuid::toBracedString() const
{
    const String text = toString();
    if (text.empty())
        return text;
    return String(L"{") + text + L"}";
}

Uuid Uuid::fromString(const std::string& text)
{
    platform::RpcUuid u;
    if (platform::uuidFromString(text, u) != platform::RpcOk)
        throw Exception(String(L"Could not create UUID"));
    Uuid result;
    std::memcpy(result.m_bytes.data(), &u, 16);
    return result;
}

std::string Uuid::toPackedString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (const auto b : m_bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Uuid Uuid::fromPackedString(const std::string& text)
{
    if (text.size() != 32)
        throw Exception(String(L"Invalid packed uuid string"));
    Uuid result;
    for (std::size_t i = 0; i < 16; ++i)
        result.m_bytes[i] = std::uint8_t(std::max(0, HexDigitValue(std::uint8_t(text[2 * i]))) << 4 | std::max(0, HexDigitValue(std::uint8_t(text[2 * i + 1]))));
    return result;
}

} // namespace orvo
