#pragma once
// An object that belongs to one ECU definition: its name and earlier names, the owning
// definition and its index in the definition's table of its kind, categories, a description,
// the identifiers of objects loaded from descriptions of other makers, free attributes, and a
// display name that can follow the value of an option.

#include <cstdint>
#include <map>
#include <vector>

#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

class KivArchive;

class KivItem : public MetaObject
{
public:
    explicit KivItem(Kiv* kiv = nullptr, const orvo::String& name = {});
    KivItem(const KivItem& other);

    using MetaObject::getComCode;
    using MetaObject::readRaw;
    using MetaObject::readReal;
    using MetaObject::readText;
    using MetaObject::writeRaw;
    using MetaObject::writeReal;
    using MetaObject::writeText;

    int accept(orvo::Visitor& visitor) override;
    KivItem* asKivItem() const override { return const_cast<KivItem*>(this); }
    /// 0 display name, 1 description, 2 type display name, 4 name, 5 attribute "_v".
    orvo::String getText(std::int32_t field, ICalibration* cal = nullptr) const override;
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override;
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* cal = nullptr) const override;
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override;
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    Var readLoadedRaw(const Axes& axes, ICalibration* cal = nullptr) const override;
    bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const override;
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool bounded,
                       ICalibration* cal = nullptr) const override;
    std::int32_t getDependencyCount(ICalibration* cal = nullptr) const override;
    /// 0: the dynamic-name option.
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    EcuDataRef getComCode(const Axes& axes, ICalibration* cal = nullptr) const override;
    /// Stores the name and tells the definition, whose name index changes.
    void setName(const orvo::String& name) override;
    orvo::String getUnitsText(ICalibration* cal = nullptr) const override;
    bool isInCategory(const Category* category) const override;
    Kiv* getKiv() const override { return m_kiv; }
    std::int32_t getCategoryCount() const override { return std::int32_t(m_categories.size()); }
    Category* getCategory(std::int32_t index) const override;
    std::int32_t getIndex() const override { return m_index; }
    std::int32_t getOldNameCount() const override { return std::int32_t(m_oldNames.size()); }
    orvo::String getOldName(std::int32_t index) const override;
    bool isIgnoredInCompareAndConvert(ICalibration* cal = nullptr) const override;
    bool hasAttribute(const orvo::String& key) const override;
    orvo::String getAttribute(const orvo::String& key) const override;
    orvo::String getDisplayName(ICalibration* cal = nullptr) const override;
    orvo::String getName(ICalibration* cal = nullptr) const override { return m_name; }
    ICalibration* getCalibration() const override;

    // Appended after the root's operations.
    virtual KivObjectId getObjectType() const = 0;
    virtual void setKiv(Kiv* kiv) { m_kiv = kiv; }
    /// True for an empty list or one holding -1 or -2.
    virtual bool matchesProfileFilter(const std::vector<std::int32_t>& profiles) const;
    /// Empties the caches that follow the calibration and the definition.
    virtual void clearCaches() {}

    void setIndex(std::int32_t index) { m_index = index; }
    const std::vector<orvo::String>& oldNames() const { return m_oldNames; }
    void setOldNames(std::vector<orvo::String> names);
    void addOldName(const orvo::String& name);

    /// The option whose enumeration text names the item; -1 for none.
    std::int32_t dynamicNameOption() const { return m_dynamicNameOption; }
    void setDynamicNameOption(std::int32_t index);
    void renumberDynamicNameOption(std::int32_t oldIndex, std::int32_t newIndex);
    Option* getDynamicNameOption() const;

    const std::vector<std::int32_t>& categories() const { return m_categories; }
    /// A negative or already present index is ignored.
    void addCategory(std::int32_t index);
    void clearCategories() { m_categories.clear(); }
    /// -1 outside the list.
    std::int32_t getCategoryIndex(std::int32_t i) const;
    void renumberCategory(std::int32_t oldIndex, std::int32_t newIndex);

    const orvo::String& description() const { return m_description; }
    void setDescription(const orvo::String& text) { m_description = text; }

    const std::map<orvo::String, orvo::String>& attributes() const { return m_attributes; }
    /// Inserts or replaces.
    void setAttribute(const orvo::String& key, const orvo::String& value);
    void removeAttribute(const orvo::String& key);
    orvo::String getVersionAttribute() const { return getAttribute(L"_v"); }
    orvo::String getEquationAttribute() const { return getAttribute(L"_equ"); }
    bool isConvertLerp() const { return hasAttribute(L"convert_lerp"); }
    bool isConvertStatic() const { return hasAttribute(L"convert_static"); }
    bool isConvertRaw() const { return hasAttribute(L"convert_raw"); }
    /// Items from descriptions of other makers: the file and line from "_f" against the
    /// definition's "_srcfiles" entry; false when either is missing or malformed.
    bool getSourceFile(orvo::String& fileName, std::int32_t& line) const;

    // Identifiers and link attributes of objects loaded from descriptions of other makers.
    const orvo::String& identifier() const { return m_identifier; }
    const orvo::String& longIdentifier() const { return m_longIdentifier; }
    const orvo::String& displayIdentifier() const { return m_displayIdentifier; }
    void setIdentifier(const orvo::String& text) { m_identifier = text; }
    void setLongIdentifier(const orvo::String& text) { m_longIdentifier = text; }
    void setDisplayIdentifier(const orvo::String& text) { m_displayIdentifier = text; }
    /// "_v": the symbol the item is linked to.
    void setSymbolName(const orvo::String& name) { setAttribute(L"_v", name); }
    /// "_voff" in decimal, removed for 0.
    void setSymbolOffset(std::int32_t offset);
    /// "_mlnk".
    void setModelLink(const orvo::String& text) { setAttribute(L"_mlnk", text); }

    /// Clears the caches when the calibration or either change counter moved.
    void refreshCaches(ICalibration* cal = nullptr) const;

    /// The common part of every item's record in the definition file; fields a version cannot
    /// hold are dropped with a warning on the stream.
    void serializeItemPart(KivArchive& ar);

protected:
    /// The change counter of a calibration, 0 for none.
    static std::int32_t changeCounterOf(const ICalibration* cal);

private:
    orvo::String m_name;
    Kiv* m_kiv = nullptr;
    std::int32_t m_index = -1;
    std::vector<orvo::String> m_oldNames;
    std::vector<std::int32_t> m_categories;
    orvo::String m_description;
    std::int32_t m_dynamicNameOption = -1;
    mutable orvo::String m_cachedDisplayName;
    mutable Var m_cachedOptionRaw;
    orvo::String m_identifier;
    orvo::String m_longIdentifier;
    orvo::String m_displayIdentifier;
    std::map<orvo::String, orvo::String> m_attributes;
    mutable const ICalibration* m_cacheCalibration = nullptr;
    mutable std::int32_t m_cacheCalibrationStamp = 0;
    mutable std::int32_t m_cacheKivStamp = 0;
    mutable orvo::units::UnitID m_cachedUnits;
    mutable orvo::String m_cachedUnitsText;
    mutable bool m_unitsTextCached = false;
};

} // namespace orvocom
