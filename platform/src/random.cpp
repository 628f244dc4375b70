#include "orvo/platform/random.h"

#include <cerrno>
#include <cstdio>

#include <sys/random.h>

namespace orvo::platform {

namespace {

int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool readHex(const std::string& text, std::size_t pos, std::size_t digits, std::uint64_t& value)
{
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int v = hexValue(text[pos + i]);
        if (v < 0)
            return false;
        value = (value << 4) | std::uint64_t(v);
    }
    return true;
}

} // namespace

bool randomBytes(void* buffer, std::size_t size)
{
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

long uuidCreate(RpcUuid& uuid)
{
    RpcUuid fresh;
    if (!randomBytes(&fresh, sizeof fresh))
        return RpcNoRandomness;
    fresh.data3 = std::uint16_t((fresh.data3 & 0x0FFF) | 0x4000);
    fresh.data4[0] = std::uint8_t((fresh.data4[0] & 0x3F) | 0x80);
    uuid = fresh;
    return RpcOk;
}

std::string uuidToString(const RpcUuid& u)
{
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(u.data1),
                  unsigned(u.data2), unsigned(u.data3), u.data4[0], u.data4[1], u.data4[2], u.data4[3], u.data4[4],
                  u.data4[5], u.data4[6], u.data4[7]);
    return std::string(text, 36);
}

long uuidFromString(const std::string& text, RpcUuid& uuid)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return RpcInvalidStringUuid;
    RpcUuid parsed;
    std::uint64_t v;
    if (!readHex(text, 0, 8, v))
        return RpcInvalidStringUuid;
    parsed.data1 = std::uint32_t(v);
    if (!readHex(text, 9, 4, v))
        return RpcInvalidStringUuid;
    parsed.data2 = std::uint16_t(v);
    if (!readHex(text, 14, 4, v))
        return RpcInvalidStringUuid;
    parsed.data3 = std::uint16_t(v);
    static constexpr std::size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v))
            return RpcInvalidStringUuid;
        parsed.data4[i] = std::uint8_t(v);
    }
    uuid = parsed;
    return RpcOk;
}

} // namespace orvo::platform
