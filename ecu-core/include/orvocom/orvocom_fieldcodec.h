#pragma once
// Encoding and decoding of one value through a compiled field layout (bit field, byte order, sign).

#include <cstdint>

#include "orvo/orvo_rawfieldlayout.h"
#include "orvo/orvocom_rawfielddefinition.h"

namespace orvo {

using FieldLayout = orvocom::RawFieldDefinition;

class FieldCodec
{
public:
    FieldCodec() = default;
    /// A byteSize other than 0 overrides the layout's; a reversed byte order then reverses the
    /// overriding count of bytes.
    explicit FieldCodec(const FieldLayout& layout, std::uint8_t byteSize = 0)
        : m_layout(layout, byteSize, RawFieldLayout::ReversedCount::Effective)
    {
    }

    std::uint64_t decode(std::uint64_t payload) const;
    /// The field in place with all other bits 0; the caller merges it into the stored word.
    std::uint64_t encode(std::uint64_t value) const;

    std::uint64_t mask() const { return m_layout.mask; }
    std::uint64_t signBit() const { return m_layout.signBit; }
    const RawFieldLayout& layout() const { return m_layout; }

private:
    RawFieldLayout m_layout;
};

} // namespace orvo
