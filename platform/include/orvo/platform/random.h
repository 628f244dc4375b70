#pragma once
// Stands in for the system random generator and the RPC UUID functions: getrandom(2) and the
// UUID text form of the RPC runtime (8-4-4-4-12 lower-case hexadecimal groups).

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo::platform {

/// Fills the buffer from the kernel's generator; false when it cannot deliver.
bool randomBytes(void* buffer, std::size_t size);

/// The RPC UUID record: fields little-endian in memory.
struct RpcUuid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};
static_assert(sizeof(RpcUuid) == 16);

inline constexpr long RpcOk = 0;
inline constexpr long RpcInvalidStringUuid = 1705;
inline constexpr long RpcNoRandomness = 1781;

/// A random (version 4) UUID; RpcOk on success.
long uuidCreate(RpcUuid& uuid);
/// The 36-character text form.
std::string uuidToString(const RpcUuid& uuid);
/// Reads exactly the 36-character form (either case); RpcOk on success, the value untouched otherwise.
long uuidFromString(const std::string& text, RpcUuid& uuid);

} // namespace orvo::platform
