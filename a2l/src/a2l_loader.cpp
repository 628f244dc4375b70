// The loader's entry points, passes and the attributes every object gets.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "a2l_loaderA2L.h"
#include "orvo/orvo_archive.h"
#include "orvo/orvo_digest.h"
#include "orvo/orvo_dom.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_units_unitsystem.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_table.h"

namespace orvocom {

namespace {

constexpr int kNotSupported = A2L::Code::FeatureNotSupported;
constexpr std::uint16_t kMeasurementFlag = 0x100;

orvo::String u(std::string_view text) { return orvo::FromUtf8(std::string(text)); }

orvo::String tr(const char* text) { return orvo::translate(orvo::String(text)); }

orvo::String tr1(const char* text, const std::string& a)
{
    return orvo::translate(orvo::String(text)).arg(a).str();
}

orvo::String tr2(const char* text, const std::string& a, const std::string& b)
{
    return orvo::translate(orvo::String(text)).arg(a).arg(b).str();
}

/// Number of MATRIX_DIM values above 1.
int matrixDimensions(const A2L::MATRIX_DIM* dim)
{
    int n = 0;
    if (dim)
        for (const auto& v : dim->Dimensions)
            n += v.value() > 1 ? 1 : 0;
    return n;
}

} // namespace

// --- the entry points ---

A2LLoadOptions A2LLoadOptions::applicationDefaults(A2L::Reporter* reporter)
{
    A2LLoadOptions o;
    o.reporter = reporter;
    o.unitSystem = std::make_shared<orvo::units::UnitSystem>();
    o.importSegments = true;
    o.nonCalibrationSegments = {"BSW_Cals"};
    return o;
}

orvo::RefCountedGuardedPtr<Kiv> importA2LFile(const orvo::String& path, const A2LLoadOptions& options)
{
    LoaderA2L loader(options);
    const std::string name = orvo::ToUtf8(path);
    const int result = loader.file().parseFile(name);
    // The digest covers the bytes the parse read; a file that cannot be opened has failed the parse.
    std::ifstream in(name, std::ios::binary);
    orvo::Sha1Context ctx;
    orvo::Sha1Init(ctx);
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0)
            orvo::Sha1Update(ctx, buffer, static_cast<std::size_t>(in.gcount()));
    }
    std::uint8_t digest[20];
    orvo::Sha1Final(ctx, digest);
    return loader.load(path, result, orvo::BytesToHex(digest, sizeof digest));
}

orvo::RefCountedGuardedPtr<Kiv> importA2LBuffer(const orvo::String& path, const char* bytes, std::size_t size,
                                                const A2LLoadOptions& options)
{
    LoaderA2L loader(options);
    const int result = loader.file().parseBuffer(orvo::ToUtf8(path), bytes, size);
    orvo::Sha1Context ctx;
    orvo::Sha1Init(ctx);
    orvo::Sha1Update(ctx, bytes, size);
    std::uint8_t digest[20];
    orvo::Sha1Final(ctx, digest);
    return loader.load(path, result, orvo::BytesToHex(digest, sizeof digest));
}

// --- the loader ---

LoaderA2L::LoaderA2L(const A2LLoadOptions& options)
    : m_reporter(options.reporter), m_options(options)
{
    if (!m_options.unitSystem)
        m_options.unitSystem = std::make_shared<orvo::units::UnitSystem>();
    m_file.setReporter(this);
}

LoaderA2L::~LoaderA2L() = default;

void LoaderA2L::report(const A2L::Message& message)
{
    m_lastMessage = message;
    if (m_reporter) {
        m_reporter->report(message);
        return;
    }
    if (message.code != 0 && message.code < 4000)
        throw A2L::ReporterError(message);
}

void LoaderA2L::reportAt(int code, const orvo::String& text, const A2L::Object* element)
{
    if (!m_reporter)
        return;
    A2L::Location location;
    if (element)
        if (const A2L::Token* token = element->ownToken())
            location = m_file.tokens().locate(token);
    m_lastMessage = A2L::Message(orvo::ToUtf8(text), code, location);
    m_reporter->report(m_lastMessage);
}

void LoaderA2L::reportAt(int code, const std::string& text, const A2L::Object* element)
{
    reportAt(code, orvo::FromUtf8(text), element);
}

orvo::RefCountedGuardedPtr<Kiv> LoaderA2L::load(const orvo::String& path, int parseResult, const std::string& digest)
{
    if (parseResult != 0 && parseResult < 4000) {
        const std::string where = m_lastMessage.location.file + " (" + std::to_string(m_lastMessage.location.line) + ")";
        throw orvo::ArchiveException(orvo::translate(orvo::String("Failed to load A2L file: %0\n%1\n%2"))
                                         .arg(A2L::to_string(parseResult))
                                         .arg(where)
                                         .arg(m_lastMessage.text)
                                         .str());
    }
    m_kiv = orvo::RefCountedGuardedPtr<Kiv>(new Kiv());
    m_def = m_kiv.get();
    m_def->filePath = path;
    m_def->defaultProtocol() = ProtocolSelection::fromIndex(2);
    m_def->setKeepIdentityWidths(true);
    m_def->setEndianMode(1);

    A2lDescriptionSummary summary;
    if (const A2L::PROJECT* project = m_file.PROJECT.pointer()) {
        summary.hasProject = true;
        summary.projectName = std::string(project->Name.text());
        summary.projectLongId = std::string(project->LongIdentifier.text());
        if (const A2L::HEADER* header = project->HEADER.pointer())
            if (const A2L::VERSION* version = header->VERSION.pointer())
                summary.projectVersion = std::string(version->VersionIdentifier.text());
        if (!project->MODULE.empty()) {
            const A2L::MODULE& module = project->MODULE[0];
            summary.hasModule = true;
            summary.moduleName = std::string(module.Name.text());
            summary.moduleLongId = std::string(module.LongIdentifier.text());
            if (const A2L::MOD_PAR* modPar = module.MOD_PAR.pointer()) {
                if (const A2L::EPK* epk = modPar->EPK.pointer())
                    summary.epk = std::string(epk->Identifier.text());
                if (!modPar->ADDR_EPK.empty())
                    summary.epkAddress = double(modPar->ADDR_EPK[0].Address.value());
                if (const A2L::ECU* ecu = modPar->ECU.pointer())
                    summary.ecu = std::string(ecu->ControlUnit.text());
                if (const A2L::VERSION* version = modPar->VERSION.pointer())
                    summary.moduleVersion = std::string(version->VersionIdentifier.text());
            }
        }
    }
    const EcuIdentity identity = EcuIdentity::fromA2l(path, summary, digest);
    m_def->setIdentity(identity);
    m_def->metaEntries().push_back({orvo::String("IDENTITY"), orvo::FromUtf8(identity.toText())});

    auto standard = [this](const char* name, const char* caption, Category* parent) {
        Category* c = m_def->createCategory();
        c->setName(tr(name));
        c->setCaption(tr(caption));
        if (parent)
            c->setParent(parent->getIndex());
        return c;
    };
    m_categoryRoot = standard("A2L", "A2L", nullptr);
    m_categoryMeasurements = standard("A2L.Measurements", "Measurements", m_categoryRoot);
    m_categoryCharacteristics = standard("A2L.Characteristics", "Characteristics", m_categoryRoot);
    m_categoryAxisPoints = standard("A2L.AxisPoints", "Axis Points", m_categoryRoot);

    loadProject(m_file.PROJECT.get());
    m_def->setUserScalarsEnabled(true);
    return m_kiv;
}

void LoaderA2L::loadProject(const A2L::PROJECT& project)
{
    if (project.MODULE.size() > 1)
        reportAt(kNotSupported, tr("Multiple MODULEs are not supported; Only the first module will be loaded."),
                 &project.MODULE[1]);
    // A description needs a first MODULE, as it needs a PROJECT.
    if (project.MODULE.empty())
        throw A2L::NullOptionalError();
    loadModule(project.MODULE[0]);

    Kiv::MetaEntry sources{orvo::String("_srcfiles")};
    for (const std::string& name : m_sourceFiles)
        sources.push_back(orvo::FromUtf8(name));
    m_def->metaEntries().push_back(std::move(sources));

    const A2L::MOD_PAR* modPar = m_module ? m_module->MOD_PAR.pointer() : nullptr;
    if (m_options.coverObjects || (m_options.coverObjectsWithoutSegments && modPar && modPar->MEMORY_SEGMENT.empty()))
        deriveRegions();
    if (m_options.clearEmptyRegions)
        clearEmptyRegions();
    // Derived state: indexes and names current, the address index rebuilt on its next use.
    m_def->reindexAll();
    m_def->clearAddressIndex();
    m_def->notifyKivChanged();
}

namespace {

template <class T>
void indexList(std::unordered_map<std::string_view, const T*>& index, const A2L::List<T>& list)
{
    index.reserve(list.size());
    for (const T& element : list)
        index.emplace(element.Name.text(), &element);
}

template <class T>
const T* lookup(const std::unordered_map<std::string_view, const T*>& index, std::string_view name)
{
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace

void LoaderA2L::loadModule(const A2L::MODULE& module)
{
    m_module = &module;
    indexList(m_measurementIndex, module.MEASUREMENT);
    indexList(m_characteristicIndex, module.CHARACTERISTIC);
    indexList(m_axisPtsIndex, module.AXIS_PTS);
    indexList(m_compuMethodIndex, module.COMPU_METHOD);
    indexList(m_recordLayoutIndex, module.RECORD_LAYOUT);
    for (const A2L::UNIT& unit : module.UNIT)
        m_unitMap[std::string(unit.Name.text())] = &unit;
    readXcpIfData(module.IF_DATA);

    if (const A2L::MOD_COMMON* common = module.MOD_COMMON.pointer()) {
        if (const A2L::DEPOSIT* deposit = common->DEPOSIT.pointer())
            if (deposit->Mode.valueName() != "ABSOLUTE") {
                reportAt(kNotSupported, tr("DEPOSIT mode other than ABSOLUTE is not supported"), deposit);
                return;
            }
        if (const A2L::BYTE_ORDER* order = common->BYTE_ORDER.pointer())
            if (const std::int32_t mode = a2lEndianMode(order->ByteOrder))
                m_def->setEndianMode(mode);
    }
    if (const A2L::MOD_PAR* modPar = module.MOD_PAR.pointer())
        readModPar(*modPar);

    const orvo::String name = u(module.Name.text());
    m_def->setEcuName(name);
    m_def->identity().setString("Name", name);

    for (const A2L::MEASUREMENT& m : module.MEASUREMENT)
        findMeasurement(m.Name.text());
    for (const A2L::AXIS_PTS& a : module.AXIS_PTS)
        findAxisPts(a.Name.text());
    for (const A2L::CHARACTERISTIC& c : module.CHARACTERISTIC)
        findCharacteristic(c.Name.text());
    for (const A2L::FUNCTION& f : module.FUNCTION)
        importFunction(f);
    for (const A2L::GROUP& g : module.GROUP)
        importGroup(g);
}

// --- lookups through the caches ---

EcuObject* LoaderA2L::findMeasurement(std::string_view name)
{
    if (auto it = m_measurements.find(name); it != m_measurements.end())
        return it->second;
    const A2L::MEASUREMENT* m = lookup(m_measurementIndex, name);
    if (!m)
        return nullptr;
    m_measurements.emplace(std::string(name), nullptr);
    return importMeasurement(*m);
}

EcuObject* LoaderA2L::findCharacteristic(std::string_view name)
{
    if (auto it = m_characteristics.find(name); it != m_characteristics.end())
        return it->second;
    const A2L::CHARACTERISTIC* c = lookup(m_characteristicIndex, name);
    // Curves whose axes are curves nest imports; a chain this deep is refused like a missing
    // reference (and its element imported later by its own pass) rather than run out of stack.
    if (!c || m_importDepth >= kMaxImportDepth)
        return nullptr;
    m_characteristics.emplace(std::string(name), nullptr);
    ++m_importDepth;
    EcuObject* object = importCharacteristic(*c);
    --m_importDepth;
    return object;
}

EcuObject* LoaderA2L::findAxisPts(std::string_view name)
{
    if (auto it = m_axisPts.find(name); it != m_axisPts.end())
        return it->second;
    const A2L::AXIS_PTS* a = lookup(m_axisPtsIndex, name);
    if (!a)
        return nullptr;
    m_axisPts.emplace(std::string(name), nullptr);
    return importAxisPts(*a);
}

Category* LoaderA2L::categoryFor(std::string_view name)
{
    if (auto it = m_categories.find(name); it != m_categories.end())
        return it->second;
    Category* c = m_def->createCategory();
    c->setName(u(name));
    m_categories.emplace(std::string(name), c);
    return c;
}

// --- MEASUREMENT ---

EcuObject* LoaderA2L::importMeasurement(const A2L::MEASUREMENT& m)
{
    const std::string name(m.Name.text());
    if (const A2L::VIRTUAL* v = m.VIRTUAL.pointer()) {
        reportAt(kNotSupported, tr1("Virtual Measurement %0 not supported", name), v);
        return nullptr;
    }
    if (const A2L::ADDRESS_TYPE* type = m.ADDRESS_TYPE.pointer())
        if (type->AddressType.valueName() != "DIRECT") {
            reportAt(kNotSupported, tr1("%0: Indirect Addressing not supported", name), type);
            return nullptr;
        }
    const A2LAddress address = addressOf(m);
    if (address.address < 0) {
        reportAt(kNotSupported, tr1("%0: Could not determine object address/size, expected at least ECU_ADDRESS", name), &m);
        return nullptr;
    }
    // Made apart and added once its axes stand: removing a failed object would move the
    // indexes of the objects its axis references imported meanwhile.
    std::unique_ptr<ComType> made;
    switch (matrixDimensions(m.MATRIX_DIM.pointer())) {
    case 0:
        if (m.ARRAY_SIZE)
            made = std::make_unique<Table>(m_def);
        else
            made = std::make_unique<Parameter>(m_def);
        break;
    case 1: made = std::make_unique<Table>(m_def); break;
    case 2: made = std::make_unique<Map>(m_def); break;
    default:
        reportAt(kNotSupported, tr1("%0: MEASUREMENTs with > 2 dimensions", name), &m);
        return nullptr;
    }
    setSourceLocation(*made, m);
    setAddress(*made, address);
    const std::uint32_t rawType = a2lRawType(m.DataType);
    if (!importAxes(*made, m))
        return nullptr;
    ComType* object = static_cast<ComType*>(m_def->addItem(std::move(made)));
    m_measurements[name] = object;
    setNames(*object, m.Name, m.LongIdentifier, m.DISPLAY_IDENTIFIER.pointer());
    setRawType(*object, rawType);
    object->setReadOnly(!m.READ_WRITE);

    object->setFractional(true);
    if (const A2L::COMPU_METHOD* method = compuMethod(m.Conversion))
        applyConversion(*object, *method);
    if (const A2L::PHYS_UNIT* unit = m.PHYS_UNIT.pointer())
        setUnitsFromText(*object, u(unit->Unit.text()));
    applyFormat(*object, m.FORMAT.pointer());
    applyBitMask(*object, m.BIT_MASK.pointer());
    if (m.DISCRETE)
        object->setDiscrete(true);
    applyByteOrder(*object, m.BYTE_ORDER.pointer());
    applyBitOperation(*object, m.BIT_OPERATION.pointer());
    applyLimits(*object, m.LowerLimit.value(), m.UpperLimit.value());
    unitsFromAnnotations(*object, m.ANNOTATION);

    setLinks(*object, m.SYMBOL_LINK.pointer(), m.MODEL_LINK.pointer(), m.FUNCTION_LIST.pointer());
    object->setDescription(descriptionOf(m.ANNOTATION));
    readVendorIfData(*object, m.IF_DATA);
    ignored(m, name, "ERROR_MASK", bool(m.ERROR_MASK));
    ignored(m, name, "REF_MEMORY_SEGMENT", bool(m.REF_MEMORY_SEGMENT));
    ignored(m, name, "MAX_REFRESH", bool(m.MAX_REFRESH));
    object->setFlagBits(kMeasurementFlag, true);
    object->addCategory(m_categoryMeasurements->getIndex());
    attachUnitScalar(*object);
    return object;
}

// --- CHARACTERISTIC ---

EcuObject* LoaderA2L::importCharacteristic(const A2L::CHARACTERISTIC& c)
{
    const std::string name(c.Name.text());
    if (const A2L::VIRTUAL_CHARACTERISTIC* v = c.VIRTUAL_CHARACTERISTIC.pointer()) {
        reportAt(kNotSupported, tr1("Virtual Characteristic %0 not supported", name), v);
        return nullptr;
    }
    const A2L::RECORD_LAYOUT* layout = recordLayout(c.Deposit);
    if (!layout) {
        reportAt(kNotSupported, tr1("%0: Could not find associated RECORD_LAYOUT", name), &c);
        return nullptr;
    }
    const A2L::FNC_VALUES* values = layout->FNC_VALUES.pointer();
    if (!values) {
        reportAt(kNotSupported, tr1("%0: CHARACTERISTIC without FNC_VALUES in its record layout.", name), &c);
        return nullptr;
    }
    if (!isSupportedRecordLayout(*layout)) {
        reportAt(kNotSupported, tr1("%0: Associated RECORD_LAYOUT is not supported.", name), &c);
        return nullptr;
    }
    const A2LAddress address = addressOf(c, *layout);
    if (address.address < 0) {
        reportAt(kNotSupported, tr1("%0: Could not determine object address/size", name), &c);
        return nullptr;
    }
    const std::string_view indexMode = values->IndexMode.valueName();
    bool columnOrder = false;
    if (indexMode == "COLUMN_DIR")
        columnOrder = true;
    else if (indexMode != "ROW_DIR") {
        const char* text = indexMode == "ALTERNATE_CURVES"   ? "%0: ALTERNATE_CURVES Index mode not supported."
                           : indexMode == "ALTERNATE_WITH_X" ? "%0: ALTERNATE_WITH_X Index mode not supported."
                           : indexMode == "ALTERNATE_WITH_Y" ? "%0: ALTERNATE_WITH_Y Index mode not supported."
                                                             : "%0: Index mode not supported.";
        reportAt(kNotSupported, tr1(text, name), &c);
        return nullptr;
    }

    const std::string type(c.Type.valueName());
    std::unique_ptr<EcuObject> made;
    if (type == "ASCII")
        made = std::make_unique<EcuString>(m_def);
    else if (type == "CURVE")
        made = std::make_unique<Table>(m_def);
    else if (type == "MAP")
        made = std::make_unique<Map>(m_def);
    else if (type == "VALUE")
        made = std::make_unique<Option>(m_def);
    else if (type == "VAL_BLK") {
        int dims = std::max<int>(int(c.AXIS_DESCR.size()), matrixDimensions(c.MATRIX_DIM.pointer()));
        if (dims == 0 && c.NUMBER && c.NUMBER->Number.value() != 0)
            dims = 1;
        if (dims == 1)
            made = std::make_unique<Table>(m_def);
        else if (dims == 2)
            made = std::make_unique<Map>(m_def);
        else {
            reportAt(kNotSupported, tr2("%0: %1 CHARACTERISTIC - only dimensions of 1 or 2 are supported", name, type), &c);
            return nullptr;
        }
    } else {
        reportAt(kNotSupported, tr2("%0: %1 CHARACTERISTIC not implemented", name, type), &c);
        return nullptr;
    }
    made->setIndexMode(columnOrder ? 1 : 0);
    const std::uint32_t rawType = a2lRawType(values->DataType);
    setAddress(*made, address);
    setSourceLocation(*made, c);
    // Added once its axes stand, as for measurements.
    if (ComType* scaled = made->asComType(); scaled && !importCharacteristicAxes(*scaled, c, *layout))
        return nullptr;
    EcuObject* object = static_cast<EcuObject*>(m_def->addItem(std::move(made)));
    ComType* scaled = object->asComType();
    m_characteristics[name] = object;
    setNames(*object, c.Name, c.LongIdentifier, c.DISPLAY_IDENTIFIER.pointer());
    setRawType(*object, rawType);
    object->setReadOnly(bool(c.READ_ONLY));
    calibrationAccess(*object, c.CALIBRATION_ACCESS.pointer());
    if (scaled) {
        applyLimits(*scaled, c.LowerLimit.value(), c.UpperLimit.value());
        scaled->setFractional(true);
        if (const A2L::COMPU_METHOD* method = compuMethod(c.Conversion))
            applyConversion(*scaled, *method);
        if (const A2L::PHYS_UNIT* unit = c.PHYS_UNIT.pointer())
            setUnitsFromText(*scaled, u(unit->Unit.text()));
        applyFormat(*scaled, c.FORMAT.pointer());
        applyBitMask(*scaled, c.BIT_MASK.pointer());
        if (c.DISCRETE)
            scaled->setDiscrete(true);
        applyByteOrder(*scaled, c.BYTE_ORDER.pointer());
        unitsFromAnnotations(*scaled, c.ANNOTATION);
    }
    setLinks(*object, c.SYMBOL_LINK.pointer(), c.MODEL_LINK.pointer(), c.FUNCTION_LIST.pointer());
    object->setDescription(descriptionOf(c.ANNOTATION));
    if (EcuString* text = object->asEcuString()) {
        if (c.NUMBER)
            text->setLength(c.NUMBER->Number.value());
        else if (const A2L::MATRIX_DIM* dim = c.MATRIX_DIM.pointer()) {
            std::uint32_t length = 1;
            for (const auto& v : dim->Dimensions)
                length = std::min<std::uint32_t>(length * v.value(), 0xFFFF);
            text->setLength(static_cast<std::uint16_t>(length));
        }
    }
    if (scaled) {
        applyLimits(*scaled, c.LowerLimit.value(), c.UpperLimit.value());
        applyExtendedLimits(*scaled, c.EXTENDED_LIMITS.pointer());
    }
    ignored(c, name, "REF_MEMORY_SEGMENT", bool(c.REF_MEMORY_SEGMENT));
    ignored(c, name, "MAX_REFRESH", bool(c.MAX_REFRESH));
    ignored(c, name, "MAP_LIST", bool(c.MAP_LIST));
    ignored(c, name, "GUARD_RAILS", bool(c.GUARD_RAILS));
    ignored(c, name, "ENCODING", bool(c.ENCODING));
    ignored(c, name, "COMPARISON_QUANTITY", bool(c.COMPARISON_QUANTITY));
    ignored(c, name, "DEPENDENT_CHARACTERISTIC", bool(c.DEPENDENT_CHARACTERISTIC));
    ignored(c, name, "STEP_SIZE", bool(c.STEP_SIZE));
    if (c.MaxDiff.value() != 0.0)
        reportAt(kNotSupported, std::string("MaxDiff"), &c);
    if (scaled)
        readVendorIfData(*scaled, c.IF_DATA);
    object->addCategory(m_categoryCharacteristics->getIndex());
    if (scaled)
        attachUnitScalar(*scaled);
    return object;
}

// --- AXIS_PTS ---

EcuObject* LoaderA2L::importAxisPts(const A2L::AXIS_PTS& a)
{
    const std::string name(a.Name.text());
    const A2L::RECORD_LAYOUT* layout = recordLayout(a.Deposit);
    if (!layout) {
        reportAt(kNotSupported, tr1("%0: Could not find associated RECORD_LAYOUT", name), &a);
        return nullptr;
    }
    const A2L::AXIS_PTS_X* points = layout->AXIS_PTS_X.pointer();
    if (!points) {
        reportAt(kNotSupported, tr1("%0: AXIS_PTS without AXIS_PTS_X in its record layout.", name), &a);
        return nullptr;
    }
    const std::uint32_t rawType = a2lRawType(points->DataType);
    if (const A2L::DEPOSIT* deposit = a.DEPOSIT.pointer())
        if (deposit->Mode.valueName() != "ABSOLUTE") {
            reportAt(kNotSupported, tr("DEPOSIT mode other than ABSOLUTE is not supported"), deposit);
            return nullptr;
        }
    if (!isSupportedRecordLayout(*layout)) {
        reportAt(kNotSupported, tr1("%0: Associated RECORD_LAYOUT is not supported.", name), &a);
        return nullptr;
    }
    const A2LAddress address = addressOf(a, *layout);
    if (address.address < 0) {
        reportAt(kNotSupported, tr1("%0: Could not determine object address/size", name), &a);
        return nullptr;
    }
    Table* table = m_def->createTable();
    Axis& axis = table->axis();
    axis.setPointCount(a.MaxAxisPoints.value());
    axis.setMaxPointCount(a.MaxAxisPoints.value());
    setAddress(*table, address);
    setSourceLocation(*table, a);

    m_axisPts[name] = table;
    setNames(*table, a.Name, a.LongIdentifier, a.DISPLAY_IDENTIFIER.pointer());
    setRawType(*table, rawType);
    table->setReadOnly(bool(a.READ_ONLY));
    calibrationAccess(*table, a.CALIBRATION_ACCESS.pointer());

    table->setFractional(true);
    if (const A2L::COMPU_METHOD* method = compuMethod(a.Conversion))
        applyConversion(*table, *method);
    if (const A2L::PHYS_UNIT* unit = a.PHYS_UNIT.pointer())
        setUnitsFromText(*table, u(unit->Unit.text()));
    applyFormat(*table, a.FORMAT.pointer());
    applyByteOrder(*table, a.BYTE_ORDER.pointer());

    setLinks(*table, a.SYMBOL_LINK.pointer(), a.MODEL_LINK.pointer(), a.FUNCTION_LIST.pointer());
    table->setDescription(descriptionOf(a.ANNOTATION));
    unitsFromAnnotations(*table, a.ANNOTATION);
    applyLimits(*table, a.LowerLimit.value(), a.UpperLimit.value());
    applyExtendedLimits(*table, a.EXTENDED_LIMITS.pointer());

    ignored(a, name, "REF_MEMORY_SEGMENT", bool(a.REF_MEMORY_SEGMENT));
    ignored(a, name, "MAX_REFRESH", bool(a.MAX_REFRESH));
    ignored(a, name, "GUARD_RAILS", bool(a.GUARD_RAILS));
    ignored(a, name, "IF_DATA", !a.IF_DATA.empty());
    ignored(a, name, "MONOTONY", bool(a.MONOTONY));
    ignored(a, name, "STEP_SIZE", bool(a.STEP_SIZE));
    if (a.MaxDiff.value() != 0.0)
        reportAt(kNotSupported, std::string("MaxDiff"), &a);
    table->addCategory(m_categoryAxisPoints->getIndex());
    attachUnitScalar(*table);
    return table;
}

// --- FUNCTION and GROUP ---

void LoaderA2L::setParentCategory(Category& child, Category& parent, const orvo::String& warning, const A2L::Object& at)
{
    if (child.parentIndex() < 0) {
        // A category never becomes its own ancestor: trees of categories are walked upwards.
        for (const Category* up = &parent; up; up = up->getParent())
            if (up == &child) {
                reportAt(kNotSupported, warning, &at);
                return;
            }
        child.setParent(parent.getIndex());
    } else if (child.parentIndex() != parent.getIndex()) {
        reportAt(kNotSupported, warning, &at);
    }
}

void LoaderA2L::importFunction(const A2L::FUNCTION& f)
{
    Category* category = categoryFor(f.Name.text());
    category->setDescription(descriptionOf(f.ANNOTATION));
    category->setLongIdentifier(u(f.LongIdentifier.text()));
    if (const A2L::SUB_FUNCTION* subs = f.SUB_FUNCTION.pointer())
        for (const A2L::Identifier& sub : subs->Identifiers)
            setParentCategory(*categoryFor(sub.text()), *category,
                              tr1("Function: %0: Categories currently may not have multiple parent categories",
                                  std::string(sub.text())),
                              sub);
}

void LoaderA2L::importGroup(const A2L::GROUP& g)
{
    Category* category = categoryFor(g.Name.text());
    category->setDescription(descriptionOf(g.ANNOTATION));
    category->setLongIdentifier(u(g.LongIdentifier.text()));
    category->setCaption(category->longIdentifier());
    if (const A2L::FUNCTION_LIST* functions = g.FUNCTION_LIST.pointer())
        for (const A2L::Identifier& f : functions->Names)
            setParentCategory(*categoryFor(f.text()), *category,
                              tr1("%0: Categories currently may not have multiple parent categories", std::string(f.text())), f);
    if (const A2L::SUB_GROUP* subs = g.SUB_GROUP.pointer())
        for (const A2L::Identifier& sub : subs->Identifiers)
            setParentCategory(*categoryFor(sub.text()), *category,
                              tr1("Group: %0: Categories currently may not have multiple parent categories",
                                  std::string(sub.text())),
                              sub);
    if (const A2L::REF_CHARACTERISTIC* refs = g.REF_CHARACTERISTIC.pointer())
        for (const A2L::Identifier& ref : refs->Identifiers)
            if (EcuObject* object = findCharacteristic(ref.text()))
                object->addCategory(category->getIndex());
    if (const A2L::REF_MEASUREMENT* refs = g.REF_MEASUREMENT.pointer())
        for (const A2L::Identifier& ref : refs->Identifiers)
            if (EcuObject* object = findMeasurement(ref.text()))
                object->addCategory(category->getIndex());
}

// --- attributes of every object ---

void LoaderA2L::setSourceLocation(KivItem& item, const A2L::Object& element)
{
    A2L::Location location;
    if (const A2L::Token* token = element.ownToken())
        location = m_file.tokens().locate(token);
    auto [it, added] = m_sourceIndex.emplace(location.file, std::int32_t(m_sourceFiles.size()));
    if (added)
        m_sourceFiles.push_back(location.file);
    item.setAttribute(orvo::String("_f"), orvo::FromUtf8(std::to_string(it->second) + "," + std::to_string(location.line)));
}

void LoaderA2L::setNames(KivItem& item, const A2L::Identifier& name, const A2L::String& longIdentifier,
                         const A2L::DISPLAY_IDENTIFIER* display)
{
    const orvo::String text = u(name.text());
    item.setIdentifier(text);
    item.setName(text);
    item.setLongIdentifier(u(longIdentifier.text()));
    if (display)
        item.setDisplayIdentifier(u(display->DisplayName.text()));
}

void LoaderA2L::setLinks(KivItem& item, const A2L::SYMBOL_LINK* symbol, const A2L::MODEL_LINK* model,
                         const A2L::FUNCTION_LIST* functions)
{
    if (symbol) {
        item.setSymbolName(u(symbol->SymbolName.text()));
        item.setSymbolOffset(symbol->Offset.value());
    }
    if (model)
        item.setModelLink(u(model->Model.text()));
    if (functions)
        for (const A2L::Identifier& f : functions->Names)
            item.addCategory(categoryFor(f.text())->getIndex());
}

orvo::String LoaderA2L::descriptionOf(const A2L::List<A2L::ANNOTATION>& annotations) const
{
    orvo::String html;
    auto escaped = [](std::string_view text) { return orvo::XmlEscape(u(text)); };
    for (const A2L::ANNOTATION& a : annotations) {
        if (const A2L::ANNOTATION_LABEL* label = a.ANNOTATION_LABEL.pointer())
            html += orvo::String("<h1>") + escaped(label->Label.text()) + orvo::String("</h1>");
        if (const A2L::ANNOTATION_ORIGIN* origin = a.ANNOTATION_ORIGIN.pointer())
            html += orvo::String("<i>") + escaped(origin->Origin.text()) + orvo::String("</i>");
        if (const A2L::ANNOTATION_TEXT* text = a.ANNOTATION_TEXT.pointer())
            for (const A2L::String& line : text->AnnotationText)
                html += orvo::String("<p>") + escaped(line.text()) + orvo::String("</p>");
    }
    return html;
}

void LoaderA2L::calibrationAccess(EcuObject& object, const A2L::CALIBRATION_ACCESS* access)
{
    if (!access)
        return;
    const std::string_view value = access->Type.valueName();
    if (value == "CALIBRATION")
        object.setReadOnly(false);
    else if (value == "NO_CALIBRATION")
        object.setReadOnly(true);
    else if (value == "NOT_IN_MCD_SYSTEM") {
        object.setReadOnly(true);
        object.setHidden(true);
    } else {
        object.setReadOnly(true);
        reportAt(kNotSupported, std::string(value), access);
    }
}

void LoaderA2L::ignored(const A2L::Object& owner, const std::string& name, const char* keyword, bool present)
{
    if (present)
        reportAt(kNotSupported, tr2("%0: Ignored %1", name, keyword), &owner);
}

} // namespace orvocom
