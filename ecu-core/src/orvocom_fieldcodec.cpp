#include "orvocom/orvocom_fieldcodec.h"

namespace orvo {

namespace {

std::uint64_t shuffle(std::uint64_t payload, std::uint64_t control)
{
    std::uint64_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const std::uint8_t c = std::uint8_t(control >> (8 * i));
        if (c & 0x80)
            continue;
        result |= ((payload >> (8 * (c & 7))) & 0xFF) << (8 * i);
    }
    return result;
}

// Shifts of 64 or more leave nothing rather than being undefined.
std::uint64_t shl(std::uint64_t v, unsigned n) { return n >= 64 ? 0 : v << n; }
std::uint64_t shr(std::uint64_t v, unsigned n) { return n >= 64 ? 0 : v >> n; }

} // namespace

std::uint64_t FieldCodec::decode(std::uint64_t payload) const
{
    std::uint64_t v = shuffle(payload, m_layout.swizzle.value);
    v = shr(shl(v, m_layout.shiftLeft), m_layout.shiftRight);
    v &= m_layout.mask;
    const std::uint64_t t = v & m_layout.signBit;
    return v | (~t + 1);
}

std::uint64_t FieldCodec::encode(std::uint64_t value) const
{
    std::uint64_t v = value & m_layout.mask;
    v = shr(shl(v, m_layout.shiftRight), m_layout.shiftLeft);
    // Encoding inverts the decode shuffle: source byte c of the word goes back to slot c.
    std::uint64_t result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const std::uint8_t c = std::uint8_t(m_layout.swizzle.value >> (8 * i));
        if (c & 0x80)
            continue;
        result |= ((v >> (8 * i)) & 0xFF) << (8 * (c & 7));
    }
    return result;
}

} // namespace orvo
