#include "orvocom/orvocom_functiontable.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <algorithm>
#include <cmath>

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

// The typed-value form of the class library's archives: the type code under typeName, the
// payload under valueName in the primitive of its type. A missing type keeps the value's type.
void serializeTypedAttribute(orvo::Archive& ar, const orvo::String& valueName, const orvo::String& typeName, Var& v)
{
    if (!ar.isStructured()) {
        // Plain streams have no attributes; without this the entry would silently be lost.
        ar.serialize(v.type);
        unsigned long long payload = v.payload;
        ar.serialize(payload);
        v.payload = payload;
        return;
    }
    std::uint32_t type = v.type;
    orvo::serializeAttribute(ar, typeName, type);
    if (ar.isLoading())
        v.type = type;
    if (v.type == Var::Double) {
        double d = toDouble(v);
        if (orvo::serializeAttribute(ar, valueName, d) && ar.isLoading())
            v.payload = Var::fromDouble(d).payload;
    } else if (v.type == Var::Float || v.type == Var::Half) {
        float f = float(toDouble(v));
        if (orvo::serializeAttribute(ar, valueName, f) && ar.isLoading())
            v.payload = v.type == Var::Float ? Var::fromFloat(f).payload : floatToHalf(f);
    } else if (isSignedType(v.type) || v.type == Var::Undefined) {
        long long n = static_cast<long long>(v.payload);
        if (orvo::serializeAttribute(ar, valueName, n) && ar.isLoading())
            v.payload = std::uint64_t(n);
    } else {
        unsigned long long n = v.payload;
        if (orvo::serializeAttribute(ar, valueName, n) && ar.isLoading())
            v.payload = n;
    }
}

} // namespace

bool operator==(const FunctionTable::Entry& a, const FunctionTable::Entry& b)
{
    return a.raw == b.raw && a.real == b.real;
}

void FunctionTable::Entry::serialize(orvo::Archive& ar)
{
    if (ar.isLoading())
        reset();
    serializeTypedAttribute(ar, functionTableKey::raw, functionTableKey::rawType, raw);
    serializeTypedAttribute(ar, functionTableKey::real, functionTableKey::realType, real);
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

Var FunctionTable::toReal(const Var& x) const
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

Var FunctionTable::toRaw(const Var& y) const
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
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.raw < b.raw; });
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
