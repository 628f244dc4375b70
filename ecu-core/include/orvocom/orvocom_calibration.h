#pragma once
// The calibration held in memory: one byte image and one state byte per byte for every region of
// its definition, a sparse store for bytes outside the stored regions, the cells of every log
// map, named texts, settings, notes, the pin-out definition built from extension documents, and
// the change notices that keep every view and object of the definition current. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_stringpairlist.h"

namespace Corvane5 {
class LegacySession;
}

namespace orvocom {

class EcuDefExtension;
class EcuIdentity;
class Kiv;
class LogMap;
struct ExtensionFileSource;

class Calibration final : public ICalibration
{
public:
    /// What a user scalar of the definition is set to in this calibration.
    struct UserScalarSetup
    {
        orvo::String unitsText;
        bool optionDriven = false;
        bool fractional = false;
        Var fixedScalar = Var::fromInt32(1);
        Var fixedOffset = Var::fromInt32(0);
    };

    /// Regions, states and log-map cells sized from the definition, all zero.
    explicit Calibration(Kiv* kiv = nullptr);
    /// A copy with its own copy of the definition, bound to it.
    Calibration(const Calibration& other);
    ~Calibration() override;

    /// Not bound to the definition.
    static orvo::RefCountedGuardedPtr<Calibration> create(Kiv* kiv);
    /// A copy of any implementation's data: of the calibration behind it, else through the
    /// definition the loader finds for its identity; null without a definition.
    static orvo::RefCountedGuardedPtr<Calibration> createFrom(ICalibration& source);
    /// Copies the region bytes of a calibration of the same definition and region layout.
    bool copyFromCompatible(ICalibration& source);
    /// Both definitions have the same name and version and the same regions, each with the same
    /// range and checksum address: a calibration of one can take the other's bytes.
    static bool sameRegionLayout(const Kiv* mine, const Kiv* theirs);
    Calibration* clone() const { return new Calibration(*this); }

    using ICalibration::readRaw;
    using ICalibration::writeBytes;

    Kiv* getKiv() const override { return m_kiv.get(); }
    Calibration* asCalibration() override { return this; }
    void notifyAllRegionsChanged() override;
    /// 0 written, 3 the file exists and is read-only, 4 writing failed, 5 the path is not usable.
    std::int32_t save(const orvo::String& path, Messages& messages) override;
    std::int32_t saveToBuffer(std::vector<std::uint8_t>& bytes, Messages& messages) override;
    EcuRaw readRaw(const EcuDataRef& range, std::uint8_t* state) override;
    EcuRaw readLoadedRaw(const EcuDataRef& range) override;
    void openChangeBatch() override { ++m_batchDepth; }
    void closeChangeBatch() override;
    void fixChecksums() override;
    bool readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) override;
    bool writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag) override;
    bool writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                              bool flag) override;
    orvo::String getName() const override { return m_name; }
    void setName(const orvo::String& name) override { m_name = name; }
    bool getLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value, float& weight,
                       std::uint8_t* state) override;
    bool getLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, Var& raw) override;
    bool getLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value) override;
    bool setLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float value, float weight,
                       std::uint8_t state) override;
    bool setLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, const Var& raw) override;
    bool setLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float value) override;
    /// Announced at once, also inside a batch.
    void fillStates(std::uint8_t state) override;
    CalibrationAspect* getAspect() const override { return m_aspect; }
    const orvo::String& getFileText() const override { return m_fileText; }
    void setFileText(const orvo::String& text) override;
    const orvo::String& findProperty(const orvo::String& key) const override { return m_properties.find(key); }
    const orvo::String& getPropertyKey(std::int32_t index) const override { return m_properties.keyAt(index); }
    const orvo::String& getPropertyValue(std::int32_t index) const override { return m_properties.valueAt(index); }
    std::int32_t getPropertyCount() const override { return m_properties.count(); }
    void setProperty(const orvo::String& key, const orvo::String& value) override;
    void removeProperty(const orvo::String& key) override;
    void clearProperties() override;
    bool setNotes(const orvo::String& notes) override;
    const orvo::String& getNotes() const override { return m_notes; }
    void applyUserScalars() override;
    bool checksumsValid() override;
    void notifyChanged(const EcuDataRef& range) override;
    bool computeChecksum(std::int32_t regionIndex, std::int64_t& value) override;
    EcuRaw readLoadedRawFound(const EcuDataRef& range, bool& found) override;
    void addReadObserver(CalibrationReadObserver* observer) override;
    void removeReadObserver(CalibrationReadObserver* observer) override;
    Calibration* getCalibration() override { return this; }
    /// SHA-256 of every region's bytes in region order, lower-case hexadecimal; cached.
    orvo::String getCalDataHash() override;
    std::shared_ptr<EcuDefExtension> getPinout() const override { return m_pinout; }
    /// Each pin model is made on first request and kept.
    SwitchModel* getSwitchModel() override;
    PwmPinModel* getPwmPinModel() override;
    OutPinModel* getOutPinModel() override;
    A2DPinModel* getA2DPinModel() override;
    const orvo::String* findSystemConstant(const orvo::String& name) const override;

    bool setValueForKey(const orvo::String& key, const orvo::Variant& value) override;
    orvo::Variant valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const override;
    void clearValueForKey(const orvo::String& key) override;

    /// The same definition layout and equal bytes in every stored region.
    bool hasSameData(const Calibration& other) const;
    void resizeFirstRegion(std::uint32_t length);
    void setLayoutText(const orvo::String& text);
    const std::string& layoutText() const { return m_layoutText; }
    void setExtensionSources(std::vector<std::shared_ptr<ExtensionFileSource>> sources);
    const std::vector<std::shared_ptr<ExtensionFileSource>>& extensionSources() const { return m_extensionSources; }
    void setAspect(CalibrationAspect* aspect) { m_aspect = aspect; }

    // --- calibration files (orvocom_calibrationfile.cpp)
    using Ptr = orvo::RefCountedGuardedPtr<Calibration>;
    /// Fills a fresh session with the calibration; fixes the checksums first.
    bool writeToSession(Corvane5::LegacySession& session, Messages& messages);
    /// Reads an open session into this calibration; warnings go to the messages. A refused
    /// vendor throws CalibrationException.
    bool loadFromSession(Corvane5::LegacySession& session, Messages& messages);
    /// As save without the path checks; warnings are dropped.
    bool saveFile(const orvo::String& path);
    /// The file's definition: `kiv` when its identity matches, else the one the loader finds
    /// (stored back into `kiv`); null when there is none.
    static Ptr loadFile(const orvo::String& path, orvo::RefCountedGuardedPtr<Kiv>& kiv, Messages& messages);
    /// loadFile with no definition, the one found bound to the result.
    static Ptr open(const orvo::String& path, Messages& messages);
    /// IncorrectCalibration for a file of another definition; the definition is not bound.
    static Ptr loadForDefinition(const orvo::String& path, Kiv& kiv, Messages& messages);
    /// Null for a file of another definition.
    static Ptr loadIfMatching(const orvo::String& path, Kiv& kiv, Messages& messages);
    static Ptr loadFromMemoryForDefinition(const void* buffer, std::size_t size, Kiv& kiv, Messages& messages);
    /// Null when no definition is found for the image's identity.
    static Ptr loadFromMemory(const void* buffer, std::size_t size, Messages& messages);
    /// Never throws; true when the identity is not empty.
    static bool readFileIdentity(const orvo::String& path, EcuIdentity* identity);
    /// The image enciphered with Blowfish (zero vector) under the caller's key.
    bool saveEncrypted(const orvo::String& path, const std::vector<std::uint8_t>& key, Messages& messages);
    static Ptr loadEncrypted(const orvo::String& path, const std::vector<std::uint8_t>& key, Messages& messages);
    static void setAcceptedVendors(const std::vector<orvo::String>& vendors);
    static bool isVendorAccepted(const orvo::String& vendor);

    const orvo::String& producerProduct() const { return m_producerProduct; }
    const orvo::String& producerVersion() const { return m_producerVersion; }
    const orvo::String& producerVendor() const { return m_producerVendor; }
    void setProducer(const orvo::String& product, const orvo::String& version, const orvo::String& vendor);
    std::vector<UserScalarSetup>& userScalarSetups() { return m_userScalarSetups; }

    const std::map<orvo::String, orvo::Variant>& settings() const { return m_settings; }

    std::size_t regionCount() const { return m_regionData.size(); }
    /// The bytes of a region; empty for a region not stored in calibrations.
    const std::vector<std::uint8_t>& regionData(std::size_t index) const { return m_regionData.at(index); }
    const std::vector<std::uint8_t>& regionStates(std::size_t index) const { return m_regionStates.at(index); }
    const std::vector<std::uint8_t>& loadedData(std::size_t index) const { return m_loadedData.at(index); }
    /// The bytes as they stand now become the loaded copy.
    void markLoaded();

private:
    struct LogMapCells
    {
        std::uint32_t dataType = 0;
        std::uint32_t targetWidth = 0;
        struct Cell
        {
            float value = 0;
            float weight = 0;
        };
        std::vector<Cell> cells;
        std::vector<std::uint8_t> targets;
        std::vector<std::uint32_t> modifiers;
        std::vector<std::uint8_t> cellStates;
    };
    struct Page
    {
        std::uint8_t data[4096];
        std::uint8_t states[4096];
    };
    struct RegionRecord
    {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        std::uint16_t tag = 0;
    };

    void initialiseFromDefinition();
    bool isStoredInFiles(std::int32_t index) const;
    void readRegionsByAddress(Corvane5::LegacySession& session, Messages& messages);
    void readRegionsByIndex(Corvane5::LegacySession& session, Messages& messages);
    void writeLogMaps(Corvane5::LegacySession& session, Messages& messages);
    void readLogMaps(Corvane5::LegacySession& session, Messages& messages);
    void buildRegionTable();
    /// The first region record holding the address (tag ignored), or -1.
    std::int32_t regionIndexOf(std::uint32_t address) const;
    bool isStoredRegion(std::int32_t index) const;
    Page& page(std::uint64_t number);
    void sparseRead(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states);
    bool writeRange(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                    std::uint8_t state);
    void flush();
    LogMapCells makeCells(const LogMap& logMap) const;
    LogMapCells* cellsOf(const LogMap* logMap);
    /// The cell index, or -1 for a position outside the log map's grid.
    std::int32_t cellIndex(const LogMap& logMap, std::int32_t row, std::int32_t column) const;
    void rebuildPinout();
    void rebuildSystemConstants();
    void createUserScalarSetups();

    orvo::RefCountedGuardedPtr<Kiv> m_kiv;
    std::vector<std::vector<std::uint8_t>> m_regionData;
    std::vector<std::vector<std::uint8_t>> m_loadedData;
    std::vector<std::vector<std::uint8_t>> m_regionStates;
    std::vector<UserScalarSetup> m_userScalarSetups;
    orvo::String m_notes;
    std::map<const LogMap*, LogMapCells> m_logMapData;
    std::vector<std::unique_ptr<LogMap>> m_ownLogMaps;
    StringPairList m_properties;
    std::int32_t m_batchDepth = 0;
    std::map<std::uint64_t, std::unique_ptr<Page>> m_sparseStore;
    Changes m_pendingRegionChanges;
    Changes m_pendingOtherChanges;
    orvo::String m_name;
    orvo::String m_fileText;
    orvo::String m_producerProduct;
    orvo::String m_producerVersion;
    orvo::String m_producerVendor;
    CalibrationAspect* m_aspect = nullptr;
    std::vector<RegionRecord> m_regionTable;
    std::string m_layoutText;
    std::vector<CalibrationReadObserver*> m_readObservers;
    std::map<orvo::String, orvo::Variant> m_settings;
    std::unordered_map<orvo::String, orvo::String> m_systemConstants;
    std::vector<std::shared_ptr<ExtensionFileSource>> m_extensionSources;
    orvo::String m_cachedHash;
    std::shared_ptr<EcuDefExtension> m_pinout;
    // Last, so they go before everything they look at.
    orvo::RefCountedGuardedPtr<SwitchModel> m_switchModel;
    orvo::RefCountedGuardedPtr<PwmPinModel> m_pwmPinModel;
    orvo::RefCountedGuardedPtr<OutPinModel> m_outPinModel;
    orvo::RefCountedGuardedPtr<A2DPinModel> m_a2dPinModel;
};

} // namespace orvocom
