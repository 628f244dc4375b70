#pragma once
// Element encodings of definition objects over the definition archive: little-endian integers,
// counted vectors and maps, fixed byte arrays. A read that would run past the data throws
// orvo::ArchiveReadFailException and leaves a vector or map destination empty.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_functiontable.h"

namespace orvo::units {
class UnitID;
}

namespace orvocom {

class KivArchive;

using StringPairs = std::map<orvo::String, orvo::String>;

void serializeInt32(KivArchive& ar, std::int32_t& value);
void serializeInt32(KivArchive& ar, std::uint32_t& value);
void serializeInt16(KivArchive& ar, std::int16_t& value);
/// Eight bytes as they lie in memory: the stored doubles of the records.
void serializeDouble(KivArchive& ar, double& value);
void serializeInt16(KivArchive& ar, std::uint16_t& value);
/// Two bytes, sign-extended into the 32-bit field when read.
void serializeInt16(KivArchive& ar, std::int32_t& value);
void serializeUInt32Vector(KivArchive& ar, std::vector<std::uint32_t>& values);
void serializeStringPairs(KivArchive& ar, StringPairs& pairs);
void serializeByteVector(KivArchive& ar, std::vector<std::uint8_t>& bytes);
/// A 32-bit count, then each text.
void serializeTextList(KivArchive& ar, std::vector<orvo::String>& texts);
/// Exactly the array's length, no count.
void serializeFixedBytes(KivArchive& ar, std::span<std::uint8_t> bytes);
/// A 16-bit type code, then as many payload bytes as the type's size (at most 8); signed types
/// are sign-extended when read.
void serializeTyped(KivArchive& ar, Var& value);
/// First definition-file version with the 32-bit communication-code form, and with the address extension.
constexpr std::int32_t FirstLongComCodeVersion = 17;
constexpr std::int32_t FirstAddressExtensionVersion = 33;

/// From V3.16 address and size as two 32-bit words, from V3.32 the extension after them; older
/// files hold five 16-bit words. A value a version cannot hold is left out with a warning, or
/// refused with orvo::ArchiveException when the old form cannot express the size.
void serializeComCode(KivArchive& ar, EcuDataRef& ref);
/// The older value forms: an 8-byte double (read as a double); an int32 (read as int32, written
/// truncated); the 8 payload bytes as they are; a bit mask as its low 32 bits (a mask with
/// higher bits is written with a warning, and reading clears them).
void serializeLegacyDouble(KivArchive& ar, Var& value);
void serializeLegacyInt32(KivArchive& ar, Var& value);
void serializeRawBytes(KivArchive& ar, Var& value);
void serializeBitMask32(KivArchive& ar, std::uint64_t& mask);
/// One byte, 0 or 1 when written, true for any non-zero byte when read.
void serializeBool(KivArchive& ar, bool& value);
/// First version whose limits are typed values; before it an int32 with the field's sentinel
/// for undefined (in V3.21 files a stored 0 is undefined too).
constexpr std::int32_t FirstTypedLimitVersion = 31;
constexpr std::int32_t LimitSentinelZeroVersion = 22;
constexpr std::int32_t MinimumSentinel = std::int32_t(0x80000000u);
constexpr std::int32_t MaximumSentinel = 0x7FFFFFFF;
void serializeLimit(KivArchive& ar, Var& value, std::int32_t sentinel);
/// First version whose units hold a quantity as well.
constexpr std::int32_t FirstUnitQuantityVersion = 25;
/// From V3.24 the unit and quantity texts, before a fixed six-byte unit text (reading clears
/// the quantity).
void serializeUnits(KivArchive& ar, orvo::units::UnitID& units);
/// A 32-bit count, then each entry in the table's entry form of the archive's version.
void serializeFunctionTableEntries(KivArchive& ar, std::vector<FunctionTable::Entry>& entries);

} // namespace orvocom
