#include "orvocom/orvocom_ecuobject.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_addressrange.h"
#include "orvocom/orvocom_addressrangeset.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_defaultvalueref.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_region.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>

namespace orvocom {

namespace {

// Record fields of the definition file by first version (code).
constexpr std::int32_t FirstHiddenVersion = 28;
constexpr std::int32_t FirstLayoutVersion = 33;

// The float and double forms of the -1e10 to 1e10 range of floating raw values.
constexpr std::uint64_t FloatMinusTenToTheTen = 0xD01502F9u;
constexpr std::uint64_t FloatTenToTheTen = 0x501502F9u;


const Var& larger(const Var& a, const Var& b)
{
    return a < b ? b : a;
}

const Var& smaller(const Var& a, const Var& b)
{
    return b < a ? b : a;
}

} // namespace

EcuObject::EcuObject(Kiv* kiv) : KivItem(kiv)
{
}

EcuObject::EcuObject(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef)
    : KivItem(kiv, name), m_dataRef(dataRef)
{
}

EcuObject::EcuObject(const EcuObject& other) = default;

int EcuObject::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuObject>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

std::int32_t EcuObject::getAxisCount(ICalibration*) const
{
    return 0;
}

std::int32_t EcuObject::getElementCount(ICalibration* cal) const
{
    std::int64_t n = 1;
    for (std::int32_t i = 0; i < getAxisCount(cal); ++i) {
        const MetaObject* axis = getAxisByIndex(i, cal);
        n *= axis ? axis->getElementCount(cal) : 0;
        if (n > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return std::int32_t(std::max<std::int64_t>(n, 0));
}

bool EcuObject::isWritable(ICalibration* cal) const
{
    return !isReadOnly(cal);
}

MetaObject* EcuObject::getAxis(std::int32_t index, ICalibration* cal) const
{
    return getAxisByIndex(index, cal);
}

Var EcuObject::readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    ICalibration* bound = getCalibration();
    ICalibration* source = cal ? cal : bound;
    const EcuDataRef ref = axes.isScalar() ? m_dataRef : getComCode(axes, source);
    if (!source || !ref.hasAddress()) {
        if (status)
            *status = NoCalibrationStatus;
        return Var();
    }
    if (source == bound && getKiv() && getKiv()->calibrationData()) {
        std::uint8_t state = 0;
        const Var v = decodeRaw(getKiv()->calibrationData()->readRaw(ref, &state));
        if (status)
            *status = state;
        return v;
    }
    std::uint8_t state = 0;
    const Var v = source->readValue(*this, axes, &state);
    if (status)
        *status = state;
    return v;
}

Var EcuObject::readLoadedRaw(const Axes& axes, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    const EcuDataRef ref = getComCode(axes, nullptr);
    if (!source || !ref.hasAddress())
        return Var();
    return decodeRaw(source->readLoadedRaw(ref));
}

bool EcuObject::writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source || !getComCode(axes, source).hasAddress())
        return false;
    return source->writeValue(*this, normalizeRaw(raw), axes, state, true);
}

Var EcuObject::stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal) const
{
    if (steps == 0)
        return raw;
    if (const Enumeration* e = getEnumeration(cal)) {
        const Var r = rawToReal(raw, axes, cal);
        Var stepped = e->stepRaw(r, steps, Axes::empty(), cal);
        if (!isSigned(cal) && m_dataRef.size < 8)
            stepped.payload &= (std::uint64_t(1) << (8 * m_dataRef.size)) - 1;
        return realToRaw(stepped, axes, cal);
    }
    if (isBit(cal)) {
        if (steps < 0)
            return Var::fromUInt32(0);
        return bitMask() != 0 ? Var::fromUInt64(bitMask()) : Var::fromUInt32(1);
    }
    const std::uint32_t type = getRawType(cal);
    if (bitMask() != 0) {
        const unsigned k = unsigned(std::countr_zero(bitMask()));
        const __int128 wanted = __int128(steps) * (__int128(1) << k);
        const __int128 limit = std::numeric_limits<std::int64_t>::max();
        Var s = raw;
        s.offsetBy(std::int64_t(std::clamp(wanted, -limit, limit)));
        if (steps < 0) {
            if (isSigned(cal)) {
                const Var minimum = getRawMinimum(cal);
                if (s < minimum)
                    return minimum;
            } else if (s.payload < (std::uint64_t(1) << k)) {
                return Var(0, s.type);
            }
        } else {
            if (isSigned(cal)) {
                const Var maximum = getRawMaximum(cal);
                if (s > maximum)
                    return maximum;
            } else if (s.payload > bitMask()) {
                return Var(bitMask(), raw.type);
            }
        }
        s.payload &= bitMask();
        return s;
    }
    Var s = raw;
    s.offsetBy(steps);
    if (steps < 0 && s < Var::minimumOf(type))
        return Var::minimumOf(type);
    if (steps > 0 && s > Var::maximumOf(type))
        return Var::maximumOf(type);
    return s;
}

Var EcuObject::rawToReal(const Var&, const Axes&, ICalibration*) const
{
    return Var();
}

Var EcuObject::realToRaw(const Var&, const Axes&, ICalibration*) const
{
    return Var();
}

orvo::String EcuObject::rawToText(const Var& raw, const Axes&, std::int32_t, ICalibration*) const
{
    return raw.toText(16);
}

Var EcuObject::textToRaw(const orvo::String& text, const Axes&, bool* ok, ICalibration*) const
{
    return Var::parseValueText(text, getRawType(nullptr), ok);
}

void EcuObject::getRawLimits(Var* minimum, Var* maximum, const Axes&, ICalibration* cal) const
{
    if (minimum)
        *minimum = getRawMinimum(cal);
    if (maximum)
        *maximum = getRawMaximum(cal);
}

void EcuObject::getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool, ICalibration* cal) const
{
    if (minimum)
        *minimum = rawToReal(getRawMinimum(cal), axes, cal);
    if (maximum)
        *maximum = rawToReal(getRawMaximum(cal), axes, cal);
}

EcuDataRef EcuObject::getComCode(const Axes& axes, ICalibration* cal) const
{
    if (axes.isScalar())
        return m_dataRef;
    std::int64_t offset = getDimensions(cal).toOffset(axes, m_indexMode);
    if (offset < 0) {
        // A position beyond its axis names no element.
        EcuDataRef none = m_dataRef;
        none.address = 0xFFFFFFFFu;
        return none;
    }
    const std::int64_t staticCount = getStaticDimensions(cal).getElementCount();
    if (staticCount != 0 && offset >= staticCount)
        offset = staticCount - 1;
    EcuDataRef ref = m_dataRef;
    ref.address = std::uint32_t(std::uint64_t(m_dataRef.address) +
                                std::uint64_t(offset) * (std::uint64_t(m_dataRef.size) + m_elementPadding));
    return ref;
}

std::uint32_t EcuObject::getRawType(ICalibration*) const
{
    if (m_cachedRawType == 0)
        m_cachedRawType = deriveRawType();
    return m_cachedRawType;
}

std::uint32_t EcuObject::deriveRawType() const
{
    const std::uint32_t size = m_dataRef.size;
    if (isPointer(nullptr)) {
        switch (size) {
        case 2: return Var::Comm16;
        case 3: return Var::Comm24;
        case 4: return Var::Comm32;
        default: break;
        }
    }
    if ((m_flags & FloatingPointRawFlag) != 0) {
        if (size == 4)
            return Var::Float;
        if (size == 8)
            return Var::Double;
    }
    const bool isSignedObject = (m_flags & SignedFlag) != 0;
    switch (size) {
    case 1:
        if (hasAttribute(L"bool"))
            return Var::Bool;
        return isSignedObject ? Var::Int8 : Var::UInt8;
    case 2:
    case 3:
    case 4:
    case 8:
        return size | (isSignedObject ? 0x80u : 0u);
    default:
        return Var::Undefined;
    }
}

bool EcuObject::isBit(ICalibration* cal) const
{
    return getRawType(cal) == Var::Bool || std::popcount(bitMask()) == 1;
}

Enumeration* EcuObject::getEnumeration(ICalibration* cal) const
{
    const std::int32_t index = getEnumerationIndex(cal);
    if (index < 0 || !getKiv())
        return nullptr;
    return getKiv()->getEnumeration(index);
}

std::uint64_t EcuObject::byteOrderMap(std::int32_t mode, std::uint32_t size)
{
    static constexpr std::uint8_t wordsReversed[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    const std::uint32_t n = std::min<std::uint32_t>(size, 8);
    std::uint64_t map = ~std::uint64_t(0);
    for (std::uint32_t p = 0; p < n; ++p) {
        std::uint32_t b;
        switch (mode) {
        case 2: b = n - 1 - p; break;
        case 3: b = p ^ 1u; break;
        case 4: b = wordsReversed[8 - n + p]; break;
        default: b = p; break;
        }
        map &= ~(std::uint64_t(0xFF) << (8 * p));
        map |= std::uint64_t(b) << (8 * p);
    }
    return map;
}

void EcuObject::bindCalibration(ICalibration* cal)
{
    buildLayout(cal);
}

const orvo::FieldCodec& EcuObject::codec() const
{
    // An object read before any binding still decodes by its own fields.
    if (!m_layoutBuilt)
        buildLayout(nullptr);
    return m_layout;
}

void EcuObject::buildLayout(ICalibration* cal) const
{
    const std::uint32_t type = getRawType(cal);
    const std::uint32_t n = std::min<std::uint32_t>(type != 0 ? Var::size(type) : m_dataRef.size, 8);
    if (n == 0)
        return;
    RawFieldDefinition definition;
    definition.byteCount = std::uint8_t(n);
    definition.swizzle = byteOrderMap(getEndianMode(), n);
    definition.mask = bitMask();
    definition.shift = m_bitShift;
    definition.signedness = Var::isSigned(type) ? 2 : 0;
    m_layout = orvo::FieldCodec(definition);
    if (bitMask() != 0) {
        definition.signedness = 0;
        m_memoryMask = EcuRaw(orvo::FieldCodec(definition).encode(bitMask()), std::uint8_t(n));
    } else {
        m_memoryMask = EcuRaw();
    }
    m_layoutBuilt = true;
}

Var EcuObject::decodeRaw(const EcuRaw& raw) const
{
    // No bytes, no value (a calibration without data).
    if (raw.empty())
        return Var();
    return Var(codec().decode(raw.payload()), getRawType(nullptr));
}

EcuRaw EcuObject::makeRaw(std::uint64_t value, std::uint32_t) const
{
    const std::uint32_t n = std::min<std::uint32_t>(Var::size(getRawType(nullptr)), 8);
    return EcuRaw(codec().encode(value), std::uint8_t(n));
}

void EcuObject::addressToAxes(std::uint32_t address, Axes& axes, ICalibration* cal) const
{
    axes = Axes();
    if (address < m_dataRef.address)
        return;
    const std::uint64_t step = std::uint64_t(m_dataRef.size) + m_elementPadding;
    const std::uint64_t element = step == 0 ? 0 : (address - m_dataRef.address) / step;
    const std::int32_t count = std::min<std::int32_t>(getAxisCount(cal), std::int32_t(Axes::Capacity));
    if (count <= 0)
        return;
    std::int32_t indexes[Axes::Capacity] = {};
    indexToAxes(std::int32_t(std::min<std::uint64_t>(element, 0x7FFFFFFF)), indexes, Axes::Capacity, cal);
    axes.setCount(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i)
        axes.setIndex(std::size_t(i), indexes[i]);
}

void EcuObject::indexToAxes(std::int32_t index, std::int32_t* indexes, std::size_t capacity, ICalibration* cal) const
{
    getDimensions(cal).offsetToAxes(index, indexes, capacity, m_indexMode);
}

std::uint32_t EcuObject::getByteSize(ICalibration* cal) const
{
    const std::uint64_t t = Var::size(getRawType(cal));
    const std::uint64_t n = std::uint64_t(getElementCount(cal));
    const std::uint64_t bytes = n != 0 ? n * (t + m_elementPadding) - m_elementPadding : t + m_elementPadding;
    return std::uint32_t(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

void EcuObject::getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal) const
{
    if (!hasDefaultViewRange()) {
        getRealLimits(minimum, maximum, Axes::empty(), false, cal);
        return;
    }
    if (minimum)
        *minimum = rawToReal(larger(m_viewMinimum, getRawMinimum(cal)), Axes::empty(), cal);
    if (maximum)
        *maximum = rawToReal(smaller(m_viewMaximum, getRawMaximum(cal)), Axes::empty(), cal);
}

bool EcuObject::matchesProfileFilter(const std::vector<std::int32_t>& filter) const
{
    for (std::int32_t entry : filter) {
        if (entry == -3)
            continue;
        if (entry == -2 || (entry == -1 && m_profiles.empty()))
            return true;
        if (std::find(m_profiles.begin(), m_profiles.end(), entry) != m_profiles.end())
            return true;
    }
    return filter.empty();
}

bool EcuObject::sharesMemoryWith(const EcuObject& other) const
{
    if (&other == this || !overlaps(other))
        return false;
    if (bitMask() == 0)
        return true;
    return other.bitMask() == 0 || (bitMask() & other.bitMask()) != 0;
}

bool EcuObject::overlaps(const EcuObject& other) const
{
    if (&other == this)
        return false;
    return AddressRangeSet::overlap(getAddressRange(), other.getAddressRange());
}

void EcuObject::serializeDataRef(KivArchive& ar)
{
    EcuDataRef ref = m_dataRef;
    serializeComCode(ar, ref);
    if (ar.isLoading()) {
        m_dataRef = ref;
        m_cachedRawType = 0;
    }
}

void EcuObject::serialize(KivArchive& ar)
{
    serializeItemPart(ar);
    orvo::String name = getName();
    ar.moveText(name);
    if (ar.isLoading())
        KivItem::setName(name);
    serializeDataRef(ar);

    bool isSignedObject = (m_flags & SignedFlag) != 0;
    bool readOnly = (m_flags & ReadOnlyFlag) != 0;
    bool ignore = (m_flags & IgnoreInConversionFlag) != 0;
    serializeBool(ar, isSignedObject);
    serializeBool(ar, readOnly);
    std::vector<std::uint32_t> profiles(m_profiles.begin(), m_profiles.end());
    serializeUInt32Vector(ar, profiles);
    serializeBool(ar, ignore);
    std::vector<orvo::String> oldNames = this->oldNames();
    serializeTextList(ar, oldNames);
    if (ar.version() < FirstLayoutVersion) {
        StringPairs attributes = this->attributes();
        serializeStringPairs(ar, attributes);
        if (ar.isLoading())
            for (const auto& [key, value] : attributes)
                setAttribute(key, value);
    }
    serializeByteVector(ar, m_defaultValues);
    serializeLimits(ar);

    bool hidden = (m_flags & HiddenFlag) != 0;
    bool floating = (m_flags & FloatingPointRawFlag) != 0;
    if (ar.version() >= FirstHiddenVersion)
        serializeBool(ar, hidden);
    if (ar.version() >= FirstTypedLimitVersion)
        serializeBool(ar, floating);
    if (ar.version() >= FirstLayoutVersion)
        serializeLayoutFields(ar);
    else if (!ar.isLoading() && (m_flags & DiscreteFlag) != 0)
        ar.warn(orvo::translate(orvo::String("DISCRETE specifier not supported in KIV verions < 3.32.")));

    if (ar.isLoading()) {
        m_profiles.assign(profiles.begin(), profiles.end());
        setOldNames(std::move(oldNames));
        std::uint16_t flags = std::uint16_t(m_flags & ~std::uint16_t(0x7F));
        flags |= isSignedObject ? SignedFlag : 0;
        flags |= readOnly ? ReadOnlyFlag : 0;
        flags |= ignore ? IgnoreInConversionFlag : 0;
        flags |= hidden ? HiddenFlag : 0;
        flags |= floating ? FloatingPointRawFlag : 0;
        flags |= m_flags & (DiscreteFlag | StaticLayoutFlag);
        m_flags = flags;
        m_cachedRawType = 0;
    }
}

void EcuObject::serializeLimits(KivArchive& ar)
{
    serializeLimit(ar, m_validMinimum, MinimumSentinel);
    serializeLimit(ar, m_validMaximum, MaximumSentinel);
    serializeLimit(ar, m_viewMinimum, MinimumSentinel);
    serializeLimit(ar, m_viewMaximum, MaximumSentinel);
}

void EcuObject::serializeLayoutFields(KivArchive& ar)
{
    bool staticLayout = (m_flags & StaticLayoutFlag) != 0;
    bool discrete = (m_flags & DiscreteFlag) != 0;
    serializeInt16(ar, m_elementPadding);
    serializeBool(ar, staticLayout);
    serializeBool(ar, discrete);
    serializeInt16(ar, m_bitShift);
    std::uint8_t order = std::uint8_t(m_endianMode);
    ar.moveBytes(&order, 1);
    if (!ar.isLoading())
        return;
    m_endianMode = order;
    setFlagBits(StaticLayoutFlag, staticLayout);
    setFlagBits(DiscreteFlag, discrete);
    m_cachedRawType = 0;
}

void EcuObject::setFlagBits(std::uint16_t bits, bool on)
{
    m_flags = on ? std::uint16_t(m_flags | bits) : std::uint16_t(m_flags & ~bits);
}

void EcuObject::setSigned(bool on)
{
    setFlagBits(SignedFlag, on);
    m_cachedRawType = 0;
}

void EcuObject::setFloatingPointRaw(bool on)
{
    setFlagBits(FloatingPointRawFlag, on);
    m_cachedRawType = 0;
}

void EcuObject::setDataRef(const EcuDataRef& ref)
{
    m_dataRef = ref;
    m_cachedRawType = 0;
    m_overlapCacheValid = false;
    if (getKiv())
        getKiv()->clearAddressIndex();
}

void EcuObject::setEndianMode(std::int32_t mode)
{
    m_endianMode = mode;
    m_cachedRawType = 0;
}

void EcuObject::setBitShift(std::int16_t shift)
{
    m_bitShift = shift;
    m_cachedRawType = 0;
}

std::int32_t EcuObject::getEndianMode() const
{
    if (m_endianMode != 0)
        return m_endianMode;
    const Kiv* kiv = getKiv();
    if (!kiv)
        return 0;
    if (const Region* region = getContainingRegion(); region && region->getEndianMode() != 0)
        return region->getEndianMode();
    return kiv->endianMode();
}

Region* EcuObject::getContainingRegion() const
{
    return getKiv() ? getKiv()->findRegion(m_dataRef) : nullptr;
}

void EcuObject::setValidRange(const Var& minimum, const Var& maximum)
{
    m_validMinimum = minimum;
    m_validMaximum = maximum;
}

void EcuObject::setDefaultViewRange(const Var& minimum, const Var& maximum)
{
    m_viewMinimum = minimum;
    m_viewMaximum = maximum;
}

void EcuObject::getDefaultViewRangeRaw(Var* minimum, Var* maximum) const
{
    if (minimum)
        *minimum = m_viewMinimum;
    if (maximum)
        *maximum = m_viewMaximum;
}

Var EcuObject::getRawMinimum(ICalibration* cal) const
{
    const std::uint32_t type = getRawType(cal);
    if (type == Var::Float)
        return Var(FloatMinusTenToTheTen, Var::Float);
    if (type == Var::Double)
        return Var::fromDouble(-1e10);
    return bitMask() == 0 ? Var::minimumOf(type) : applyMask(Var::minimumOf(type));
}

Var EcuObject::getRawMaximum(ICalibration* cal) const
{
    const std::uint32_t type = getRawType(cal);
    if (type == Var::Float)
        return Var(FloatTenToTheTen, Var::Float);
    if (type == Var::Double)
        return Var::fromDouble(1e10);
    if (bitMask() == 0)
        return Var::maximumOf(type);
    if (isSigned(cal))
        return Var((bitMask() >> 1) & bitMask() & Var::maximumOf(type).payload, type);
    return applyMask(Var::maximumOf(type));
}

Var EcuObject::rawMinimumToReal(ICalibration* cal) const
{
    return rawToReal(getRawMinimum(cal), Axes::empty(), cal);
}

Var EcuObject::rawMaximumToReal(ICalibration* cal) const
{
    return rawToReal(getRawMaximum(cal), Axes::empty(), cal);
}

void EcuObject::getDefinedValidRange(Var* minimum, Var* maximum) const
{
    if (minimum)
        *minimum = hasValidMinimum() ? rawToReal(m_validMinimum, Axes::empty(), nullptr) : Var();
    if (maximum)
        *maximum = hasValidMaximum() ? rawToReal(m_validMaximum, Axes::empty(), nullptr) : Var();
}

void EcuObject::getValidRange(Var* minimum, Var* maximum) const
{
    getDefinedValidRange(minimum, maximum);
    if (minimum && minimum->isUndefined())
        *minimum = rawMinimumToReal(nullptr);
    if (maximum && maximum->isUndefined())
        *maximum = rawMaximumToReal(nullptr);
}

void EcuObject::getViewRange(Var* minimum, Var* maximum) const
{
    Var lo, hi;
    getDefaultViewRange(&lo, &hi, nullptr);
    if (lo.isUndefined() || hi.isUndefined()) {
        Var validLo, validHi;
        getValidRange(&validLo, &validHi);
        if (lo.isUndefined())
            lo = validLo;
        if (hi.isUndefined())
            hi = validHi;
    }
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

Var EcuObject::applyMask(const Var& raw) const
{
    Var v = raw;
    v.payload &= codec().mask();
    const std::uint64_t sign = v.payload & codec().signBit();
    v.payload |= ~sign + 1;
    return v;
}

Var EcuObject::normalizeRaw(const Var& raw) const
{
    if (raw.isUndefined())
        return raw;
    const std::uint32_t type = getRawType(nullptr);
    if (type == Var::Double)
        return raw.converted(type);
    const Var maximum = Var::maximumOf(type);
    const Var minimum = Var::minimumOf(type);
    if (raw > maximum)
        return maximum;
    if (raw < minimum)
        return minimum;
    return raw.converted(type);
}

Dimensions EcuObject::getDimensions(ICalibration* cal) const
{
    Dimensions d;
    const std::int32_t count = std::clamp<std::int32_t>(getAxisCount(cal), 0, std::int32_t(Axes::Capacity));
    d.setCount(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        MetaObject* axis = getAxisByIndex(i, cal);
        std::int32_t size = 0;
        if (axis) {
            const Axis* a = axis->asAxis();
            size = usesStaticLayout() && a ? a->getMaxPointCount() : axis->getElementCount(cal);
        }
        d.setSize(std::size_t(i), size);
    }
    return d;
}

Dimensions EcuObject::getStaticDimensions(ICalibration* cal) const
{
    Dimensions d;
    const std::int32_t count = std::clamp<std::int32_t>(getAxisCount(cal), 0, std::int32_t(Axes::Capacity));
    d.setCount(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        MetaObject* axis = getAxisByIndex(i, cal);
        const Axis* a = axis ? axis->asAxis() : nullptr;
        d.setSize(std::size_t(i), a ? a->getMaxPointCount() : 0);
    }
    return d;
}

bool EcuObject::hasSameShape(const EcuObject& other) const
{
    const std::int32_t n = getAxisCount(nullptr);
    if (n != other.getAxisCount(nullptr))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        const MetaObject* a = getAxisByIndex(i, nullptr);
        const MetaObject* b = other.getAxisByIndex(i, nullptr);
        if ((a ? a->getElementCount(nullptr) : 0) != (b ? b->getElementCount(nullptr) : 0))
            return false;
    }
    return true;
}

bool EcuObject::touchesRange(const EcuDataRef& range) const
{
    const EcuDataRef own = getAddressRange();
    if (!AddressRangeSet::overlap(range, own))
        return false;
    if (bitMask() == 0)
        return true;
    if (m_dataRef.size == 0)
        return false;
    // Only the bytes inside the object matter; positions repeat every element.
    const std::uint64_t start = std::max<std::uint64_t>(range.address, own.address);
    const std::uint64_t stop = std::min<std::uint64_t>(std::uint64_t(range.address) + range.size,
                                                       std::uint64_t(own.address) + own.size);
    const std::uint64_t count = std::min<std::uint64_t>(stop - start, m_dataRef.size);
    for (std::uint64_t b = start; b < start + count; ++b) {
        const std::uint32_t position = std::uint32_t(b - m_dataRef.address) % m_dataRef.size;
        if (position < m_memoryMask.length() && m_memoryMask.byte(position) != 0)
            return true;
    }
    return false;
}

const std::vector<EcuObject*>& EcuObject::getOverlappingObjects() const
{
    if (!m_overlapCacheValid) {
        m_overlapCache.clear();
        if (const Kiv* kiv = getKiv()) {
            for (EcuObject* o : kiv->findObjectsOverlapping(m_dataRef))
                if (o != this)
                    m_overlapCache.push_back(o);
        }
        m_overlapCacheValid = true;
    }
    return m_overlapCache;
}

std::vector<const EcuObject*> EcuObject::sameAddressObjects() const
{
    std::vector<const EcuObject*> same;
    for (const EcuObject* o : getOverlappingObjects())
        if (o->dataRef().address == m_dataRef.address && o->dataRef().addressExtension == m_dataRef.addressExtension)
            same.push_back(o);
    return same;
}

void EcuObject::renumberProfile(std::int32_t oldIndex, std::int32_t newIndex)
{
    std::replace(m_profiles.begin(), m_profiles.end(), oldIndex, newIndex);
}

bool EcuObject::isAtDefault() const
{
    ICalibration* bound = getCalibration();
    if (m_defaultValues.empty() || !bound)
        return false;
    return DefaultValueRef(*this, m_defaultValues).matchesCoveredElements(*bound);
}

bool EcuObject::isDefaultValue(ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (m_defaultValues.empty() || !source)
        return false;
    return DefaultValueRef(*this, m_defaultValues).matches(*source);
}

void EcuObject::writeDefault() const
{
    if (ICalibration* bound = getCalibration())
        writeDefaultValue(*this, *bound, true, 4);
}

bool EcuObject::overlapsAny(const EcuObject& object, const std::vector<AddressRange>& ranges)
{
    const EcuDataRef ref = object.getComCode(Axes::empty(), nullptr);
    const AddressRange range{ref.address, object.getByteSize(nullptr), ref.addressExtension};
    return AddressRange::overlapsAny(range, ranges);
}

void writeDefaultValue(const EcuObject& object, ICalibration& calibration, bool flag, std::uint8_t state)
{
    DefaultValueRef(object, object.defaultValues()).writeTo(calibration, state, flag);
}

void writeDefaultValues(ICalibration& calibration, std::uint8_t state)
{
    const Kiv* kiv = calibration.getKiv();
    if (!kiv)
        return;
    KivObjectIterator it;
    for (it.reset(kiv); it != KivObjectIterator::end(); it.next()) {
        const EcuObject* object = it.current()->asEcuObject();
        if (object && !object->defaultValues().empty())
            writeDefaultValue(*object, calibration, false, state);
    }
}

} // namespace orvocom
