#pragma once
// A definition item with ECU memory behind it: where its elements lie (data reference, layout
// along the axes, padding), how one element is encoded (raw type, byte order, bit shift, mask,
// compiled into a field layout when the definition is bound), its raw limits and view range,
// profiles, overlap with other objects and default values, and the raw read and write path.

#include <cstdint>
#include <vector>

#include "orvocom/orvocom_fieldcodec.h"
#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class KivArchive;
struct AddressRange;

class EcuObject : public KivItem
{
public:
    enum Flag : std::uint16_t {
        SignedFlag = 0x01,
        ReadOnlyFlag = 0x02,
        IgnoreInConversionFlag = 0x04,
        HiddenFlag = 0x08,
        FloatingPointRawFlag = 0x10,
        DiscreteFlag = 0x20,
        StaticLayoutFlag = 0x40,
    };

    explicit EcuObject(Kiv* kiv = nullptr);
    EcuObject(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef = EcuDataRef{});
    EcuObject(const EcuObject& other);

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    EcuObject* asEcuObject() const override { return const_cast<EcuObject*>(this); }
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override;
    /// The product of the axes' element counts; 1 without axes.
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* cal = nullptr) const override;
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override;
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    Var readLoadedRaw(const Axes& axes, ICalibration* cal = nullptr) const override;
    bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const override;
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    /// Hexadecimal, two digits per byte of the raw type.
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool bounded,
                       ICalibration* cal = nullptr) const override;
    /// The data reference of the element at axes; an offset beyond the static layout is
    /// limited to its last element.
    EcuDataRef getComCode(const Axes& axes, ICalibration* cal = nullptr) const override;
    /// Cached; computed from the fields when the cache is empty.
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    /// The bool type, or a mask with exactly one bit.
    bool isBit(ICalibration* cal = nullptr) const override;
    bool isReadOnly(ICalibration* cal = nullptr) const override { return (m_flags & ReadOnlyFlag) != 0; }
    bool isSigned(ICalibration* cal = nullptr) const override { return (m_flags & SignedFlag) != 0; }
    bool isIgnoredInCompareAndConvert(ICalibration* cal = nullptr) const override
    {
        return (m_flags & IgnoreInConversionFlag) != 0;
    }
    Enumeration* getEnumeration(ICalibration* cal = nullptr) const override;
    /// Compiles the element layout and the memory-form mask.
    void bindCalibration(ICalibration* cal) override;
    Var decodeRaw(const EcuRaw& raw) const override;
    EcuRaw makeRaw(std::uint64_t value, std::uint32_t type) const override;
    void addressToAxes(std::uint32_t address, Axes& axes, ICalibration* cal = nullptr) const override;
    void indexToAxes(std::int32_t index, std::int32_t* indexes, std::size_t capacity,
                     ICalibration* cal = nullptr) const override;
    std::int32_t getElementPadding() const override { return m_elementPadding; }
    bool usesStaticLayout() const override { return (m_flags & StaticLayoutFlag) != 0; }
    std::uint32_t getByteSize(ICalibration* cal = nullptr) const override;
    bool isHidden(ICalibration* cal = nullptr) const override { return (m_flags & HiddenFlag) != 0; }
    void getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal = nullptr) const override;
    /// -1 skipped; true at -2, at -1 for an object of no profile, or at one of its profiles.
    bool matchesProfileFilter(const std::vector<std::int32_t>& profiles) const override;

    // Appended after KivItem's operations.
    /// The ranges overlap and, for masked objects, the masks share a bit.
    virtual bool sharesMemoryWith(const EcuObject& other) const;
    virtual bool overlaps(const EcuObject& other) const;
    /// The object's record in the definition file.
    virtual void serialize(KivArchive& ar);
    virtual void serializeDataRef(KivArchive& ar);
    /// -1: none.
    virtual std::int32_t getEnumerationIndex(ICalibration* cal = nullptr) const { return -1; }
    /// The axis objects of maps and tables.
    virtual MetaObject* getAxisByIndex(std::int32_t index, ICalibration* cal = nullptr) const { return nullptr; }

    const EcuDataRef& dataRef() const { return m_dataRef; }
    std::uint16_t flags() const { return m_flags; }
    /// Bits 7 and 8 are carried and mean nothing here; 9 to 15 belong to subclasses.
    void setFlagBits(std::uint16_t bits, bool on);
    // These reset the cached raw type (the layout follows at the next binding).
    void setSigned(bool on);
    void setFloatingPointRaw(bool on);
    void setDataRef(const EcuDataRef& ref);
    void setEndianMode(std::int32_t mode);
    void setBitShift(std::int16_t shift);
    // These leave it.
    void setReadOnly(bool on) { setFlagBits(ReadOnlyFlag, on); }
    void setIgnoreInConversion(bool on) { setFlagBits(IgnoreInConversionFlag, on); }
    void setHidden(bool on) { setFlagBits(HiddenFlag, on); }
    void setDiscrete(bool on) { setFlagBits(DiscreteFlag, on); }
    void setStaticLayout(bool on) { setFlagBits(StaticLayoutFlag, on); }
    void setElementPadding(std::uint16_t padding) { m_elementPadding = padding; }
    std::int32_t indexMode() const { return m_indexMode; }
    void setIndexMode(std::int32_t mode) { m_indexMode = mode; }
    std::int16_t bitShift() const { return m_bitShift; }
    std::int32_t ownEndianMode() const { return m_endianMode; }
    /// The object's mode, else its region's, else the definition's.
    std::int32_t getEndianMode() const;
    Region* getContainingRegion() const;

    void setValidRange(const Var& minimum, const Var& maximum);
    void setDefaultViewRange(const Var& minimum, const Var& maximum);
    void getDefaultViewRangeRaw(Var* minimum, Var* maximum) const;
    bool hasDefaultViewRange() const { return !m_viewMinimum.isUndefined() && !m_viewMaximum.isUndefined(); }
    bool hasValidMinimum() const { return !m_validMinimum.isUndefined(); }
    bool hasValidMaximum() const { return !m_validMaximum.isUndefined(); }
    Var getRawMinimum(ICalibration* cal = nullptr) const;
    Var getRawMaximum(ICalibration* cal = nullptr) const;
    Var rawMinimumToReal(ICalibration* cal = nullptr) const;
    Var rawMaximumToReal(ICalibration* cal = nullptr) const;
    void getDefinedValidRange(Var* minimum, Var* maximum) const;
    void getValidRange(Var* minimum, Var* maximum) const;
    void getViewRange(Var* minimum, Var* maximum) const;

    /// The payload cut to the layout's mask and sign-extended from its top bit.
    Var applyMask(const Var& raw) const;
    /// Limited to the raw type and converted to it; undefined stays undefined.
    Var normalizeRaw(const Var& raw) const;
    Dimensions getDimensions(ICalibration* cal = nullptr) const;
    Dimensions getStaticDimensions(ICalibration* cal = nullptr) const;
    /// The same axis count and, axis by axis, the same element count.
    bool hasSameShape(const EcuObject& other) const;
    bool hasEnumeration(ICalibration* cal = nullptr) const { return getEnumerationIndex(cal) >= 0; }

    const orvo::FieldCodec& layout() const { return codec(); }
    /// Empty when the object has no bit mask.
    const EcuRaw& memoryMask() const
    {
        codec();
        return m_memoryMask;
    }

    // Overlap and profiles.
    bool touchesRange(const EcuDataRef& range) const;
    /// Filled on the first call from the definition's address index.
    const std::vector<EcuObject*>& getOverlappingObjects() const;
    /// The next getOverlappingObjects asks the definition again (an object was destroyed).
    void forgetOverlappingObjects() const { m_overlapCacheValid = false; }
    /// The other objects of the definition whose data start at this object's address.
    std::vector<const EcuObject*> sameAddressObjects() const;
    const std::vector<std::int32_t>& profiles() const { return m_profiles; }
    void setProfiles(std::vector<std::int32_t> profiles) { m_profiles = std::move(profiles); }
    std::int32_t getProfileCount() const { return std::int32_t(m_profiles.size()); }
    void renumberProfile(std::int32_t oldIndex, std::int32_t newIndex);

    // Default values: bytes of the first elements back to back.
    const std::vector<std::uint8_t>& defaultValues() const { return m_defaultValues; }
    void setDefaultValues(std::vector<std::uint8_t> bytes) { m_defaultValues = std::move(bytes); }
    /// The bound calibration holds the default values (false without them or unbound).
    bool isAtDefault() const;
    bool isDefaultValue(ICalibration* cal = nullptr) const;
    /// With the bound calibration, flag set and state 4.
    void writeDefault() const;

    /// The whole byte range against the list.
    static bool overlapsAny(const EcuObject& object, const std::vector<AddressRange>& ranges);

    /// The byte map of an element: position p holds value byte map[p]; 0xFF past the size.
    static std::uint64_t byteOrderMap(std::int32_t mode, std::uint32_t size);

protected:
    /// The raw type derived from the fields (pointer, floating, bool, size and sign).
    std::uint32_t deriveRawType() const;
    void clearRawTypeCache() { m_cachedRawType = 0; }
    /// Valid and view minimum and maximum, in that order.
    void serializeLimits(KivArchive& ar);
    /// Element padding, static layout, discrete, bit shift and byte order.
    void serializeLayoutFields(KivArchive& ar);

private:
    const orvo::FieldCodec& codec() const;
    void buildLayout(ICalibration* cal) const;

    EcuDataRef m_dataRef;
    std::uint16_t m_elementPadding = 0;
    std::uint16_t m_flags = 0;
    std::int32_t m_endianMode = 0;
    std::int16_t m_bitShift = 0;
    std::vector<std::int32_t> m_profiles;
    std::vector<std::uint8_t> m_defaultValues;
    Var m_validMinimum;
    Var m_validMaximum;
    Var m_viewMinimum;
    Var m_viewMaximum;
    mutable std::uint32_t m_cachedRawType = 0;
    mutable orvo::FieldCodec m_layout;
    mutable EcuRaw m_memoryMask;
    mutable bool m_layoutBuilt = false;
    std::int32_t m_indexMode = 1;
    mutable std::vector<EcuObject*> m_overlapCache;
    mutable bool m_overlapCacheValid = false;
};

/// Writes an object's default values: a masked object element by element in one change batch,
/// any other object as one byte list.
void writeDefaultValue(const EcuObject& object, ICalibration& calibration, bool flag, std::uint8_t state);
/// Every memory object of the calibration's definition, in iteration order.
void writeDefaultValues(ICalibration& calibration, std::uint8_t state);

} // namespace orvocom
