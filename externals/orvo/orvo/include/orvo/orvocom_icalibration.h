#pragma once
// The calibration interface of the ECU core: the state every implementation inherits. Counted
// guarded pointers call the virtual addRef/release, which implementations use as a change batch.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_signal.h"

namespace orvocom {

struct ChangeDetail;
class LogMap;

class ICalibration : public orvo::RefCountedGuardedObject, public orvo::ISettings
{
public:
    using Changes = std::vector<ChangeDetail>;

    ICalibration();
    ~ICalibration() override;

    virtual void addRef();
    virtual void release();

    bool setValueForKey(const orvo::String& key, const orvo::Variant& value) override;
    orvo::Variant valueForKey(const orvo::String& key, const orvo::Variant& defaultValue) const override;
    void clearValueForKey(const orvo::String& key) override;

    orvo::Signal<ICalibration*> calibrationSignal;
    orvo::Signal<const Changes&> changeSignal1;
    orvo::Signal<const Changes&> changeSignal2;
    orvo::Signal<const Changes&> changeSignal3;
    orvo::Signal<const LogMap*, int, int> logMapSignal;
    orvo::Signal<ICalibration*> calibrationSignal2;
    orvo::Signal<> plainSignal;

protected:
    std::int32_t m_firstCounter = 0;
    std::int32_t m_changeSerial = 1;
    std::int32_t m_lastCounter = 0;
};

} // namespace orvocom
