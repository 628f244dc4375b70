#include "orvocom/orvocom_kivelements.h"

#include <cstring>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitid.h"
#include "orvocom/orvocom_kivarchive.h"

#include <algorithm>

namespace orvocom {

namespace {

template <class T>
void moveLittleEndian(KivArchive& ar, T& value)
{
    using U = std::make_unsigned_t<T>;
    std::uint8_t b[sizeof(T)];
    if (ar.isLoading()) {
        ar.readBytes(b, sizeof(T));
        U v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = U(v | U(U(b[i]) << (8 * i)));
        value = T(v);
    } else {
        const U v = U(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            b[i] = std::uint8_t(v >> (8 * i));
        ar.writeBytes(b, sizeof(T));
    }
}

std::uint32_t readCount(KivArchive& ar, std::size_t minimumElementSize)
{
    std::uint32_t count = 0;
    ar.moveCount(count);
    // A forged count must not make us allocate for data that is not there.
    if (!ar.canRead(count, minimumElementSize))
        throw orvo::ArchiveReadFailException();
    return count;
}

} // namespace

void serializeInt32(KivArchive& ar, std::int32_t& value)
{
    moveLittleEndian(ar, value);
}

void serializeInt32(KivArchive& ar, std::uint32_t& value)
{
    moveLittleEndian(ar, value);
}

void serializeInt16(KivArchive& ar, std::int16_t& value)
{
    moveLittleEndian(ar, value);
}

void serializeInt16(KivArchive& ar, std::uint16_t& value)
{
    moveLittleEndian(ar, value);
}

void serializeDouble(KivArchive& ar, double& value)
{
    std::uint8_t b[8];
    std::memcpy(b, &value, 8);
    ar.moveBytes(b, 8);
    std::memcpy(&value, b, 8);
}

void serializeInt16(KivArchive& ar, std::int32_t& value)
{
    std::int16_t v = std::int16_t(value);
    moveLittleEndian(ar, v);
    if (ar.isLoading())
        value = v;
}

void serializeUInt32Vector(KivArchive& ar, std::vector<std::uint32_t>& values)
{
    if (!ar.isLoading()) {
        std::uint32_t count = std::uint32_t(values.size());
        ar.moveCount(count);
        for (std::uint32_t& v : values)
            moveLittleEndian(ar, v);
        return;
    }
    values.clear();
    std::vector<std::uint32_t> read(readCount(ar, 4));
    for (std::uint32_t& v : read)
        moveLittleEndian(ar, v);
    values = std::move(read);
}

void serializeStringPairs(KivArchive& ar, StringPairs& pairs)
{
    if (!ar.isLoading()) {
        std::uint32_t count = std::uint32_t(pairs.size());
        ar.moveCount(count);
        for (const auto& [key, value] : pairs) {
            ar.writeText(key);
            ar.writeText(value);
        }
        return;
    }
    pairs.clear();
    // Every text takes at least its 4-byte length.
    const std::uint32_t count = readCount(ar, 8);
    StringPairs read;
    for (std::uint32_t i = 0; i < count; ++i) {
        orvo::String key, value;
        ar.readText(key);
        ar.readText(value);
        read.insert_or_assign(std::move(key), std::move(value));
    }
    pairs = std::move(read);
}

void serializeTextList(KivArchive& ar, std::vector<orvo::String>& texts)
{
    if (!ar.isLoading()) {
        std::uint32_t count = std::uint32_t(texts.size());
        ar.moveCount(count);
        for (const orvo::String& t : texts)
            ar.writeText(t);
        return;
    }
    texts.clear();
    const std::uint32_t count = readCount(ar, 4);
    std::vector<orvo::String> read(count);
    for (orvo::String& t : read)
        ar.readText(t);
    texts = std::move(read);
}

void serializeByteVector(KivArchive& ar, std::vector<std::uint8_t>& bytes)
{
    if (!ar.isLoading()) {
        std::uint32_t count = std::uint32_t(bytes.size());
        ar.moveCount(count);
        ar.writeBytes(bytes.data(), bytes.size());
        return;
    }
    bytes.clear();
    std::vector<std::uint8_t> read(readCount(ar, 1));
    ar.readBytes(read.data(), read.size());
    bytes = std::move(read);
}

void serializeFixedBytes(KivArchive& ar, std::span<std::uint8_t> bytes)
{
    ar.moveBytes(bytes.data(), bytes.size());
}

void serializeTyped(KivArchive& ar, Var& value)
{
    std::uint16_t type = std::uint16_t(value.type);
    moveLittleEndian(ar, type);
    const std::size_t size = std::min<std::size_t>(type & 0x0F, 8);
    std::uint8_t b[8] = {};
    if (!ar.isLoading()) {
        for (std::size_t i = 0; i < size; ++i)
            b[i] = std::uint8_t(value.payload >> (8 * i));
        ar.writeBytes(b, size);
        return;
    }
    ar.readBytes(b, size);
    std::uint64_t payload = 0;
    for (std::size_t i = 0; i < size; ++i)
        payload |= std::uint64_t(b[i]) << (8 * i);
    if ((type & 0xC0) == 0x80 && size != 0 && size < 8 && (b[size - 1] & 0x80) != 0)
        payload |= ~std::uint64_t(0) << (8 * size);
    value = Var(payload, type);
}

void serializeLegacyDouble(KivArchive& ar, Var& value)
{
    std::uint64_t bits = ar.isLoading() ? 0 : Var::fromDouble(value.toDouble()).payload;
    moveLittleEndian(ar, bits);
    if (ar.isLoading())
        value = Var(bits, Var::Double);
}

void serializeLegacyInt32(KivArchive& ar, Var& value)
{
    std::int32_t n = ar.isLoading() ? 0 : value.toInt();
    moveLittleEndian(ar, n);
    if (ar.isLoading())
        value = Var::fromInt32(n);
}

void serializeRawBytes(KivArchive& ar, Var& value)
{
    moveLittleEndian(ar, value.payload);
}

void serializeBool(KivArchive& ar, bool& value)
{
    std::uint8_t b = value ? 1 : 0;
    ar.moveBytes(&b, 1);
    if (ar.isLoading())
        value = b != 0;
}

void serializeLimit(KivArchive& ar, Var& value, std::int32_t sentinel)
{
    if (ar.version() >= FirstTypedLimitVersion) {
        serializeTyped(ar, value);
        return;
    }
    std::int32_t n = value.isUndefined() ? sentinel : value.toInt();
    serializeInt32(ar, n);
    if (!ar.isLoading())
        return;
    if (n == sentinel || (ar.version() == LimitSentinelZeroVersion && n == 0))
        value = Var();
    else
        value = Var::fromInt32(n);
}

void serializeBitMask32(KivArchive& ar, std::uint64_t& mask)
{
    std::uint32_t low = std::uint32_t(mask);
    if (!ar.isLoading() && (mask >> 32) != 0)
        ar.warn(orvo::translate(orvo::String("bitmask value is to large to be stored in archive")));
    moveLittleEndian(ar, low);
    if (ar.isLoading())
        mask = low;
}

void serializeFunctionTableEntries(KivArchive& ar, std::vector<FunctionTable::Entry>& entries)
{
    if (!ar.isLoading()) {
        std::uint32_t count = std::uint32_t(entries.size());
        ar.moveCount(count);
        for (FunctionTable::Entry& e : entries)
            e.serialize(ar);
        return;
    }
    entries.clear();
    std::vector<FunctionTable::Entry> read(readCount(ar, FunctionTable::Entry::minimumStoredSize(ar.version())));
    for (FunctionTable::Entry& e : read)
        e.serialize(ar);
    entries = std::move(read);
}

void serializeComCode(KivArchive& ar, EcuDataRef& ref)
{
    if (ar.version() < FirstLongComCodeVersion) {
        std::uint16_t words[5] = {};
        if (!ar.isLoading()) {
            if (ref.size > 2)
                throw orvo::ArchiveException(orvo::String(
                    "Cannot write old style com code for data references that are larger than 2 bytes"));
            words[0] = std::uint16_t((ref.address >> 8) & 0xFF);
            words[1] = std::uint16_t(ref.address & 0xFF);
            words[2] = ref.size == 2 ? 1 : 0;
            words[3] = 1;
            words[4] = 1;
        }
        for (std::uint16_t& w : words)
            serializeInt16(ar, w);
        if (ar.isLoading()) {
            ref.address = std::uint32_t((words[0] & 0xFF) << 8 | (words[1] & 0xFF));
            ref.size = words[2] != 0 ? 2 : 1;
        }
        return;
    }
    serializeInt32(ar, ref.address);
    serializeInt32(ar, ref.size);
    if (ar.version() >= FirstAddressExtensionVersion)
        serializeInt16(ar, ref.addressExtension);
    else if (!ar.isLoading() && ref.addressExtension != 0)
        ar.warn(orvo::translate("Address extension can't be stored in KIV versions prior to 3.32"));
}

void serializeUnits(KivArchive& ar, orvo::units::UnitID& units)
{
    if (ar.version() >= FirstUnitQuantityVersion) {
        ar.moveText(units.unit);
        ar.moveText(units.quantity);
        return;
    }
    std::uint8_t bytes[6] = {};
    if (!ar.isLoading()) {
        const std::string ansi = orvo::ToAnsi(units.unit);
        std::copy_n(ansi.begin(), std::min<std::size_t>(ansi.size(), 6), bytes);
    }
    ar.moveBytes(bytes, 6);
    if (ar.isLoading()) {
        std::size_t n = 0;
        while (n < 6 && bytes[n] != 0)
            ++n;
        units.unit = orvo::String(orvo::FromAnsi(reinterpret_cast<const char*>(bytes), n));
        units.quantity.clear();
    }
}

} // namespace orvocom
