#pragma once
// One ECU definition in memory: the identity of the ECU software it describes, its built-in
// objects (registers, log buffer, fixed strings, security characters), one table per object
// kind, the META entries and connection records of the definition file, its units and the
// calibration it is bound to. Everything that needs an object of the definition finds it here
// by kind and index or by kind and name. It lives on the thread that owns it; nothing here locks.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_accesscontrol.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_kivxcpsettings.h"
#include "orvocom/orvocom_protocolselection.h"

namespace orvo::units {
struct UnitConversion;
class UnitID;
class UnitsModel;
class UnitSystem;
} // namespace orvo::units

namespace orvocom {

class Calibration;
class Category;
class DataStream;
class EcuLogBuffer;
class EcuObject;
class EcuRegister;
class EcuString;
class Enumeration;
class ICalibration;
class KivAddressIndex;
class KivArchive;
class LogMap;
class LogMapTarget;
class Map;
class Option;
class Parameter;
class ParameterTable;
class Profile;
class Region;
class Security;
class SecurityChar;
class Table;
class UserScalar;

class Kiv : public orvo::RefCountedGuardedObject
{
public:
    static constexpr std::size_t RegisterCount = 6;
    static constexpr std::size_t FixedStringCount = 6;
    static constexpr std::int32_t NewestFileVersion = 35;

    struct ConnectionRecord
    {
        orvo::String name;
        std::int32_t number = 0;
        std::vector<orvo::String> texts;
        ProtocolSelection protocol;

        friend bool operator==(const ConnectionRecord& a, const ConnectionRecord& b);
    };

    struct Blob
    {
        orvo::String name;
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    using MetaEntry = std::vector<orvo::String>;
    /// The application's loader of the installed definition for an identity.
    using Loader = std::function<orvo::RefCountedGuardedPtr<Kiv>(const EcuIdentity&)>;

    /// An empty definition: big-endian, change counter 1, the newest file version, the built-in
    /// objects and empty tables.
    Kiv();
    /// Every item is cloned and re-pointed to the copy; the binding to a calibration, the change
    /// signal's receivers, the assigned user scalars and the address index are not copied.
    Kiv(const Kiv& other);
    Kiv& operator=(const Kiv&) = delete;
    ~Kiv() override;

    // --- identity ---
    /// Eight characters, space padded unless keepIdentityWidths.
    const orvo::String& ecuName() const { return m_ecuName; }
    void setEcuName(const orvo::String& name);
    /// Five characters, space padded unless keepIdentityWidths.
    const orvo::String& ecuVersion() const { return m_ecuVersion; }
    void setEcuVersion(const orvo::String& version);
    /// Set for definitions loaded from descriptions of other makers: the texts keep their widths
    /// and enumerations are keyed by raw values.
    bool keepIdentityWidths() const { return m_keepIdentityWidths; }
    void setKeepIdentityWidths(bool keep) { m_keepIdentityWidths = keep; }
    /// The definition serves only a firmware upgrade: a connect stops after identifying.
    bool isUpgradeOnly() const { return m_upgradeOnly; }
    void setUpgradeOnly(bool on) { m_upgradeOnly = on; }
    EcuIdentity& identity() { return m_identity; }
    const EcuIdentity& identity() const { return m_identity; }
    void setIdentity(const EcuIdentity& identity);
    /// The identity's version text, cached.
    const orvo::String& getVersion() const;
    /// "." and the version, or the empty text.
    orvo::String getVersionSuffix() const;
    std::string getIdentityDescription() const;
    bool matchesIdentity(const EcuIdentity& identity) const;
    /// The calibration belongs to a definition whose identity matches this one's.
    bool matchesCalibration(const ICalibration* calibration) const;

    /// 1 little-endian, 2 big-endian.
    std::int32_t endianMode() const { return m_endianMode; }
    void setEndianMode(std::int32_t mode) { m_endianMode = mode; }
    void setByteOrder(bool bigEndian) { m_endianMode = bigEndian ? 2 : 1; }
    /// The 13-bit default protocol's second setting becomes 1 + the variant; other protocols stay.
    void setProtocolVariant(bool variant);

    // --- built-in objects ---
    /// Registers 0 to 5 ("PCTL", "PACK", "STAT1", "SCMD1", "SCMD2" and the product identifier).
    EcuRegister* getRegister(std::int32_t index) const;
    EcuLogBuffer* getLogBuffer() const { return m_logBuffer.get(); }
    /// Kinds 2 to 5, 20 and 21; null for any other kind.
    EcuString* getFixedString(KivObjectId kind) const;
    Security& security() { return *m_security; }
    const Security& security() const { return *m_security; }
    /// 0 to 5; null otherwise.
    SecurityChar* getSecurityChar(std::int32_t index) const;
    /// Null when there is none or when the flag is set.
    DataStream* getDataStream(bool ignore = false) const;
    void setDataStream(std::unique_ptr<DataStream> stream);

    // --- tables ---
    /// The table of a kind with a table (7 to 11, 13 to 18); the regions through regions().
    EcuItemCollection* table(KivObjectId kind);
    const EcuItemCollection* table(KivObjectId kind) const;
    EcuItemCollection& regions() { return m_regions; }
    const EcuItemCollection& regions() const { return m_regions; }
    EcuItemCollection& assignedUserScalars() { return m_assignedUserScalars; }

    /// Null for -1 or outside the table.
    Option* getOption(std::int32_t index) const;
    Parameter* getParameter(std::int32_t index) const;
    Table* getTable(std::int32_t index) const;
    Map* getMap(std::int32_t index) const;
    Region* getRegion(std::int32_t index) const;
    UserScalar* getUserScalar(std::int32_t index) const;
    EcuString* getString(std::int32_t index) const;
    LogMap* getLogMap(std::int32_t index) const;
    Enumeration* getEnumeration(std::int32_t index) const;
    ParameterTable* getParameterTable(std::int32_t index) const;
    Category* getCategory(std::int32_t index) const;
    Profile* getProfile(std::int32_t index) const;
    /// The target of that log map.
    LogMapTarget* getLogMapTarget(std::int32_t logMapIndex) const;

    Option* findOption(const orvo::String& name, const LookupOptions& options = {}) const;
    Parameter* findParameter(const orvo::String& name, const LookupOptions& options = {}) const;
    Table* findTable(const orvo::String& name, const LookupOptions& options = {}) const;
    Map* findMap(const orvo::String& name, const LookupOptions& options = {}) const;
    UserScalar* findUserScalar(const orvo::String& name, const LookupOptions& options = {}) const;
    Category* findCategory(const orvo::String& name, const LookupOptions& options = {}) const;
    Profile* findProfile(const orvo::String& name, const LookupOptions& options = {}) const;
    ParameterTable* findParameterTable(const orvo::String& name, const LookupOptions& options = {}) const;
    Enumeration* findEnumeration(const orvo::String& name, const LookupOptions& options = {}) const;
    LogMap* findLogMap(const orvo::String& name, const LookupOptions& options = {}) const;
    EcuString* findString(const orvo::String& name, const LookupOptions& options = {}) const;
    LogMapTarget* findLogMapTarget(const orvo::String& name, const LookupOptions& options = {}) const;
    /// Kinds 7 to 11 and 13 to 19; any other kind gives null.
    MetaObject* findObject(std::int32_t kind, const orvo::String& name, const LookupOptions& options = {}) const;

    /// Appends the item to the table of its kind (regions by their class) and binds it to this
    /// definition; its index becomes the old count. Throws orvo::Exception for a kind without a table.
    KivItem* addItem(std::unique_ptr<KivItem> item);
    Region* createRegion();
    Parameter* createParameter();
    Table* createTable();
    Category* createCategory();
    EcuString* createString();
    UserScalar* createUserScalar();
    Map* createMap();
    Option* createOption();
    /// Named "Enumeration %1" with the new count.
    Enumeration* createEnumeration();

    // Removal by index: false and nothing changed outside the table. The object is destroyed,
    // the references to it become none and those behind it move down by one; every removal but
    // the log map's drops the address index.
    bool removeParameterTable(std::int32_t index);
    bool removeLogMap(std::int32_t index);
    bool removeUserScalar(std::int32_t index);
    bool removeMap(std::int32_t index);
    bool removeTable(std::int32_t index);
    bool removeOption(std::int32_t index);
    bool removeParameter(std::int32_t index);
    /// Inserts at a position in the table (else appends) and moves every reference to the
    /// channels from there on up by one.
    Parameter* insertParameter(std::unique_ptr<Parameter> channel, std::int32_t position);
    /// Owned here, not listed among the user scalars.
    UserScalar* addAssignedUserScalar(std::unique_ptr<UserScalar> scalar);
    bool removeAssignedUserScalar(UserScalar* scalar);
    /// Every item of every table gets its position as index.
    void reindexAll();
    /// What a read definition derives from its objects, for loaders that build one without a
    /// definition file: the stored-region flag of every object, the tables' and maps'
    /// conversions, and every object's layout.
    void refreshDerivedState();
    /// The name index of the item's kind is rebuilt before the next find.
    void onItemRenamed(KivItem* item);
    void resetAllChannelValues();
    void setUserScalarsEnabled(bool enabled);

    /// Items with a dynamic-name option show the option's text; finds match display names too.
    bool dynamicNamesEnabled() const { return m_dynamicNamesEnabled; }
    void setDynamicNamesEnabled(bool enabled) { m_dynamicNamesEnabled = enabled; }

    // --- change counting ---
    std::int32_t changeCounter() const { return m_changeCounter; }
    /// Counts a change of the objects' set-up and tells the receivers of the change signal.
    void notifyKivChanged();
    orvo::Signal<Kiv*> changeSignal;

    // --- META entries and connections ---
    std::vector<MetaEntry>& metaEntries() { return m_metaEntries; }
    const std::vector<MetaEntry>& metaEntries() const { return m_metaEntries; }
    /// The first entry whose key (first text) equals the key exactly.
    const MetaEntry* findMetaEntry(const orvo::String& key) const;
    orvo::String getPinConfig() const;
    bool hasPinConfig() const { return !getPinConfig().empty(); }
    std::vector<Blob> getBlobs() const;
    /// The (name, value) pairs of "SYSTEM_CONSTANTS"; an unpaired last text is ignored.
    void addSystemConstants(const std::function<void(const orvo::String&, const orvo::String&)>& add) const;
    /// The string named "SERIAL_OEM", else the built-in serial number string.
    EcuString* getSerialNumberObject() const;
    bool hasSerialNumber() const;
    EcuString* getUniqueIdObject() const;
    /// The channel "Analog %0" with the number as two digits.
    Parameter* findAnalogInput(std::int32_t number) const;

    // The META keys the definition reads itself.
    /// Text 1 of the first entry with the key, else empty.
    orvo::String getMetaValue(const orvo::String& key) const;
    /// The first entry with the key becomes exactly [key, value]; else that entry is appended.
    void setMetaValue(const orvo::String& key, const orvo::String& value);
    void setMetaEntries(std::vector<MetaEntry> entries);
    void erasePinConfig();
    void setSystemConstant(const orvo::String& name, const orvo::String& value);
    const MetaEntry* getSystemConstants() const { return findMetaEntry(L"SYSTEM_CONSTANTS"); }
    orvo::String getMinCoproVersion() const { return getMetaValue(L"MIN_COPRO_VERSION"); }
    /// 0 no entry, 1 no value or a true value, 2 a false value; another value throws
    /// orvo::BadStringConversion.
    std::int32_t getCommsReadOptimize() const;
    /// 0x62000 without a value; a value that is not an unsigned decimal throws.
    std::uint32_t getCoproIspMaxSize() const;
    bool isCoproBootloader() const;
    /// Named entries (without regard to case) win over defaults (an empty name).
    void getBlobReadWriteSize(const orvo::String& name, std::int32_t& readSize, std::int32_t& writeSize) const;
    /// The 256-byte pages of "UNSECURE_PAGES"; texts that are not numbers are skipped.
    void rebuildUnsecurePages();
    bool isCustomerDefinition() const;
    bool hasOrvlsVersion() const { return m_identity.has("OrvlsVersion"); }
    /// The identity from the "IDENTITY" entry, with the name and version, restricted access for
    /// customer definitions and the definition type; the entry is rewritten only when it changed.
    void completeIdentity();
    /// After an identity-only read: finds the stored identity whose name and version are this
    /// definition's by searching the content for it. False when there is none.
    bool scanIdentity(const KivArchive& ar);
    /// Completes one family of definitions with the inputs' names, pull-ups and sources.
    void applyVyk94Fixups();

    std::vector<ConnectionRecord>& connections() { return m_connections; }
    const ConnectionRecord* getConnection(std::int32_t index) const;
    std::int32_t findConnectionIndex(const ConnectionRecord& record) const;
    /// The matching record's protocol, else (or when that is invalid) the default protocol.
    const ProtocolSelection& getConnectionProtocol(const ConnectionRecord& record) const;
    /// The protocol of the record at the index; the invalid protocol beyond the records.
    const ProtocolSelection& getConnectionProtocol(std::int32_t index) const;
    ProtocolSelection& defaultProtocol() { return m_defaultProtocol; }
    const ProtocolSelection& defaultProtocol() const { return m_defaultProtocol; }

    // --- addresses ---
    /// Some region contains the code's address.
    bool isInCalibrationRegion(const EcuDataRef& code) const;
    /// Some region contains the range's start.
    bool isInAnyRegion(const EcuDataRef& range) const;
    /// No region holds the range's start, or that region's memory type is 5 or 8.
    bool isWritableRange(const EcuDataRef& range) const;
    /// Some unsecure page range contains the code as a one-byte range.
    bool isInUnsecurePages(const EcuDataRef& code) const;
    std::vector<EcuDataRef>& unsecurePages() { return m_unsecurePages; }
    /// The first region, in table order, whose containsAddress accepts the reference's address.
    Region* findRegion(const EcuDataRef& ref) const;
    Region* findRegionContaining(const EcuComCode& code) const;
    /// -1 when no region contains the code.
    std::int32_t findRegionIndexContaining(const EcuComCode& code) const;
    /// The first channel, in table order, at the code's address (and of its size, when the code
    /// has one); null for a register.
    Parameter* findParameterByComCode(const EcuComCode& code) const;
    /// The memory objects whose data overlap the range (the address index is built on first use).
    void findObjectsOverlapping(const EcuDataRef& range, std::vector<EcuObject*>& objects) const;
    std::vector<EcuObject*> findObjectsOverlapping(const EcuDataRef& range) const;
    /// Drops the address index; the next query rebuilds it.
    void clearAddressIndex() const;
    /// The byte-masked sub-field of a code: the size becomes the mask's byte count and the
    /// address moves by the byte order. Throws orvo::Exception for an invalid count or mode.
    EcuComCode adjustComCode(std::uint8_t byteMask, const EcuComCode& code) const;

    bool hasLogCodeOptions() const { return m_hasLogCodeOptions; }
    /// Channels name their map by number rather than by their own index.
    bool hasChannelMapLinks() const { return m_hasChannelMapLinks; }
    void setHasChannelMapLinks(bool has) { m_hasChannelMapLinks = has; }
    void setHasLogCodeOptions(bool has) { m_hasLogCodeOptions = has; }

    // --- calibration binding ---
    /// Rebinds (following the calibration's destruction) and tells every object.
    void setCalibration(ICalibration* calibration);
    ICalibration* getCalibration() const { return m_calibration; }
    /// Forgets the calibration, when it is the bound one, without telling any object: for a
    /// calibration destroyed before it was unbound.
    void releaseCalibration(ICalibration* calibration);
    /// The bound calibration's data, for direct reads; null when unbound.
    Calibration* calibrationData() const { return m_calibrationData; }

    // --- units ---
    void setUnits(const orvo::units::UnitsModel& units);
    /// Also forgets a units text the model could not read.
    void setUserUnits(const orvo::units::UnitsModel& units);
    const orvo::units::UnitsModel& userUnits() const { return *m_userUnits; }
    const orvo::units::UnitsModel& definitionUnits() const;
    /// Builds the units database again from the built-in, the definition's and the user's units
    /// and lets every user scalar find its conversion anew.
    void rebuildUnitsDatabase();
    /// The display text of a unit in the definition's units database.
    orvo::String unitsDisplayText(const orvo::units::UnitID& units) const;
    /// The linear conversion between two units of the database; a unit given by its text alone
    /// is resolved to the database's unit first. False when none converts.
    bool findUnitConversion(const orvo::units::UnitID& from, const orvo::units::UnitID& to,
                            orvo::units::UnitConversion& conversion) const;

    // --- descriptions ---
    const orvo::String& descriptionsPath() const { return m_descriptionsPath; }
    void setDescriptionsPath(const orvo::String& path) { m_descriptionsPath = path; }
    /// Reads the descriptions file once; a missing or malformed file is ignored.
    void loadDescriptions();
    bool descriptionsLoaded() const { return m_descriptionsLoaded; }
    /// No descriptions file: the next loadDescriptions reads again.
    void clearDescriptions();

    // --- carried for the definition file ---
    std::array<std::int32_t, 4> headerFields{};
    orvo::String headerText;
    std::uint8_t flags[2] = {0, 0};
    std::int32_t fileVersion = NewestFileVersion;
    /// The file the definition was read from; empty for one read from memory.
    orvo::String filePath;
    /// The 32-byte verification code of the file as read (zeros before the versions that carry
    /// one); a save computes its own.
    std::array<std::uint8_t, 32> verificationCode{};
    /// The log size of the file body, as its two 32-bit halves.
    std::array<std::int32_t, 2> logSize{};
    /// The user units text of the file when the units model could not read it: written back as
    /// it was while the model holds no units.
    orvo::String userUnitsText;
    /// The first and the second access-control list.
    std::array<std::vector<AccessControlEntry>, 2> accessLists;
    std::array<std::int32_t, 7> timings{500, 500, 500, 500, 500, 500, 500};
    /// XCP transport settings of a definition made from a description (time-outs: timings).
    KivXcpSettings xcp;
    std::vector<Blob> blobs;

    /// Reads (the version found in the file) or writes (the stream's version) the whole
    /// definition; a failure leaves a partly filled definition that the caller discards.
    void serialize(KivArchive& ar);

    // --- the application's loader ---
    static void setLoader(Loader loader);
    /// Null when no loader is registered.
    static orvo::RefCountedGuardedPtr<Kiv> loadKivForIdentity(const EcuIdentity& identity);

private:
    void padIdentityTexts();
    void forEachTable(const std::function<void(EcuItemCollection&)>& f);
    void renumberChannelReferencesFrom(std::int32_t position);
    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex);
    /// Takes the item out of its table and tells the objects that may point at it.
    bool removeFrom(EcuItemCollection& table, std::int32_t index, bool dropsAddressIndex);
    void forgetObjectPointers();
    void calibrationDestroyed(ICalibration* calibration);
    void buildBuiltIns();
    const orvo::units::UnitSystem& unitsDatabase() const;

    orvo::String m_ecuName;
    orvo::String m_ecuVersion;
    mutable orvo::String m_versionText;
    EcuIdentity m_identity;
    bool m_keepIdentityWidths = false;
    bool m_upgradeOnly = false;
    std::int32_t m_endianMode = 2;

    std::array<std::unique_ptr<EcuRegister>, RegisterCount> m_registers;
    std::unique_ptr<EcuLogBuffer> m_logBuffer;
    std::array<std::unique_ptr<EcuString>, FixedStringCount> m_fixedStrings;

    EcuItemCollection m_options;
    EcuItemCollection m_parameters;
    EcuItemCollection m_tables;
    EcuItemCollection m_maps;
    EcuItemCollection m_regions;
    EcuItemCollection m_userScalars;
    EcuItemCollection m_strings;
    EcuItemCollection m_logMaps;
    EcuItemCollection m_enumerations;
    EcuItemCollection m_parameterTables;
    EcuItemCollection m_profiles;
    EcuItemCollection m_categories;

    std::unique_ptr<Security> m_security;
    std::unique_ptr<DataStream> m_dataStream;
    EcuItemCollection m_assignedUserScalars;

    ICalibration* m_calibration = nullptr;
    Calibration* m_calibrationData = nullptr;
    orvo::SignalConnectionTemporary m_destroyedConnection;

    orvo::String m_descriptionsPath;
    ProtocolSelection m_defaultProtocol;
    std::vector<ConnectionRecord> m_connections;
    std::vector<MetaEntry> m_metaEntries;
    bool m_dynamicNamesEnabled = false;
    std::vector<EcuDataRef> m_unsecurePages;
    std::int32_t m_changeCounter = 1;
    bool m_descriptionsLoaded = false;
    bool m_hasLogCodeOptions = false;
    bool m_hasChannelMapLinks = false;

    std::unique_ptr<orvo::units::UnitsModel> m_definitionUnits;
    std::unique_ptr<orvo::units::UnitsModel> m_userUnits;
    std::shared_ptr<orvo::units::UnitSystem> m_unitsDatabase;
    mutable std::unique_ptr<KivAddressIndex> m_addressIndex;
};

/// The identity of the definition the pointer holds; throws orvo::Exception "Invalid ECU
/// definition pointer" when it holds none.
const EcuIdentity& definitionIdentity(const orvo::GuardedPtr<Kiv>& definition);

} // namespace orvocom
