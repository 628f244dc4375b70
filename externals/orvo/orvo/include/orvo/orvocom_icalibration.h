#pragma once
// The calibration interface of the ECU core: the one interface through which everything above
// the definition model reads and writes the bytes of an ECU's calibration memory, with a state
// byte per byte, and learns of changes. Implemented by the calibration held in memory, the
// connected ECU, profile spaces and the null calibration.
//
// Per-byte state: bit 7 locked, bit 6 never supplied, the low six bits free for callers' marks.
// A write state of 0x3F keeps the current states; a read state of 7 means there is no
// calibration data. Ranges are {start, byte count, address extension}.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvo/orvocom_ecuraw.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

class A2DPinModel;
class Axes;
class Calibration;
class CalibrationAspect;
class Ecu;
class EcuDefExtension;
class Kiv;
class LogMap;
class MetaObject;
class OutPinModel;
class PwmPinModel;
class SwitchModel;

/// Lock bit, unknown bit and the mark bits of a byte's state.
constexpr std::uint8_t StateLocked = 0x80;
constexpr std::uint8_t StateUnknown = 0x40;
constexpr std::uint8_t StateMarks = 0x3F;
/// A write with this state leaves the stored states as they are.
constexpr std::uint8_t KeepState = 0x3F;
/// Read state of an object without calibration data.
constexpr std::uint8_t NoDataState = 7;

/// Told of every raw read of a calibration.
class CalibrationReadObserver
{
public:
    virtual ~CalibrationReadObserver() = default;
    virtual void calibrationRead(const EcuDataRef& range, bool inRegion) = 0;
};

/// Writes skip locked bytes and cells while it is on; a process-wide switch, off at start.
bool lockEnforcement();
void setLockEnforcement(bool on);

class ICalibration : public orvo::RefCountedGuardedObject, public orvo::ISettings
{
public:
    using Changes = std::vector<ChangeDetail>;
    using Messages = std::vector<orvo::String>;
    /// Called before a value is written: may replace the value, or handle the write itself
    /// (then its answer is the write's result).
    struct HookResult
    {
        bool handled = false;
        bool result = false;
        Var value;
    };
    using ValueWriteHook = std::function<HookResult(const MetaObject& object, const Var& value, const Axes& axes)>;

    ICalibration();
    /// New signals that start with the source's receivers; the counters and the hook are copied.
    ICalibration(const ICalibration& other);
    ICalibration& operator=(const ICalibration&) = delete;
    /// Emits `destroyed` first.
    ~ICalibration() override;

    virtual void addRef();
    virtual void release();

    virtual Kiv* getKiv() const = 0;
    virtual Calibration* asCalibration() { return nullptr; }
    virtual Ecu* asEcu() { return nullptr; }
    virtual void notifyAllRegionsChanged() = 0;
    /// 0 written, 3 the file exists and is read-only, 4 writing failed, 5 the path is not usable.
    virtual std::int32_t save(const orvo::String& path, Messages& messages) = 0;
    virtual std::int32_t saveToBuffer(std::vector<std::uint8_t>& bytes, Messages& messages) = 0;
    /// At most eight bytes, with the state of the first.
    virtual EcuRaw readRaw(const EcuDataRef& range, std::uint8_t* state) = 0;
    virtual EcuRaw readLoadedRaw(const EcuDataRef& range) = 0;
    /// Keeps the current bits where the mask is 0 (an empty mask writes every bit).
    virtual bool writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state,
                                bool flag);
    /// Notices are held until the outermost batch closes.
    virtual void openChangeBatch() = 0;
    virtual void closeChangeBatch() = 0;
    virtual void fixChecksums() = 0;
    /// The states buffer may be null.
    virtual bool readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) = 0;
    virtual bool writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag) = 0;
    virtual bool writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                                      bool flag) = 0;
    virtual orvo::String getName() const = 0;
    virtual void setName(const orvo::String& name) = 0;
    /// The profile indexes covered; empty for a whole calibration.
    virtual std::vector<std::int32_t> getProfiles() const { return {}; }
    virtual bool getLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value,
                               float& weight, std::uint8_t* state);
    virtual bool getLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, Var& raw);
    virtual bool getLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float& value);
    virtual bool setLogMapCell(const LogMap* logMap, std::int32_t row, std::int32_t column, float value, float weight,
                               std::uint8_t state);
    virtual bool setLogMapTarget(const LogMap* logMap, std::int32_t row, std::int32_t column, const Var& raw);
    virtual bool setLogMapModifier(const LogMap* logMap, std::int32_t row, std::int32_t column, float value);
    virtual void fillStates(std::uint8_t state) {}
    virtual CalibrationAspect* getAspect() const { return nullptr; }
    virtual const orvo::String& getFileText() const;
    virtual void setFileText(const orvo::String&) {}
    virtual const orvo::String& findProperty(const orvo::String& key) const;
    virtual const orvo::String& getPropertyKey(std::int32_t index) const;
    virtual const orvo::String& getPropertyValue(std::int32_t index) const;
    virtual std::int32_t getPropertyCount() const { return 0; }
    virtual void setProperty(const orvo::String&, const orvo::String&) {}
    virtual void removeProperty(const orvo::String&) {}
    virtual void clearProperties() {}
    virtual bool setNotes(const orvo::String& notes) = 0;
    virtual const orvo::String& getNotes() const;
    virtual void applyUserScalars() {}
    virtual bool checksumsValid() = 0;
    /// Records one changed range; announced now or when the outermost batch closes.
    virtual void notifyChanged(const EcuDataRef&) {}
    /// The value is -1 when the checksum cannot be computed.
    virtual bool computeChecksum(std::int32_t regionIndex, std::int64_t& value) = 0;
    virtual EcuRaw readLoadedRawFound(const EcuDataRef& range, bool& found) = 0;
    virtual void addReadObserver(CalibrationReadObserver*) {}
    virtual void removeReadObserver(CalibrationReadObserver*) {}
    virtual Calibration* getCalibration() { return nullptr; }
    virtual orvo::String getCalDataHash() = 0;
    virtual SwitchModel* getSwitchModel() { return nullptr; }
    virtual PwmPinModel* getPwmPinModel() { return nullptr; }
    virtual OutPinModel* getOutPinModel() { return nullptr; }
    virtual A2DPinModel* getA2DPinModel() { return nullptr; }
    virtual std::shared_ptr<EcuDefExtension> getPinout() const { return nullptr; }
    /// The value text of a system constant, or null.
    virtual const orvo::String* findSystemConstant(const orvo::String&) const { return nullptr; }
    virtual void setValueWriteHook(ValueWriteHook hook);
    virtual ValueWriteHook& getValueWriteHook();

    bool setValueForKey(const orvo::String& key, const orvo::Variant& value) override;
    orvo::Variant valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const override;
    void clearValueForKey(const orvo::String& key) override;

    // Built on the virtual operations. The value operations are the definition model's and
    // live with it in the ECU core.
    /// The object's element at the position, decoded.
    Var readValue(const MetaObject& object, const Axes& axes, std::uint8_t* state);
    /// The same value read; the name callers of the older interface use.
    Var getObjectValue(const MetaObject& object, const Axes& axes) { return readValue(object, axes, nullptr); }
    /// Through the hook, the object's encoding and its memory mask.
    bool writeValue(const MetaObject& object, const Var& value, const Axes& axes, std::uint8_t state, bool flag);
    /// False for an empty vector; the range takes the vector's length.
    bool writeByteVector(EcuDataRef range, const std::vector<std::uint8_t>& bytes, std::uint8_t state, bool flag);
    /// Sized to the range, without states.
    void readByteVector(const EcuDataRef& range, std::vector<std::uint8_t>& bytes);
    /// One more change counted, then regionChanges and changes.
    void announceChanges(const Changes& changes);
    EcuRaw readRaw(const EcuDataRef& range) { return readRaw(range, nullptr); }
    bool writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state)
    {
        return writeBytes(range, bytes, state, false);
    }

    /// Grows by one with every announced list of region changes; objects compare it with a copy.
    std::int32_t changeCounter() const { return m_changeCounter; }

    // Signals, each owned through a shared implementation.
    orvo::Signal<ICalibration*> destroyed;
    /// Changes of bytes that lie in a region of the definition.
    orvo::Signal<const Changes&> regionChanges;
    /// Changes of bytes outside every region.
    orvo::Signal<const Changes&> otherChanges;
    /// Every change, after regionChanges or otherChanges.
    orvo::Signal<const Changes&> changes;
    /// One cell of a log map; row and column -1 for the whole log map.
    orvo::Signal<const LogMap*, int, int> logMapChanged;
    orvo::Signal<ICalibration*> notesChanged;
    orvo::Signal<> pinoutChanged;

protected:
    std::int32_t m_reservedValue = 0;
    std::int32_t m_changeCounter = 1;
    ValueWriteHook m_valueWriteHook;
};

} // namespace orvocom
