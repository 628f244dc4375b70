#pragma once
// Element encodings of definition objects over the definition archive: little-endian integers,
// counted vectors and maps, fixed byte arrays. A read that would run past the data throws
// orvo::ArchiveReadFailException and leaves a vector or map destination empty.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvocom {

class KivArchive;

using StringPairs = std::map<orvo::String, orvo::String>;

void serializeInt32(KivArchive& ar, std::int32_t& value);
void serializeInt32(KivArchive& ar, std::uint32_t& value);
void serializeInt16(KivArchive& ar, std::int16_t& value);
void serializeInt16(KivArchive& ar, std::uint16_t& value);
/// Two bytes, sign-extended into the 32-bit field when read.
void serializeInt16(KivArchive& ar, std::int32_t& value);
void serializeUInt32Vector(KivArchive& ar, std::vector<std::uint32_t>& values);
void serializeStringPairs(KivArchive& ar, StringPairs& pairs);
void serializeByteVector(KivArchive& ar, std::vector<std::uint8_t>& bytes);
/// Exactly the array's length, no count.
void serializeFixedBytes(KivArchive& ar, std::span<std::uint8_t> bytes);

} // namespace orvocom
