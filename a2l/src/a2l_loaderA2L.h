#pragma once
// The loader of one description into one definition; it lives for one load. Private to the
// library: the entry points of a2l_loader.h construct it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_file.h"
#include "a2l/a2l_ifdata.h"
#include "a2l/a2l_keywords.h"
#include "a2l/a2l_loader.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitid.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

class Category;
class ComType;
class EcuObject;
class Kiv;
class KivItem;
class MetaObject;
class Axis;

/// Where an object lies; address -1 when there is none.
struct A2LAddress
{
    std::int64_t address = -1;
    std::int32_t elementSize = 1;
    std::int32_t addressExtension = 0;
};

/// The typed-value code of a data type (size in the low four bits, 0x80 signed, 0x40 float).
std::uint32_t a2lRawType(const A2L::DataType& type);
/// The byte-order code of the definition model; 0 follows the region or the definition.
std::int32_t a2lEndianMode(const A2L::ByteOrder& order);
/// No axis or offset fields that the definition model cannot place.
bool isSupportedRecordLayout(const A2L::RECORD_LAYOUT& layout);

/// Readers of generic IF_DATA values.
namespace ifdata {
/// The item after the first identifier of that text; null when none or it is the last item.
A2L::Object* taggedValue(const A2L::DynamicBlock& block, std::string_view tag);
/// The next generic block of that name after position (-1: from the start); its index or -1.
std::ptrdiff_t nextBlock(const A2L::DynamicBlock& block, std::string_view name, std::ptrdiff_t position);
std::optional<std::string> textOf(const A2L::Object* item);
/// Integers of any width; a wider one out of the target's range throws A2L::bad_numeric_cast.
std::optional<std::int64_t> integerOf(const A2L::Object* item, std::int64_t low, std::int64_t high, int bits);
std::optional<std::uint8_t> u8Of(const A2L::Object* item);
std::optional<std::uint16_t> u16Of(const A2L::Object* item);
std::optional<std::uint32_t> u32Of(const A2L::Object* item);
std::optional<std::int32_t> i32Of(const A2L::Object* item);
} // namespace ifdata

class LoaderA2L final : public A2L::Reporter
{
public:
    explicit LoaderA2L(const A2LLoadOptions& options);
    ~LoaderA2L() override;

    A2L::File& file() { return m_file; }
    orvo::RefCountedGuardedPtr<Kiv> load(const orvo::String& path, int parseResult, const std::string& digest);

    void report(const A2L::Message& message) override;
    void reportAt(int code, const orvo::String& text, const A2L::Object* element);
    void reportAt(int code, const std::string& text, const A2L::Object* element);

    EcuObject* findMeasurement(std::string_view name);
    EcuObject* findCharacteristic(std::string_view name);
    EcuObject* findAxisPts(std::string_view name);
    Category* categoryFor(std::string_view name);

private:

    // Passes.
    void loadProject(const A2L::PROJECT& project);
    void loadModule(const A2L::MODULE& module);
    EcuObject* importMeasurement(const A2L::MEASUREMENT& m);
    EcuObject* importCharacteristic(const A2L::CHARACTERISTIC& c);
    EcuObject* importAxisPts(const A2L::AXIS_PTS& a);
    void importFunction(const A2L::FUNCTION& f);
    void importGroup(const A2L::GROUP& g);

    // Attributes every object gets.
    void setSourceLocation(KivItem& item, const A2L::Object& element);
    void setNames(KivItem& item, const A2L::Identifier& name, const A2L::String& longIdentifier,
                  const A2L::DISPLAY_IDENTIFIER* display);
    void setLinks(KivItem& item, const A2L::SYMBOL_LINK* symbol, const A2L::MODEL_LINK* model,
                  const A2L::FUNCTION_LIST* functions);
    orvo::String descriptionOf(const A2L::List<A2L::ANNOTATION>& annotations) const;
    void calibrationAccess(EcuObject& object, const A2L::CALIBRATION_ACCESS* access);
    void ignored(const A2L::Object& owner, const std::string& name, const char* keyword, bool present);
    void setParentCategory(Category& child, Category& parent, const orvo::String& warning,
                           const A2L::Object& at);

    // Values, conversions and axes.
    A2LAddress addressOf(const A2L::MEASUREMENT& m) const;
    A2LAddress addressOf(const A2L::CHARACTERISTIC& c, const A2L::RECORD_LAYOUT& layout) const;
    A2LAddress addressOf(const A2L::AXIS_PTS& a, const A2L::RECORD_LAYOUT& layout) const;
    void setRawType(EcuObject& object, std::uint32_t code);
    void setAddress(EcuObject& object, const A2LAddress& address);
    const A2L::COMPU_METHOD* compuMethod(const A2L::Identifier& conversion);
    const A2L::RECORD_LAYOUT* recordLayout(const A2L::Identifier& deposit);
    bool importAxes(ComType& object, const A2L::MEASUREMENT& m);
    bool importCharacteristicAxes(ComType& object, const A2L::CHARACTERISTIC& c, const A2L::RECORD_LAYOUT& layout);
    bool axesFromMatrixDim(ComType& object, const A2L::MATRIX_DIM& dim);
    bool importAxisDescr(ComType& object, Axis& axis, const A2L::AXIS_DESCR& descr);
    void applyConversion(ComType& object, const A2L::COMPU_METHOD& method);
    void setUnitsFromText(ComType& object, const orvo::String& text);
    orvo::String convertFormat(const std::string& text, const A2L::Object* element);
    void applyFormat(ComType& object, const A2L::FORMAT* format);
    void applyByteOrder(EcuObject& object, const A2L::BYTE_ORDER* order);
    void applyBitMask(ComType& object, const A2L::BIT_MASK* mask);
    void applyBitOperation(EcuObject& object, const A2L::BIT_OPERATION* operation);
    void applyLimits(ComType& object, double lower, double upper);
    void applyExtendedLimits(ComType& object, const A2L::EXTENDED_LIMITS* limits);
    void unitsFromAnnotations(ComType& object, const A2L::List<A2L::ANNOTATION>& annotations);
    void readVendorIfData(ComType& object, const A2L::List<A2L::IF_DATA>& ifData);
    void attachUnitScalar(ComType& object);
    std::int32_t enumerationFor(const A2L::Object& table, const std::string& name, const A2L::DEFAULT_VALUE* defaultValue);

    // XCP settings, segments and regions.
    void readXcpIfData(const A2L::List<A2L::IF_DATA>& ifData);
    void readSeedAndKey(const A2L::DynamicBlock& protocolLayer);
    void readModPar(const A2L::MOD_PAR& modPar);
    void readMemorySegment(const A2L::MEMORY_SEGMENT& segment);
    void deriveRegions();
    void clearEmptyRegions();

    A2L::File m_file;
    orvo::RefCountedGuardedPtr<Kiv> m_kiv;
    Kiv* m_def = nullptr;
    A2L::Reporter* m_reporter = nullptr;
    A2LLoadOptions m_options;
    const A2L::MODULE* m_module = nullptr;

    std::map<std::string, EcuObject*, std::less<>> m_measurements;
    std::map<std::string, EcuObject*, std::less<>> m_characteristics;
    std::map<std::string, EcuObject*, std::less<>> m_axisPts;
    std::map<std::string, Category*, std::less<>> m_categories;
    std::map<std::string, std::int32_t, std::less<>> m_enumerations;
    std::vector<std::string> m_sourceFiles;
    std::map<std::string, std::int32_t> m_sourceIndex;
    Category* m_categoryRoot = nullptr;
    Category* m_categoryMeasurements = nullptr;
    Category* m_categoryCharacteristics = nullptr;
    Category* m_categoryAxisPoints = nullptr;
    std::map<orvo::String, orvo::units::UnitID> m_unitScalarNames;
    std::map<std::string, const A2L::UNIT*, std::less<>> m_unitMap;
    A2L::Message m_lastMessage;
    static constexpr int kMaxImportDepth = 64;
    int m_importDepth = 0;

    /// Name lookups in the MODULE's lists, the first element of a name winning as a walk of the
    /// list would find it; built once so that references cost no walk of a long list.
    template <class T>
    using NameIndex = std::unordered_map<std::string_view, const T*>;
    NameIndex<A2L::MEASUREMENT> m_measurementIndex;
    NameIndex<A2L::CHARACTERISTIC> m_characteristicIndex;
    NameIndex<A2L::AXIS_PTS> m_axisPtsIndex;
    NameIndex<A2L::COMPU_METHOD> m_compuMethodIndex;
    NameIndex<A2L::RECORD_LAYOUT> m_recordLayoutIndex;
};

} // namespace orvocom
