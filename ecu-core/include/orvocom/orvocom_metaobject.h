#pragma once
// The root of every object of an ECU definition and of everything that behaves like one (axes,
// scripted function objects): one virtual interface through which views, tools, scripts, the
// calibration and the engine treat any definition object alike. Most operations have a harmless
// default here; the item classes override what applies to them. Subclasses append virtual
// operations and never reorder these.
//
// "cal" is an optional calibration; null means the calibration the object's definition is bound
// to. Reads without any calibration give the undefined value and status 7.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitid.h"
#include "orvo/orvo_visitor.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvo/orvocom_ecuraw.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axes.h"

namespace orvocom {

class Axis;
class Calibration;
class Category;
class ComType;
class EcuLogBuffer;
class EcuObject;
class EcuString;
class Enumeration;
class FunctionTable;
class ICalibration;
class Kiv;
class KivItem;
class LogMap;
class LogMapTarget;
class Map;
class Option;
class Parameter;
class ParameterTable;
class Profile;
class RationalFunction;
class Region;
class Table;
class UserScalar;

/// The state a calibration stores with written bytes by default.
constexpr std::uint8_t DefaultWriteState = 2;
/// The read status of an object without calibration data.
constexpr std::int32_t NoCalibrationStatus = 7;

class MetaObject : public orvo::GuardedObject
{
public:
    MetaObject() = default;
    /// Copies every field; the link only while its target is alive.
    MetaObject(const MetaObject& other);
    MetaObject& operator=(const MetaObject&) = delete;
    ~MetaObject() override;

    /// Throws std::bad_cast when the visitor handles no class of the object's chain.
    virtual int accept(orvo::Visitor& visitor);
    /// A new unbound copy of the same class, owned by the caller.
    virtual MetaObject* clone() const = 0;

    virtual Axis* asAxis() const { return nullptr; }
    virtual Category* asCategory() const { return nullptr; }
    virtual ComType* asComType() const { return nullptr; }
    virtual EcuLogBuffer* asEcuLogBuffer() const { return nullptr; }
    virtual EcuObject* asEcuObject() const { return nullptr; }
    virtual EcuString* asEcuString() const { return nullptr; }
    virtual KivItem* asKivItem() const { return nullptr; }
    virtual LogMap* asLogMap() const { return nullptr; }
    virtual LogMapTarget* asLogMapTarget() const { return nullptr; }
    virtual Map* asMap() const { return nullptr; }
    virtual Option* asOption() const { return nullptr; }
    virtual Enumeration* asEnumeration() const { return nullptr; }
    virtual Parameter* asParameter() const { return nullptr; }
    virtual ParameterTable* asParameterTable() const { return nullptr; }
    virtual Profile* asProfile() const { return nullptr; }
    virtual Region* asRegion() const { return nullptr; }
    virtual Table* asTable() const { return nullptr; }
    virtual UserScalar* asUserScalar() const { return nullptr; }
    virtual MetaObject* asReserved() const { return nullptr; }
    /// A log map answers itself, a log-map target its log map.
    virtual LogMap* getLogMap(ICalibration* cal = nullptr) const;

    virtual orvo::String getText(std::int32_t field, ICalibration* cal = nullptr) const = 0;
    virtual std::int32_t getAxisCount(ICalibration* cal = nullptr) const = 0;
    virtual std::int32_t getElementCount(ICalibration* cal = nullptr) const = 0;
    virtual bool isWritable(ICalibration* cal = nullptr) const = 0;
    virtual MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const = 0;
    virtual Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const = 0;
    /// The element as it stood when the calibration was last loaded.
    virtual Var readLoadedRaw(const Axes& axes, ICalibration* cal = nullptr) const = 0;
    /// The state is the per-byte state the calibration stores with the written bytes.
    virtual bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const = 0;
    virtual Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const = 0;
    virtual Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const = 0;
    virtual Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const = 0;
    /// Decimals -1 means the object's own.
    virtual orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                                   ICalibration* cal = nullptr) const = 0;
    virtual Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const = 0;
    /// Either output may be null.
    virtual void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const = 0;
    virtual void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool bounded,
                               ICalibration* cal = nullptr) const = 0;
    virtual std::int32_t getDependencyCount(ICalibration* cal = nullptr) const = 0;
    virtual MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const = 0;
    /// Where the element at axes lies; the default has no address.
    virtual EcuDataRef getComCode(const Axes& axes, ICalibration* cal = nullptr) const;
    virtual void setUserScalar(UserScalar* scalar);
    virtual UserScalar* getAssignedUserScalar() const { return nullptr; }
    /// The channel that drives the axis: the axis's own axis channel.
    virtual MetaObject* getAxisChannel(std::int32_t axis, ICalibration* cal = nullptr) const;
    virtual void setName(const orvo::String& name);
    virtual const orvo::units::UnitID& getUnits(ICalibration* cal = nullptr) const;
    virtual const orvo::units::UnitID& getBaseUnits() const;
    virtual std::uint32_t getRawType(ICalibration* cal = nullptr) const = 0;
    virtual std::uint32_t getRealType() const { return Var::Double; }
    virtual orvo::String getUnitsText(ICalibration* cal = nullptr) const;
    virtual Var textToReal(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const;
    virtual orvo::String realToText(const Var& real, const Axes& axes, std::int32_t decimals,
                                    ICalibration* cal = nullptr) const;
    virtual bool writeReal(const Var& real, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const;
    virtual bool writeText(const orvo::String& text, const Axes& axes, std::uint8_t state,
                           ICalibration* cal = nullptr) const;
    virtual Var readReal(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const;
    virtual orvo::String readText(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const;
    virtual bool isInCategory(const Category* category) const;
    /// Cached per change counter of the calibration.
    virtual std::int32_t getDecimalPlaces(ICalibration* cal = nullptr) const;
    /// The widest text the object shows, for sizing columns.
    virtual orvo::String getSampleText(std::int32_t decimals, ICalibration* cal = nullptr) const;
    virtual Kiv* getKiv() const { return nullptr; }
    virtual std::int32_t getCategoryCount() const { return 0; }
    virtual Category* getCategory(std::int32_t index) const;
    virtual std::int32_t getIndex() const { return -1; }
    virtual std::int32_t getOldNameCount() const { return 0; }
    virtual orvo::String getOldName(std::int32_t index) const;
    virtual orvo::String getFormatText(ICalibration* cal = nullptr) const;
    virtual bool isBit(ICalibration* cal = nullptr) const;
    /// The value is the address of another object.
    virtual bool isPointer(ICalibration* cal = nullptr) const;
    /// Values convert to real numbers (no enumeration).
    virtual bool hasNoEnumeration(ICalibration* cal = nullptr) const;
    virtual bool reservedTest(std::int32_t, std::int32_t) const { return false; }
    virtual bool isReadOnly(ICalibration* cal = nullptr) const;
    virtual bool isSigned(ICalibration* cal = nullptr) const;
    virtual bool isIgnoredInCompareAndConvert(ICalibration* cal = nullptr) const;
    /// A table whose values convert through the channel that drives its first axis.
    virtual bool usesLinkedConversion(ICalibration* cal = nullptr) const;
    /// False makes minimum and maximum element-wise.
    virtual bool isMonotonic(ICalibration* cal = nullptr) const;
    /// Engineering values keep a fraction.
    virtual bool isFractional(ICalibration* cal = nullptr) const;
    virtual bool isReciprocal(ICalibration* cal = nullptr) const;
    virtual bool isInvertLookup(ICalibration* cal = nullptr) const;
    virtual Enumeration* getEnumeration(ICalibration* cal = nullptr) const;
    virtual FunctionTable* getFunctionTable(ICalibration* cal = nullptr) const;
    virtual UserScalar* getUserScalar(ICalibration* cal = nullptr) const;
    /// The object whose address the value holds.
    virtual MetaObject* getPointedObject(const Axes& axes, ICalibration* cal = nullptr) const;
    virtual Var stepReal(const Var& real, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const;
    /// The conversion of the active user scalar.
    virtual RationalFunction getRationalFunction(ICalibration* cal = nullptr) const;
    /// The object's own conversion.
    virtual RationalFunction getOwnRationalFunction() const;
    /// The real distance from a raw value to its neighbours.
    virtual Var getResolution(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const;
    virtual Var getRealMaximum(ICalibration* cal = nullptr) const;
    virtual Var getRealMinimum(ICalibration* cal = nullptr) const;
    virtual bool hasAttribute(const orvo::String& key) const;
    virtual orvo::String getAttribute(const orvo::String& key) const;
    virtual orvo::String getDisplayName(ICalibration* cal = nullptr) const = 0;
    virtual orvo::String getName(ICalibration* cal = nullptr) const { return getDisplayName(cal); }
    virtual bool reservedDefaultTrue() const { return true; }
    /// Called on every object when its definition is bound to a calibration.
    virtual void bindCalibration(ICalibration* cal);
    /// The raw value of bytes read from memory.
    virtual Var decodeRaw(const EcuRaw& raw) const;
    /// The memory form of a value.
    virtual EcuRaw makeRaw(std::uint64_t value, std::uint32_t type) const;
    virtual void addressToAxes(std::uint32_t address, Axes& axes, ICalibration* cal = nullptr) const;
    virtual void indexToAxes(std::int32_t index, std::int32_t* indexes, std::size_t capacity,
                             ICalibration* cal = nullptr) const;
    /// Bytes between two elements.
    virtual std::int32_t getElementPadding() const { return 0; }
    virtual bool usesStaticLayout() const { return false; }
    virtual std::uint32_t getByteSize(ICalibration* cal = nullptr) const;
    virtual bool isInCalibrationRegion() const;
    virtual bool isInUnsecurePages() const;
    virtual bool isHidden(ICalibration* cal = nullptr) const;
    /// 0 decimal, 1 hexadecimal, 2 binary.
    virtual std::int32_t getDisplayFormat() const { return 0; }
    virtual Var getMultiplier() const;
    virtual Var getOffset() const;
    /// The calibration the definition is bound to.
    virtual ICalibration* getCalibration() const { return nullptr; }
    /// The element count depends on the calibration.
    virtual bool hasVariableSize(ICalibration* cal = nullptr) const;
    virtual void getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal = nullptr) const;

    // At the scalar position with the bound calibration.
    Var readReal() const { return readReal(Axes::empty(), nullptr, nullptr); }
    Var readRaw() const { return readRaw(Axes::empty(), nullptr, nullptr); }
    orvo::String readText() const { return readText(Axes::empty(), nullptr, nullptr); }
    /// With state 2.
    bool writeRaw(const Var& raw) const { return writeRaw(raw, Axes::empty(), DefaultWriteState, nullptr); }
    bool writeReal(const Var& real) const { return writeReal(real, Axes::empty(), DefaultWriteState, nullptr); }
    bool writeText(const orvo::String& text) const
    {
        return writeText(text, Axes::empty(), DefaultWriteState, nullptr);
    }
    bool isNonZero() const { return readReal().payload != 0; }
    /// The raw value at a position, read from the calibration given or bound; undefined without.
    Var readValue(const Axes& axes, ICalibration* cal = nullptr) const { return readRaw(axes, nullptr, cal); }
    EcuDataRef getComCode() const { return getComCode(Axes::empty(), nullptr); }
    /// Start, whole byte count and address extension of the object.
    EcuDataRef getAddressRange() const;
    /// The fractional site of the live input along an axis; 0.0 without one.
    double getAxisPosition(std::int32_t axis) const;
    /// The fractional index of a value among the points of a one-dimensional object (an axis),
    /// held between 0 and the last point; 0.0 for fewer than two points or equal first points.
    static double positionAmongPoints(const MetaObject& axis, double value, ICalibration* cal = nullptr);
    double interpolateAt(double position) const;
    double interpolateAt(double positionX, double positionY) const;

    std::int32_t computeDecimals(ICalibration* cal) const;
    /// The power of ten of a step's leading digit (-1 for half steps above one).
    static std::int32_t decimalExponent(double x);
    static std::int32_t decimalsFor(double x);

    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }
    /// 0: the object has no mask.
    std::uint64_t bitMask() const { return m_bitMask; }
    /// The mask actually applied: the bit mask, or all ones without one.
    std::uint64_t effectiveMask() const { return m_effectiveMask; }
    void setBitMask(std::uint64_t mask);
    /// From the definition's descriptions file.
    const orvo::String& longDescription() const { return m_longDescription; }
    void setLongDescription(const orvo::String& text) { m_longDescription = text; }
    const orvo::String& tip() const { return m_tip; }
    void setTip(const orvo::String& text) { m_tip = text; }
    MetaObject* link() const { return m_link.get(); }
    void setLink(MetaObject* object) { m_link = object; }

protected:
    /// The given calibration, else the one the definition is bound to.
    ICalibration* calibrationOr(ICalibration* cal) const { return cal ? cal : getCalibration(); }

private:
    std::int32_t m_tag = 0;
    std::uint64_t m_bitMask = 0;
    std::uint64_t m_effectiveMask = ~std::uint64_t(0);
    orvo::String m_longDescription;
    orvo::String m_tip;
    orvo::GuardedPtr<MetaObject> m_link;
    mutable std::int32_t m_cachedDecimals = -1;
    mutable std::int32_t m_cachedDecimalsStamp = -1;
};

} // namespace orvocom
