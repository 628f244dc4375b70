#include "orvocom/orvocom_metaobject.h"

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_rationalfunction.h"

#include <algorithm>
#include <cmath>

namespace orvocom {

namespace {

// Scales by the power of ten above the magnitude, rounds at that many places and scales back.
double roundToSignificant(double value, int digits)
{
    if (value == 0.0 || !std::isfinite(value))
        return value;
    const double magnitude = std::ceil(std::log10(std::fabs(value)));
    const double scale = std::pow(10.0, double(digits) - magnitude);
    return std::round(value * scale) / scale;
}

std::int32_t axisSize(const MetaObject& object, const MetaObject* axis, ICalibration* cal)
{
    if (!axis)
        return 0;
    if (object.usesStaticLayout()) {
        if (const Axis* a = axis->asAxis(); a && a->getMaxPointCount() != 0)
            return a->getMaxPointCount();
    }
    return axis->getElementCount(cal);
}

} // namespace

MetaObject::MetaObject(const MetaObject& other)
    : orvo::GuardedObject(other), m_tag(other.m_tag), m_bitMask(other.m_bitMask),
      m_effectiveMask(other.m_effectiveMask), m_longDescription(other.m_longDescription), m_tip(other.m_tip),
      m_link(other.m_link.get()), m_cachedDecimals(other.m_cachedDecimals),
      m_cachedDecimalsStamp(other.m_cachedDecimalsStamp)
{
}

MetaObject::~MetaObject() = default;

int MetaObject::accept(orvo::Visitor& visitor)
{
    return dynamic_cast<orvo::VTarget<MetaObject>&>(visitor).visit(*this);
}

LogMap* MetaObject::getLogMap(ICalibration*) const
{
    return nullptr;
}

EcuDataRef MetaObject::getComCode(const Axes&, ICalibration*) const
{
    return EcuDataRef{};
}

void MetaObject::setUserScalar(UserScalar*)
{
}

MetaObject* MetaObject::getAxisChannel(std::int32_t axis, ICalibration* cal) const
{
    const MetaObject* a = getAxis(axis, cal);
    return a ? a->getAxisChannel(0, cal) : nullptr;
}

void MetaObject::setName(const orvo::String&)
{
}

const orvo::units::UnitID& MetaObject::getUnits(ICalibration*) const
{
    static const orvo::units::UnitID none;
    return none;
}

const orvo::units::UnitID& MetaObject::getBaseUnits() const
{
    return getUnits(nullptr);
}

orvo::String MetaObject::getUnitsText(ICalibration* cal) const
{
    return getUnits(cal).unit;
}

Var MetaObject::textToReal(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal) const
{
    return rawToReal(textToRaw(text, axes, ok, cal), axes, cal);
}

orvo::String MetaObject::realToText(const Var& real, const Axes& axes, std::int32_t decimals, ICalibration* cal) const
{
    return rawToText(realToRaw(real, axes, cal), axes, decimals, cal);
}

bool MetaObject::writeReal(const Var& real, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    return writeRaw(realToRaw(real, axes, cal), axes, state, cal);
}

bool MetaObject::writeText(const orvo::String& text, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    bool ok = false;
    const Var raw = textToRaw(text, axes, &ok, cal);
    return ok && writeRaw(raw, axes, state, cal);
}

Var MetaObject::readReal(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    const Var raw = readRaw(axes, status, cal);
    // A value that could not be read has no engineering value either.
    return raw.isUndefined() ? raw : rawToReal(raw, axes, cal);
}

orvo::String MetaObject::readText(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    return rawToText(readRaw(axes, status, cal), axes, -1, cal);
}

bool MetaObject::isInCategory(const Category*) const
{
    return false;
}

std::int32_t MetaObject::getDecimalPlaces(ICalibration* cal) const
{
    const ICalibration* source = calibrationOr(cal);
    const std::int32_t stamp = source ? source->changeCounter() : 0;
    if (stamp != m_cachedDecimalsStamp) {
        m_cachedDecimals = computeDecimals(cal);
        m_cachedDecimalsStamp = stamp;
    }
    return m_cachedDecimals;
}

orvo::String MetaObject::getSampleText(std::int32_t decimals, ICalibration* cal) const
{
    Var minimum, maximum;
    getRealLimits(&minimum, &maximum, Axes::empty(), false, cal);
    const Var& wider = std::fabs(minimum.toDouble()) < std::fabs(maximum.toDouble()) ? maximum : minimum;
    return rawToText(realToRaw(wider, Axes::empty(), cal), Axes::empty(), decimals, cal);
}

Category* MetaObject::getCategory(std::int32_t) const
{
    return nullptr;
}

orvo::String MetaObject::getOldName(std::int32_t) const
{
    return orvo::String();
}

orvo::String MetaObject::getFormatText(ICalibration*) const
{
    return orvo::String();
}

bool MetaObject::isBit(ICalibration*) const { return false; }
bool MetaObject::isPointer(ICalibration*) const { return false; }
bool MetaObject::hasNoEnumeration(ICalibration*) const { return false; }
bool MetaObject::isReadOnly(ICalibration*) const { return false; }
bool MetaObject::isSigned(ICalibration*) const { return false; }
bool MetaObject::isIgnoredInCompareAndConvert(ICalibration*) const { return false; }
bool MetaObject::usesLinkedConversion(ICalibration*) const { return false; }
bool MetaObject::isMonotonic(ICalibration*) const { return true; }
bool MetaObject::isFractional(ICalibration*) const { return false; }
bool MetaObject::isReciprocal(ICalibration*) const { return false; }
bool MetaObject::isInvertLookup(ICalibration*) const { return false; }
Enumeration* MetaObject::getEnumeration(ICalibration*) const { return nullptr; }
FunctionTable* MetaObject::getFunctionTable(ICalibration*) const { return nullptr; }
UserScalar* MetaObject::getUserScalar(ICalibration*) const { return nullptr; }
MetaObject* MetaObject::getPointedObject(const Axes&, ICalibration*) const { return nullptr; }
bool MetaObject::isHidden(ICalibration*) const { return false; }
bool MetaObject::hasAttribute(const orvo::String&) const { return false; }

orvo::String MetaObject::getAttribute(const orvo::String&) const
{
    return orvo::String();
}

Var MetaObject::stepReal(const Var& real, std::int32_t steps, const Axes&, ICalibration*) const
{
    Var v = real;
    v.offsetBy(steps);
    return v;
}

RationalFunction MetaObject::getRationalFunction(ICalibration*) const
{
    return RationalFunction();
}

RationalFunction MetaObject::getOwnRationalFunction() const
{
    return RationalFunction();
}

Var MetaObject::getResolution(const Var&, const Axes&, ICalibration*) const
{
    return Var::fromUInt32(1);
}

Var MetaObject::getRealMaximum(ICalibration*) const
{
    return Var();
}

Var MetaObject::getRealMinimum(ICalibration*) const
{
    return Var();
}

void MetaObject::bindCalibration(ICalibration*)
{
}

Var MetaObject::decodeRaw(const EcuRaw& raw) const
{
    const std::uint8_t n = raw.length();
    const std::uint32_t type = n == 0 ? std::uint32_t(Var::Undefined) : (n <= 4 ? std::uint32_t(n) : std::uint32_t(Var::UInt64));
    return Var(raw.payload(), type);
}

EcuRaw MetaObject::makeRaw(std::uint64_t value, std::uint32_t type) const
{
    return EcuRaw(value, std::uint8_t(std::min<std::uint32_t>(Var::size(type), 8)));
}

void MetaObject::addressToAxes(std::uint32_t address, Axes& axes, ICalibration* cal) const
{
    const EcuDataRef ref = getComCode(Axes::empty(), cal);
    if (address < ref.address)
        return;
    const std::uint64_t step = std::uint64_t(ref.size) + std::uint64_t(std::max(0, getElementPadding()));
    std::uint64_t element = step == 0 ? 0 : (address - ref.address) / step;
    const std::int32_t count = std::min<std::int32_t>(getAxisCount(cal), std::int32_t(Axes::Capacity));
    axes.setCount(std::size_t(std::max(0, count)));
    for (std::int32_t i = count - 1; i >= 0; --i) {
        const std::int32_t size = axisSize(*this, getAxis(i, cal), cal);
        if (size <= 0) {
            axes.setIndex(std::size_t(i), 0);
            continue;
        }
        axes.setIndex(std::size_t(i), std::int32_t(element % std::uint64_t(size)));
        element /= std::uint64_t(size);
    }
}

void MetaObject::indexToAxes(std::int32_t index, std::int32_t* indexes, std::size_t capacity, ICalibration* cal) const
{
    std::int64_t rest = index;
    for (std::int32_t i = getAxisCount(cal) - 1; i >= 0; --i) {
        const MetaObject* axis = getAxis(i, cal);
        const std::int32_t size = axis ? axis->getElementCount(cal) : 0;
        // Never past the caller's storage, whatever the object's axis count.
        if (std::size_t(i) < capacity)
            indexes[i] = size > 0 ? std::int32_t(rest % size) : 0;
        if (size > 0)
            rest /= size;
    }
}

std::uint32_t MetaObject::getByteSize(ICalibration* cal) const
{
    const std::int64_t count = getElementCount(cal);
    if (count <= 0)
        return 0;
    const std::int64_t padding = getElementPadding();
    const std::int64_t size = std::int64_t(getComCode(Axes::empty(), cal).size);
    return std::uint32_t(count * (size + padding) - padding);
}

bool MetaObject::isInCalibrationRegion() const
{
    const Kiv* kiv = getKiv();
    const EcuDataRef code = getComCode(Axes::empty(), nullptr);
    return kiv && code.hasAddress() && kiv->isInCalibrationRegion(code);
}

bool MetaObject::isInUnsecurePages() const
{
    const Kiv* kiv = getKiv();
    const EcuDataRef code = getComCode(Axes::empty(), nullptr);
    return kiv && code.hasAddress() && kiv->isInUnsecurePages(code);
}

Var MetaObject::getMultiplier() const
{
    return Var::fromDouble(1.0);
}

Var MetaObject::getOffset() const
{
    return Var::fromDouble(0.0);
}

bool MetaObject::hasVariableSize(ICalibration* cal) const
{
    for (std::int32_t i = 0; i < getAxisCount(cal); ++i) {
        if (const MetaObject* axis = getAxis(i, cal); axis && axis->hasVariableSize(cal))
            return true;
    }
    return false;
}

void MetaObject::getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal) const
{
    getRealLimits(minimum, maximum, Axes::empty(), true, cal);
}

EcuDataRef MetaObject::getAddressRange() const
{
    EcuDataRef range = getComCode(Axes::empty(), nullptr);
    range.size = getByteSize(nullptr);
    return range;
}

double MetaObject::getAxisPosition(std::int32_t index) const
{
    const MetaObject* axis = getAxis(index, nullptr);
    const MetaObject* input = axis ? axis->getAxisChannel(0, nullptr) : nullptr;
    if (!input)
        return 0.0;
    return positionAmongPoints(*axis, input->readReal().toDouble());
}

double MetaObject::positionAmongPoints(const MetaObject& axis, double c, ICalibration* cal)
{
    const std::int32_t n = axis.getElementCount(cal);
    if (n < 2)
        return 0.0;
    auto point = [&axis, cal](std::int32_t k) { return axis.readReal(Axes{k}, nullptr, cal).toDouble(); };
    double pk = point(0);
    double next = point(1);
    if (pk == next)
        return 0.0;
    const bool rising = next > pk;
    if (rising ? c < pk : c > pk)
        return 0.0;
    for (std::int32_t k = 0; k + 1 < n; ++k) {
        if (k > 0)
            next = point(k + 1);
        if (rising ? c < next : c > next) {
            if (next == pk)
                return double(k);
            return rising ? k + (c - pk) / (next - pk) : k + (pk - c) / (pk - next);
        }
        pk = next;
    }
    return double(n - 1);
}

double MetaObject::interpolateAt(double position) const
{
    const std::int32_t last = std::max(0, getElementCount(nullptr) - 1);
    const std::int32_t i = std::clamp<std::int32_t>(std::int32_t(position), 0, last);
    const double f = position - i;
    const std::int32_t j = std::min(i + 1, last);
    const Axes at = getAxisCount(nullptr) > 0 ? Axes{i} : Axes::empty();
    const Axes next = getAxisCount(nullptr) > 0 ? Axes{j} : Axes::empty();
    const double a = readReal(at, nullptr, nullptr).toDouble();
    const double b = readReal(next, nullptr, nullptr).toDouble();
    return a + (b - a) * f;
}

double MetaObject::interpolateAt(double positionX, double positionY) const
{
    auto limitTo = [this](std::int32_t axis, std::int32_t v) {
        const MetaObject* a = getAxis(axis, nullptr);
        if (!a)
            return v;
        return std::clamp(v, 0, std::max(0, a->getElementCount(nullptr) - 1));
    };
    const std::int32_t i = limitTo(0, std::int32_t(positionX));
    const std::int32_t j = limitTo(1, std::int32_t(positionY));
    const std::int32_t i1 = limitTo(0, i + 1);
    const std::int32_t j1 = limitTo(1, j + 1);
    const double fx = positionX - i;
    const double fy = positionY - j;
    auto v = [this](std::int32_t a, std::int32_t b) { return readReal(Axes{a, b}, nullptr, nullptr).toDouble(); };
    const double v00 = v(i, j), v10 = v(i1, j), v01 = v(i, j1), v11 = v(i1, j1);
    return v00 + (v10 - v00) * fx + (v01 - v00) * fy + (v11 - v10 - v01 + v00) * fx * fy;
}

std::int32_t MetaObject::computeDecimals(ICalibration* cal) const
{
    if (!isFractional(nullptr))
        return 0;
    const RationalFunction composed = getRationalFunction(cal).compose(getOwnRationalFunction());
    double slope = 0.0;
    if (composed.gradient(slope) && slope != 0.0) {
        const double l = std::log10(std::fabs(slope));
        if (l < 0 && -l - std::floor(-l) < 1e-4)
            return std::int32_t(std::floor(-l));
    }
    Var minimum, maximum;
    getDefaultViewRange(&minimum, &maximum, cal);
    if (!minimum.isFloating() && !maximum.isFloating())
        return 0;
    const double magnitude = std::max(std::fabs(minimum.toDouble()), std::fabs(maximum.toDouble()));
    std::int32_t f = 3;
    if (magnitude > 0 && std::isfinite(magnitude)) {
        const double e = std::trunc(std::log10(magnitude));
        f = e < 0 ? 3 : (e <= 1 ? 2 : (e == 2 ? 1 : 0));
    }
    const std::uint32_t rawType = getRawType(cal);
    const Axes origin = Axes::ofCount(std::size_t(std::clamp(getAxisCount(cal), 0, 2)));
    const Var raw0(0, rawType);
    Var real0 = rawToReal(raw0, origin, cal);
    Var real1 = rawToReal(stepRaw(raw0, 1, origin, cal), origin, cal);
    std::int32_t answer = f;
    if (!(real0 == real1)) {
        if (real1 < real0)
            std::swap(real0, real1);
        const double step = (real1 - real0).toDouble();
        const std::int32_t d = decimalExponent(step);
        answer = d < 0 ? std::min(-d, f) : 0;
    }
    if (Var::isFloating(rawType) && answer == 0)
        answer = 2;
    return answer;
}

std::int32_t MetaObject::decimalExponent(double x)
{
    double b = roundToSignificant(std::fabs(x), 3);
    if (!(b > 0) || !std::isfinite(b))
        return 0;
    if (b > 1 && (std::int64_t(std::ceil(2 * b)) % 2) != 0)
        return -1;
    const double r = std::floor(std::log10(b));
    if (r < 0) {
        double mantissa = b * std::pow(10.0, -r);
        if (mantissa > 5)
            mantissa = 10;
        return std::int32_t(std::floor(std::log10(mantissa / std::pow(10.0, -r)) + 1e-9));
    }
    return std::int32_t(r);
}

std::int32_t MetaObject::decimalsFor(double x)
{
    const std::int32_t e = -decimalExponent(x);
    return e > 0 ? e : 0;
}

void MetaObject::setBitMask(std::uint64_t mask)
{
    m_bitMask = mask;
    m_effectiveMask = mask != 0 ? mask : ~std::uint64_t(0);
}

} // namespace orvocom
