#pragma once
// Turns the raw reply bytes of one definition channel into its value and a value into the
// channel's raw bytes. The raw decoding is copied out of the definition when the converter is
// made, so the engine thread may use it; the scaled value goes through the definition object
// and belongs to the GUI thread.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_fieldcodec.h"

namespace orvocom {

class EcuObject;

class ChannelValueConverter
{
public:
    /// Not valid.
    ChannelValueConverter() = default;
    /// Not valid for a null object or one without an address. GUI thread.
    explicit ChannelValueConverter(const EcuObject* object);

    bool valid() const { return m_valid; }
    const EcuDataRef& code() const { return m_code; }

    /// The raw value as an integer (any thread); 0 when fewer bytes than the raw size came.
    std::int64_t rawValue(const std::uint8_t* bytes, std::size_t count) const;
    /// The channel's value, floating results truncated (GUI thread); the raw value once the
    /// definition object is gone.
    std::int64_t value(const std::uint8_t* bytes, std::size_t count) const;
    /// The channel's raw bytes for a value (GUI thread); empty when not valid.
    std::vector<std::uint8_t> encode(double value) const;

private:
    orvo::GuardedPtr<const EcuObject> m_object;
    EcuDataRef m_code;
    orvo::FieldCodec m_codec;
    std::uint32_t m_rawType = 0;
    std::uint32_t m_rawBytes = 0;
    bool m_valid = false;
};

} // namespace orvocom
