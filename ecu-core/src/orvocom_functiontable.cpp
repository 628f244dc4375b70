#include "orvocom/orvocom_functiontable.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom_datafilevalue.h"
#include "orvocom_varorder.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>

namespace orvocom {

namespace {

// The first version whose tables hold typed values, then the ones adding the error handling
// and the signed flag.
constexpr std::int32_t FirstTypedTableVersion = 31;
constexpr std::int32_t FirstErrorFieldsVersion = 33;
constexpr std::int32_t FirstSignedFlagVersion = 34;

bool lessOrEqual(const Var& a, const Var& b) { return a < b || a == b; }
bool greaterOrEqual(const Var& a, const Var& b) { return a > b || a == b; }

double snap(double t, bool interpolating)
{
    if (interpolating)
        return t;
    // Exactly half way takes the lower point.
    return t > 0.5 ? 1.0 : 0.0;
}

void serializeFlag(KivArchive& ar, bool& flag)
{
    std::uint8_t b = flag ? 1 : 0;
    ar.moveBytes(&b, 1);
    if (ar.isLoading())
        flag = b != 0;
}

// Value ids of the data-file form.
constexpr std::uint16_t PointsTid = 108;
constexpr std::uint16_t InterpolateVid = 6111;
constexpr std::uint16_t SignedVid = 1009;
constexpr std::uint16_t ErrorTextVid = 1027;
constexpr std::uint16_t ErrorValueVid = 1031;
constexpr std::uint16_t RawWordVid = 1025;
constexpr std::uint16_t RawDoubleVid = 1026;
constexpr std::uint16_t RawCodecVid = 6056;
constexpr std::uint16_t RawPayloadVid = 13502;
constexpr std::uint16_t RealVid = 1031;

const Var& smaller(const Var& a, const Var& b) { return b < a ? b : a; }
const Var& larger(const Var& a, const Var& b) { return b > a ? b : a; }

} // namespace

bool operator==(const FunctionTable::Entry& a, const FunctionTable::Entry& b)
{
    return a.raw == b.raw && a.real == b.real;
}

void FunctionTable::Entry::serialize(orvo::Archive& ar)
{
    if (ar.isLoading())
        reset();
    // A value stored without its type keeps the type of a new point.
    raw.serialize(ar, functionTableKey::raw, functionTableKey::rawType, raw.type);
    real.serialize(ar, functionTableKey::real, functionTableKey::realType, real.type);
}

void FunctionTable::Entry::serialize(KivArchive& ar)
{
    if (ar.isLoading())
        reset();
    if (ar.version() >= FirstTypedTableVersion) {
        serializeTyped(ar, raw);
        serializeTyped(ar, real);
    } else {
        serializeLegacyInt32(ar, raw);
        serializeLegacyDouble(ar, real);
    }
}

std::size_t FunctionTable::Entry::minimumStoredSize(std::int32_t version)
{
    // Two undefined typed values take their type codes only.
    return version >= FirstTypedTableVersion ? 4 : 12;
}

FunctionTable::FunctionTable(std::uint16_t n, const std::int32_t* raws, const float* reals)
{
    lowRaw = Var::fromInt32(raws[0]);
    highRaw = Var::fromInt32(raws[1]);
    lowReal = Var::fromDouble(reals[0]);
    highReal = Var::fromDouble(reals[1]);
    entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        entries[i].raw = Var::fromInt32(raws[i + 2]);
        entries[i].real = Var::fromFloat(reals[i + 2]);
    }
}

Var FunctionTable::rawToReal(const Var& x) const
{
    const std::size_t n = entries.size();
    bool below = false;
    if (n != 0) {
        const Entry& first = entries.front();
        if (first.raw == x)
            return first.real;
        below = first.raw > x;
        for (std::size_t i = 1; i < n; ++i) {
            const Entry& a = entries[i - 1];
            const Entry& b = entries[i];
            if ((below && lessOrEqual(b.raw, x)) || greaterOrEqual(b.raw, x)) {
                // Not limited to [0, 1]: below an ascending table the first segment extrapolates.
                const double t = snap(fraction(x, a.raw, b.raw), interpolate);
                return orvocom::interpolate(a.real, b.real, t);
            }
        }
    }
    if (!errorText.empty())
        return Var();
    if (errorValue.type != Var::Undefined)
        return errorValue;
    if (n != 0) {
        if (x < entries.front().raw)
            return entries.front().real;
        if (x > entries.back().raw)
            return entries.back().real;
    }
    return below ? lowReal : highReal;
}

Var FunctionTable::realToRaw(const Var& y) const
{
    const std::size_t n = entries.size();
    if (n == 0)
        return Var(0, Var::Int32);
    const Entry& first = entries.front();
    if (n == 1 || first.real == y)
        return first.raw;
    // A NaN lies in no segment and between no ends: no raw value stands for it.
    if (isFloatingType(y.type) && std::isnan(toDouble(y)))
        return Var();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Entry& a = entries[i];
        const Entry& b = entries[i + 1];
        if (a.real == b.real)
            continue;
        const double t = fraction(y, a.real, b.real);
        if (t >= 0.0 && t <= 1.0)
            return orvocom::interpolate(a.raw, b.raw, snap(t, interpolate));
    }
    const Entry& last = entries.back();
    const double t = std::clamp(fraction(y, first.real, last.real), 0.0, 1.0);
    return orvocom::interpolate(first.raw, last.raw, snap(t, interpolate));
}

void FunctionTable::sortByRaw()
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return sortsBefore(a.raw, b.raw); });
}

void FunctionTable::tidy()
{
    sortByRaw();
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

void FunctionTable::recomputeLimits()
{
    if (entries.empty()) {
        lowRaw = highRaw = lowReal = highReal = Var();
        return;
    }
    lowRaw = highRaw = entries.front().raw;
    lowReal = highReal = entries.front().real;
    for (const Entry& e : entries) {
        if (e.raw < lowRaw)
            lowRaw = e.raw;
        if (e.raw > highRaw)
            highRaw = e.raw;
        if (e.real < lowReal)
            lowReal = e.real;
        if (e.real > highReal)
            highReal = e.real;
    }
}

void FunctionTable::serialize(KivArchive& ar)
{
    // Read into a fresh table so that a truncated record leaves this one as it was.
    FunctionTable read;
    FunctionTable& t = ar.isLoading() ? read : *this;
    if (ar.version() >= FirstTypedTableVersion) {
        if (ar.version() >= FirstErrorFieldsVersion) {
            serializeFlag(ar, t.interpolate);
            ar.moveText(t.errorText);
            serializeTyped(ar, t.errorValue);
        }
        if (ar.version() >= FirstSignedFlagVersion)
            serializeFlag(ar, t.isSigned);
        serializeTyped(ar, t.lowRaw);
        serializeTyped(ar, t.highRaw);
        serializeTyped(ar, t.lowReal);
        serializeTyped(ar, t.highReal);
    } else {
        serializeLegacyInt32(ar, t.lowRaw);
        serializeLegacyInt32(ar, t.highRaw);
        serializeLegacyDouble(ar, t.lowReal);
        serializeLegacyDouble(ar, t.highReal);
    }
    serializeFunctionTableEntries(ar, t.entries);
    if (ar.isLoading())
        *this = std::move(read);
}

} // namespace orvocom

namespace orvocom {

Var FunctionTable::getRealMinimum() const
{
    Var m = smaller(lowReal, highReal);
    for (const Entry& e : entries)
        if (e.real < m)
            m = e.real;
    return m;
}

Var FunctionTable::getRealMaximum() const
{
    Var m = larger(lowReal, highReal);
    for (const Entry& e : entries)
        if (e.real > m)
            m = e.real;
    return m;
}

Var FunctionTable::minRaw() const
{
    Var m = lowRaw < highRaw ? lowRaw : highRaw;
    for (const Entry& e : entries)
        if (e.raw < m)
            m = e.raw;
    return m;
}

Var FunctionTable::maxRaw() const
{
    Var m = lowRaw > highRaw ? lowRaw : highRaw;
    for (const Entry& e : entries)
        if (e.raw > m)
            m = e.raw;
    return m;
}

namespace {

std::int32_t binaryInt(const Var& v)
{
    if (v.type == Var::Double || v.type == Var::Float) {
        // Truncation of a value outside int32 is undefined in C++; saturate instead.
        const double d = std::trunc(v.toDouble());
        if (!(d == d))
            return 0;
        return d <= -2147483648.0 ? INT32_MIN : d >= 2147483647.0 ? INT32_MAX : std::int32_t(d);
    }
    return std::int32_t(std::uint32_t(v.payload));
}

float binaryFloat(const Var& v)
{
    if (v.type == Var::Float || v.type == Var::Double)
        return float(v.toDouble());
    return v.isSigned() ? float(std::int64_t(v.payload)) : float(v.payload);
}

void appendLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace

void FunctionTable::writeBinary(std::vector<std::uint8_t>& out) const
{
    const std::size_t n = entries.size() & 0xFFFF;
    out.reserve(out.size() + 2 + 8 * (n + 2));
    auto putInt = [&out](const Var& v) { appendLittle(out, std::uint32_t(binaryInt(v)), 4); };
    auto putFloat = [&out](const Var& v) { appendLittle(out, std::bit_cast<std::uint32_t>(binaryFloat(v)), 4); };
    appendLittle(out, std::uint32_t(n), 2);
    putInt(lowReal);
    putInt(highReal);
    for (std::size_t i = 0; i < n; ++i)
        putInt(entries[i].real);
    putFloat(lowRaw);
    putFloat(highRaw);
    for (std::size_t i = 0; i < n; ++i)
        putFloat(entries[i].raw);
}

Var FunctionTable::getRawMinimum() const { return smaller(lowRaw, highRaw); }
Var FunctionTable::getRawMaximum() const { return larger(lowRaw, highRaw); }
Var FunctionTable::getRealRangeMinimum() const { return smaller(lowReal, highReal); }
Var FunctionTable::getRealRangeMaximum() const { return larger(lowReal, highReal); }

Var FunctionTable::getRaw(std::int32_t index) const
{
    const std::size_t k = std::uint16_t(index);
    return k < entries.size() ? entries[k].raw : highRaw;
}

Var FunctionTable::getReal(std::int32_t index) const
{
    const std::size_t k = std::uint16_t(index);
    return k < entries.size() ? entries[k].real : highReal;
}

void FunctionTable::simplify()
{
    sortByRaw();
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::size_t i = 1;
    while (entries.size() >= 3 && i + 1 < entries.size()) {
        const double ar = entries[i - 1].raw.toDouble(), aReal = entries[i - 1].real.toDouble();
        const double br = entries[i].raw.toDouble(), bReal = entries[i].real.toDouble();
        const double cr = entries[i + 1].raw.toDouble(), cReal = entries[i + 1].real.toDouble();
        const double span = std::fabs(cReal - aReal);
        if (span > 0 && std::fabs((br - ar) / (cr - ar) * (cReal - aReal) + aReal - bReal) / span < 0.001)
            entries.erase(entries.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

void FunctionTable::writeArrays(KivArchive& ar) const
{
    const std::uint16_t n = std::uint16_t(std::min<std::size_t>(entries.size(), 0xFFFF));
    std::uint16_t count = n;
    serializeInt16(ar, count);
    auto writeInt = [&ar](const Var& v) {
        std::int32_t i = v.toInt();
        serializeInt32(ar, i);
    };
    auto writeFloat = [&ar](const Var& v) {
        double d = v.toDouble();
        ar.serializeFloat(d);
    };
    writeInt(lowRaw);
    writeInt(highRaw);
    for (std::size_t i = 0; i < n; ++i)
        writeInt(entries[i].raw);
    writeFloat(lowReal);
    writeFloat(highReal);
    for (std::size_t i = 0; i < n; ++i)
        writeFloat(entries[i].real);
}

FunctionTableRef FunctionTable::readArrays(KivArchive& ar)
{
    std::uint16_t n = 0;
    serializeInt16(ar, n);
    // Both arrays must be there before anything is allocated for them.
    if (!ar.canRead(std::uint64_t(n) + 2, 8))
        throw orvo::ArchiveReadFailException();
    std::vector<std::int32_t> raws(std::size_t(n) + 2);
    std::vector<float> reals(std::size_t(n) + 2);
    for (std::int32_t& r : raws)
        serializeInt32(ar, r);
    for (float& f : reals) {
        double d = 0;
        ar.serializeFloat(d);
        f = float(d);
    }
    return FunctionTableRef(new FunctionTable(n, raws.data(), reals.data()));
}

void FunctionTable::serializeXml(orvo::Archive& ar)
{
    if (ar.isLoading()) {
        // Into a copy, so that an archive that fails half way leaves this table as it was.
        FunctionTable read(*this);
        read.moveXml(ar);
        *this = read;
        return;
    }
    moveXml(ar);
}

void FunctionTable::moveXml(orvo::Archive& ar)
{
    lowRaw.serialize(ar, L"lowreal", L"lowreal_t", lowRaw.type);
    highRaw.serialize(ar, L"highreal", L"highreal_t", highRaw.type);
    lowReal.serialize(ar, L"lowraw", L"lowraw_t", lowReal.type);
    highReal.serialize(ar, L"highraw", L"highraw_t", highReal.type);
    errorValue.serialize(ar, L"error", L"error_t", errorValue.type);
    if (!ar.isStructured()) {
        // Plain streams have no attributes or elements: the fields follow one another.
        ar.serialize(interpolate);
        ar.serialize(isSigned);
        ar.serialize(errorText);
        std::uint32_t count = std::uint32_t(entries.size());
        ar.serialize(count);
        if (ar.isLoading()) {
            entries.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                Entry e;
                e.serialize(ar);
                entries.push_back(e);
            }
        } else {
            for (Entry& e : entries)
                e.serialize(ar);
        }
        return;
    }
    orvo::serializeAttribute(ar, L"interpolate", interpolate);
    orvo::serializeAttribute(ar, L"signed", isSigned);
    orvo::serializeAttribute(ar, L"error_text", errorText);
    if (ar.isLoading()) {
        entries.clear();
        orvo::ArchiveElementIterator it(ar, L"map");
        while (it.next()) {
            Entry e;
            e.serialize(ar);
            entries.push_back(e);
        }
        return;
    }
    for (Entry& e : entries) {
        orvo::ArchiveElementScope scope(ar, L"map");
        if (scope.isOpen())
            e.serialize(ar);
    }
}

bool FunctionTable::readDataFile(CV5_Item* node)
{
    const std::uint32_t count = CV5_getItemCount(node, PointsTid);
    if (count == 0)
        return false;
    std::vector<Entry> points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        CV5_Item* item = CV5_getItem(node, PointsTid, std::int32_t(i));
        if (!item)
            continue;
        Entry e;
        if (const auto word = datafile::read<std::uint16_t>(item, RawWordVid))
            e.raw = Var(*word, Var::UInt16);
        if (const auto d = datafile::read<double>(item, RawDoubleVid))
            e.raw = Var::fromDouble(*d);
        const auto codec = datafile::read<std::uint8_t>(item, RawCodecVid);
        const auto payload = datafile::read<std::uint64_t>(item, RawPayloadVid);
        if (codec && payload) {
            std::uint32_t type = Var::Undefined;
            bool flag = false;
            Var::codecType(*codec, type, flag);
            // An index that names no type leaves the value read before.
            if (type != Var::Undefined)
                e.raw = Var(*payload, type);
        }
        e.real = Var::fromDouble(datafile::read<double>(item, RealVid).value_or(0.0));
        points.push_back(e);
    }
    if (points.empty())
        return false;
    interpolate = datafile::read<std::uint8_t>(node, InterpolateVid).value_or(1) != 0;
    isSigned = datafile::read<std::uint8_t>(node, SignedVid).value_or(0) != 0;
    errorText = Corvane5::getString(node, ErrorTextVid);
    const auto error = datafile::read<double>(node, ErrorValueVid);
    errorValue = error ? Var::fromDouble(*error) : Var();
    entries = std::move(points);
    sortByRaw();
    recomputeLimits();
    return true;
}

void FunctionTable::writeDataFile(CV5_Item* node) const
{
    // The list's count is 16 bits wide: a longer table would lose its last points.
    if (entries.size() > std::numeric_limits<std::uint16_t>::max())
        throw orvo::Exception(orvo::translate("A conversion table of more than 65535 points cannot be stored"));
    Corvane5::setValue8(node, InterpolateVid, interpolate ? 1 : 0);
    Corvane5::setValue8(node, SignedVid, isSigned ? 1 : 0);
    Corvane5::setUtf16(node, ErrorTextVid, errorText);
    if (errorValue.isUndefined())
        CV5_deleteValue(node, ErrorValueVid);
    else
        Corvane5::setValueDouble(node, ErrorValueVid, errorValue.toDouble());
    CV5_deleteItems(node, PointsTid);
    if (entries.empty())
        return;
    CV5_appendItems(node, PointsTid, std::uint16_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CV5_Item* item = CV5_getItem(node, PointsTid, std::int32_t(i));
        if (!item)
            break;
        const Entry& e = entries[i];
        Corvane5::setValue16(item, RawWordVid, std::uint16_t(e.raw.toInt()));
        Corvane5::setValueDouble(item, RealVid, e.real.toDouble());
        Corvane5::setValue8(item, RawCodecVid, Var::codecIndex(e.raw.type, false));
        Corvane5::setValue64(item, RawPayloadVid, e.raw.payload);
    }
}

} // namespace orvocom
