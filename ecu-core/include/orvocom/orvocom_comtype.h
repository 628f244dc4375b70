#pragma once
// The base of every definition object whose memory holds scaled values (channels, options,
// tables, maps, data streams): the scaling from raw to engineering values and back (linear with
// an optional denominator, reciprocal, a conversion table, the channel that drives a table's
// axis, a user scalar on top), enumerations, display formats, pointer and pin-selector objects,
// the real limits and stored view limits. Every view, tool and script converts values through
// these operations only.
//
// For the bound calibration each direction runs through a routine picked once for the current
// scaling; the routines compute exactly what the general steps compute, without their decisions.

#include <cstdint>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_units_unitid.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_functiontable.h"

namespace orvocom {

class Formater;
class PinModel;

/// The scaled-object fields as the fixed records of the oldest definition files hold them.
struct FixedScaledRecord
{
    orvo::String name;
    orvo::String units;
    EcuDataRef code;
    double multiplier = 1.0;
    double offset = 0.0;
    bool readOnly = false;
    bool hasMask = false;
    bool isSigned = false;
    bool fractional = false;
    std::int16_t displayFormat = 0;
    std::uint32_t mask = 0;
    bool tableFollows = false;
    double storedMinimum = -2147483648.0;
    double storedMaximum = 2147483647.0;
    std::int32_t userScalarIndex = -1;
    bool reciprocal = false;
    std::int32_t enumerationIndex = -1;
    orvo::String formatText;
    bool isPointer = false;
};

class ComType : public EcuObject
{
public:
    using RawToRealRoutine = Var (*)(const ComType&, const Var&, const Axes&, ICalibration*);
    using RealToRawRoutine = Var (*)(const ComType&, const Var&, const Axes&, ICalibration*);

    explicit ComType(Kiv* kiv = nullptr);
    ComType(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef = EcuDataRef{});
    ComType(const ComType& other);
    ~ComType() override;

    using EcuObject::getComCode;
    using EcuObject::readRaw;
    using EcuObject::readReal;
    using EcuObject::readText;
    using EcuObject::writeRaw;
    using EcuObject::writeReal;
    using EcuObject::writeText;

    int accept(orvo::Visitor& visitor) override;
    ComType* asComType() const override { return const_cast<ComType*>(this); }
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored,
                       ICalibration* cal = nullptr) const override;
    /// 1 the user scalar, 2 the enumeration; above 2 throws std::out_of_range.
    std::int32_t getDependencyCount(ICalibration* cal = nullptr) const override { return 3; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    void setUserScalar(UserScalar* scalar) override;
    UserScalar* getAssignedUserScalar() const override;
    const orvo::units::UnitID& getUnits(ICalibration* cal = nullptr) const override;
    orvo::String realToText(const Var& real, const Axes& axes, std::int32_t decimals,
                            ICalibration* cal = nullptr) const override;
    std::int32_t getDecimalPlaces(ICalibration* cal = nullptr) const override;
    orvo::String getSampleText(std::int32_t decimals, ICalibration* cal = nullptr) const override;
    orvo::String getFormatText(ICalibration* cal = nullptr) const override;
    bool isPointer(ICalibration* cal = nullptr) const override { return m_isPointer; }
    bool hasNoEnumeration(ICalibration* cal = nullptr) const override { return m_enumerationIndex < 0; }
    bool isMonotonic(ICalibration* cal = nullptr) const override;
    bool isFractional(ICalibration* cal = nullptr) const override;
    bool isReciprocal(ICalibration* cal = nullptr) const override { return m_reciprocal; }
    FunctionTable* getFunctionTable(ICalibration* cal = nullptr) const override { return m_functionTable.get(); }
    UserScalar* getUserScalar(ICalibration* cal = nullptr) const override;
    MetaObject* getPointedObject(const Axes& axes, ICalibration* cal = nullptr) const override;
    Var stepReal(const Var& real, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    RationalFunction getRationalFunction(ICalibration* cal = nullptr) const override;
    RationalFunction getOwnRationalFunction() const override;
    Var getResolution(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var getRealMaximum(ICalibration* cal = nullptr) const override;
    Var getRealMinimum(ICalibration* cal = nullptr) const override;
    std::int32_t getDisplayFormat() const override { return m_displayFormat; }
    Var getMultiplier() const override { return m_multiplier; }
    Var getOffset() const override { return m_offset; }
    void getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal = nullptr) const override;
    void clearCaches() override;
    /// The scaled-object record, then the trailer.
    void serialize(KivArchive& ar) override;
    /// The scaled-object record that begins the record of every scaled kind; fields a version
    /// lacks keep their values.
    void serializeComType(KivArchive& ar);
    /// Ends a scaled kind's record: the conversion table when the object has one (writing), or
    /// when the record said one follows (reading).
    void serializeComTypeTrailer(KivArchive& ar);
    /// The memory-object record followed by the scaling and the versioned conversion table.
    void serializeObjectRecord(KivArchive& ar);
    /// Takes the values of an older fixed record; what the record cannot hold is reset (no
    /// default value, format, pointed object, own byte order). `table` is the conversion table
    /// that followed the record, if any.
    void assignFromFixedRecord(const FixedScaledRecord& record, const FunctionTable* table = nullptr);
    /// The fields a fixed record can hold.
    FixedScaledRecord fixedRecord() const;
    /// The save warnings for the fields the stream's version cannot hold.
    void warnLostFields(KivArchive& ar) const;
    std::int32_t getEnumerationIndex(ICalibration* cal = nullptr) const override { return m_enumerationIndex; }

    // Appended after EcuObject's operations.
    /// Forgets the two cached conversion routines.
    virtual void resetConversion();
    virtual orvo::String rawToFormattedText(const Var& raw, std::int32_t precision, const Axes& axes,
                                            ICalibration* cal = nullptr) const;
    /// Fixed notation; precision -1 takes the object's own.
    virtual orvo::String realToFormattedText(const Var& real, std::int32_t precision, const Axes& axes,
                                             ICalibration* cal = nullptr) const;
    virtual void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void renumberEnumeration(std::int32_t oldIndex, std::int32_t newIndex);

    // The scaling; every setter forgets the cached routines.
    void setMask(std::uint64_t mask);
    bool hasMask() const { return m_hasMask; }
    void setUnits(const orvo::units::UnitID& units);
    const orvo::units::UnitID& ownUnits() const { return m_units; }
    void setMultiplier(const Var& multiplier);
    void setOffset(const Var& offset);
    /// Undefined: no denominator.
    void setDenominator(const Var& denominator);
    const Var& denominator() const { return m_denominator; }
    void setReciprocal(bool reciprocal);
    void setPointer(bool pointer);
    void setFractional(bool fractional);
    bool fractional() const { return m_fractional; }
    /// 0 decimal, 1 hexadecimal, 2 binary; others show "Error".
    void setDisplayFormat(std::int16_t format);
    void setFormatText(const orvo::String& text);
    const orvo::String& formatText() const { return m_formatText; }
    const Formater* format() const { return m_format.get(); }
    /// Negative: none. Forgets the user scalar found last.
    void setUserScalarIndex(std::int32_t index);
    std::int32_t userScalarIndex() const { return m_userScalarIndex; }
    /// Negative: none; an enumerated object is never scaled by a user scalar.
    void setEnumerationIndex(std::int32_t index);
    /// Copies into the existing table (its other holders see it) or makes one.
    void setFunctionTable(const FunctionTable* table);
    void setStoredMinimum(const Var& value);
    void setStoredMaximum(const Var& value);
    const Var& storedMinimum() const { return m_storedMinimum; }
    const Var& storedMaximum() const { return m_storedMaximum; }

    // Pointer objects.
    /// The value read, taken as a communication code.
    EcuComCode getPointerCode(ICalibration* cal = nullptr) const;
    /// Remembers the object and writes its address into this one.
    void setPointedObject(const EcuObject* object);
    /// Only remembers it.
    void rememberPointedObject(const EcuObject* object);

    // Pin selectors, decided once from the attribute or the calibration's pin-out definition.
    bool isSwitchInput() const;
    bool isPwmSelect() const;
    bool isA2dInput() const;
    bool isOutputPin() const;
    void clearPinKinds();
    PinModel* getPinModel(ICalibration* cal = nullptr) const;

    /// The multiplier's sign against the denominator's, inverted by a decreasing user scalar.
    bool isIncreasing(ICalibration* cal = nullptr) const;
    /// The value an enumeration is keyed by.
    Var rawToEnumerationValue(const Var& raw, ICalibration* cal = nullptr) const;
    Var enumerationToRaw(const Var& value, ICalibration* cal = nullptr) const;
    /// Decimals a resolution needs: 0.05 gives 2, 0.125 gives 2, 2.5 gives 1, 12 gives 0.
    static std::int32_t resolutionDecimals(double resolution);

    // The general conversions, also the reference of the cached routines.
    Var generalRawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const;
    Var generalRealToRaw(const Var& real, const Axes& axes, ICalibration* cal) const;
    /// True once routines are cached (for the bound calibration).
    bool hasCachedRoutines() const { return m_rawToRealRoutine != nullptr; }

private:
    friend struct ComTypeRoutines;

    void forgetRoutines() const;
    /// Forgets the routines when the definition's change counter moved.
    void refreshConversionCache() const;
    bool routinesApply(ICalibration* cal) const;
    void pickRoutines() const;
    UserScalar* activeUserScalar(ICalibration* cal) const;
    std::uint32_t elementSize() const { return dataRef().size; }
    Var elementMinimumReal(const Axes& axes, ICalibration* cal) const;
    Var elementMaximumReal(const Axes& axes, ICalibration* cal) const;
    Var shiftToChannel(const Var& v, const MetaObject& channel, bool towardsChannel) const;
    Var finishRaw(const Var& raw) const;
    bool pinKind(std::int32_t& cache, const wchar_t* attribute, std::size_t group) const;
    void completeAfterReading();

    std::unique_ptr<Formater> m_format;
    mutable const EcuObject* m_pointedObject = nullptr;
    orvo::GuardedPtr<UserScalar> m_directUserScalar;
    mutable orvo::GuardedPtr<UserScalar> m_cachedUserScalar;
    mutable RawToRealRoutine m_rawToRealRoutine = nullptr;
    mutable RealToRawRoutine m_realToRawRoutine = nullptr;
    orvo::units::UnitID m_units;
    Var m_multiplier = Var::fromDouble(1.0);
    Var m_offset = Var::fromDouble(0.0);
    Var m_denominator;
    double m_multiplierAsDouble = 1.0;
    double m_offsetAsDouble = 0.0;
    bool m_hasMask = false;
    bool m_fractional = false;
    std::int16_t m_displayFormat = 0;
    FunctionTableRef m_functionTable;
    Var m_storedMaximum = Var::fromDouble(1.0);
    Var m_storedMinimum = Var::fromDouble(0.0);
    bool m_hasUserScalarIndex = false;
    std::int16_t m_userScalarIndex = -1;
    std::int16_t m_enumerationIndex = -1;
    bool m_reciprocal = false;
    bool m_isPointer = false;
    // What the record read last said about a conversion table after the kind's own fields.
    bool m_tableFollows = false;
    bool m_hasFormat = false;
    orvo::String m_formatText;

    mutable Var m_realMinimumCache;
    mutable Var m_realMaximumCache;
    mutable Var m_viewRawLow;
    mutable Var m_viewRawHigh;
    mutable Var m_viewLow;
    mutable Var m_viewHigh;
    mutable std::uint64_t m_enumerationMask = 0;
    mutable std::int32_t m_changeCounterSeen = -1;
    mutable std::int32_t m_switchInput = -1;
    mutable std::int32_t m_pwmSelect = -1;
    mutable std::int32_t m_a2dInput = -1;
    mutable std::int32_t m_outputPin = -1;
};

} // namespace orvocom
