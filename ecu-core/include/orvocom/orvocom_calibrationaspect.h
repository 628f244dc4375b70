#pragma once
// A partial calibration ("aspect"): a named selection of definition objects with their values,
// taken from one calibration and applied to another (a fuelling set, the ignition maps, a group
// of options). Values are held as texts, so an aspect applies to any definition with objects
// of the same names; numbers carry their units so that they convert when the destination uses
// other units. Stored as XML (".aspectx") or, in the legacy form (".aspect"), as a calibration
// file with the list of selected objects added. GUI thread only, like the calibration.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitid.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecuitemcollection.h"

struct CV5_Item;

namespace orvocom {

class Calibration;
class ICalibration;
class Kiv;
class MetaObject;

class CalibrationAspect
{
public:
    /// One object of an aspect. Elements are in item order: the first axis varies fastest
    /// (flat index = i0 + d0 x (i1 + d1 x i2)).
    struct Item
    {
        orvo::String name;
        orvo::units::UnitID units;
        std::vector<orvo::String> oldNames;
        /// The point count of each axis, at most three; none for a scalar.
        std::vector<std::int32_t> dims;
        /// Empty where the element is not a number.
        std::vector<Var> values;
        std::vector<std::string> texts;
        /// The attributes of the element the item was read from.
        std::map<orvo::String, orvo::String> attributes;

        /// The product of the dims (1 for a scalar).
        std::size_t elementCount() const;
        /// The object of that kind with the item's name, else with each old name in order.
        MetaObject* findObject(const Kiv& kiv, std::int32_t kind, const LookupOptions& options = {}) const;
        /// The element's text as the values text holds it: a number as it stands, anything else
        /// quoted and escaped. Throws orvo::Exception "CalibrationAspect::Item::valueTextEscaped
        /// overrun" beyond the elements.
        std::string valueTextEscaped(std::size_t index) const;
    };
    using ItemPtr = std::shared_ptr<Item>;

    /// The kinds an aspect holds and their element names.
    static constexpr std::int32_t StoredKinds[] = {7, 8, 9, 10, 11};
    static const wchar_t* kindElementName(std::int32_t kind);
    /// -1 for a name that is no stored kind.
    static std::int32_t kindOfElementName(const orvo::String& name);

    CalibrationAspect();
    /// Releases the calibration's pointer back to this aspect first.
    ~CalibrationAspect();
    CalibrationAspect(const CalibrationAspect&) = delete;
    CalibrationAspect& operator=(const CalibrationAspect&) = delete;

    /// A new empty item, its counts in the same allocation.
    static std::shared_ptr<Item> createItem();

    /// The object's item taken from the calibration, replacing one of that kind and name.
    ItemPtr addObject(const MetaObject& object, ICalibration& calibration);
    /// An item created under the kind and name with nothing else; its old names registered.
    ItemPtr addItem(std::int32_t kind, ItemPtr item);
    /// Removes the item's name entry and every old-name entry that refers to it.
    void removeItem(std::int32_t kind, const Item* item);
    /// By the object's display name among the names of its kind, then among the old names.
    ItemPtr findItem(const MetaObject& object) const;
    bool containsObject(const MetaObject& object) const { return findItem(object) != nullptr; }
    const std::map<orvo::String, ItemPtr>* items(std::int32_t kind) const;
    std::size_t itemCount() const;

    const EcuIdentity& identity() const { return m_identity; }
    void setIdentity(const EcuIdentity& identity) { m_identity = identity; }
    const std::string& layout() const { return m_layout; }
    void setLayout(const std::string& text);
    const orvo::String& notes() const { return m_notes; }
    void setNotes(const orvo::String& text);
    Calibration* calibration() const { return m_calibration.get(); }

    /// Writes every item into the objects of the calibration's definition (axis tables before
    /// the maps that use them).
    void applyTo(ICalibration& calibration);
    /// Creates the aspect's calibration through the definition loader; none when the definition
    /// for the identity cannot be loaded.
    void ensureCalibration();
    void ensureCalibrationAndApply();
    /// Layout and notes from the aspect's calibration, and every item of a known name refilled.
    void refreshFromCalibration();

    /// By the extension: "aspectx", "zuvcalaspectx" or "VykAspectx" the XML form, "aspect",
    /// "zuvcalaspect" or "VykAspect" the legacy form; any other throws orvo::Exception. A failed
    /// write leaves any earlier file whole.
    void save(const orvo::String& path, std::vector<orvo::String>& messages);
    /// Throws on a file that cannot be read; warnings go to the messages.
    void load(const orvo::String& path, std::vector<orvo::String>& messages);
    void saveXml(const orvo::String& path, std::vector<orvo::String>& messages);
    /// Everything read is kept only when the whole file reads.
    void loadXml(const orvo::String& path, std::vector<orvo::String>& messages);

    /// The legacy lists of option, table and map items, into (from) the calibration file's
    /// partial-calibration item.
    void writeLists(CV5_Item* lists) const;
    void readLists(CV5_Item* lists);

    /// The values text of an item: one value alone, or bracketed rows of the first axis.
    static std::string valuesText(const Item& item);
    /// Fills the item's values and texts from a values text. Throws orvo::Exception with the
    /// line and column of the first token that does not fit.
    static void parseValuesText(Item& item, const std::string& text);

private:
    struct KindItems
    {
        std::map<orvo::String, ItemPtr> byName;
        std::map<orvo::String, ItemPtr> byOldName;
    };
    void fillItem(Item& item, const MetaObject& object, ICalibration& calibration) const;
    void registerOldNames(std::int32_t kind, const ItemPtr& item);
    void forgetOldNames(std::int32_t kind, const Item* item);
    void applyItem(ICalibration& calibration, std::int32_t kind, const ItemPtr& item);
    void writeItem(ICalibration& calibration, const MetaObject& object, const Item& item) const;
    void releaseCalibration();

    std::map<std::int32_t, KindItems> m_items;
    EcuIdentity m_identity;
    orvo::RefCountedGuardedPtr<Calibration> m_calibration;
    std::string m_layout;
    orvo::String m_notes;
    std::set<const Item*> m_applied;
};

} // namespace orvocom
