#pragma once
// A profile file (".orvpr") seen as a calibration: the region bytes it stores, held in an inner
// calibration of the file's definition, and the profiles they stand for, so that tools can keep
// to the objects of those profiles. GUI thread only.

#include <cstdint>
#include <vector>

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_nullcalibration.h"

namespace orvocom {

/// -1 for "__GLOBAL_PROFILE__", the index of the first profile of that display name, else -3.
std::int32_t findProfileIndex(const Kiv& kiv, const orvo::String& name);

class ProfileSpace final : public NullCalibration
{
public:
    using ICalibration::readRaw;
    using ICalibration::writeBytes;

    ProfileSpace();
    ~ProfileSpace() override;

    /// False, leaving the space empty, when no definition is found for the file's identity or
    /// the file cannot be read.
    bool load(const orvo::String& path);
    const Messages& messages() const { return m_messages; }
    Calibration* inner() const { return m_calibration.get(); }

    Kiv* getKiv() const override;
    EcuRaw readRaw(const EcuDataRef& range, std::uint8_t* state) override;
    EcuRaw readLoadedRaw(const EcuDataRef& range) override;
    bool writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state,
                        bool flag) override;
    void openChangeBatch() override;
    void closeChangeBatch() override;
    void fixChecksums() override;
    bool readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) override;
    bool writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag) override;
    bool writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                              bool flag) override;
    orvo::String getCalDataHash() override;
    SwitchModel* getSwitchModel() override;
    PwmPinModel* getPwmPinModel() override;
    OutPinModel* getOutPinModel() override;
    A2DPinModel* getA2DPinModel() override;
    std::shared_ptr<EcuDefExtension> getPinout() const override;
    const orvo::String* findSystemConstant(const orvo::String& name) const override;

    orvo::String getName() const override { return m_path; }
    void setName(const orvo::String& name) override { m_path = name; }
    std::vector<std::int32_t> getProfiles() const override { return m_profiles; }
    const orvo::String& getNotes() const override { return m_notes; }
    /// No signal.
    bool setNotes(const orvo::String& notes) override;

private:
    void clear();

    orvo::RefCountedGuardedPtr<Calibration> m_calibration;
    orvo::String m_notes;
    Kiv* m_kiv = nullptr;
    std::vector<std::int32_t> m_profiles;
    Messages m_messages;
    orvo::String m_path;
};

} // namespace orvocom
