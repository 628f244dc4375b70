#pragma once
// Programs a main-processor firmware image (".fin") into an ECU of the native protocol: reads
// the co-processor version and applies its rule, enables in-system programming, sends the image
// as a block transfer, has the user reset the ECU and then checks that the ECU reports the
// firmware's identity. A transfer that ends early never counts as programmed.

#include <cstdint>
#include <string>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvo {
class TimerService;
class TimerSingleShot;
} // namespace orvo

namespace orvocom {

class EcuUploadFirmwareBase : public EcuTransaction
{
public:
    static constexpr std::uint32_t kRetryMs = 3000;
    static constexpr std::uint64_t kResetAfterMs = 5000;
    static constexpr std::uint64_t kGiveUpAfterMs = 15000;

    explicit EcuUploadFirmwareBase(const orvo::String& name);
    ~EcuUploadFirmwareBase() override;

    /// Takes the file's identity when an installed definition fits it.
    void setFirmwareFile(const orvo::String& path);
    const EcuIdentity& firmwareIdentity() const { return m_firmwareIdentity; }
    void setFirmwareIdentity(const EcuIdentity& identity) { m_firmwareIdentity = identity; }
    /// The timers of the identity check; null: the process-wide service.
    void setTimerService(orvo::TimerService* timers) { m_timers = timers; }

    virtual void onIdentifyComplete(EcuError result);

protected:
    void requestIdentify();
    void retryIdentifyLater();
    std::uint64_t nowMs() const;

    EcuIdentity m_firmwareIdentity;
    std::uint64_t m_lastIdentifyTick = 0;
    orvo::RefCountedGuardedPtr<orvo::TimerSingleShot> m_retryTimer;
    bool m_resetRequested = false;
    orvo::TimerService* m_timers = nullptr;
};

class EcuUploadFirmware : public EcuUploadFirmwareBase
{
public:
    /// The code the ECU's firmware wants in its "isp enable code" channel before it takes an image.
    static constexpr std::uint8_t kIspEnableCode = 0x5A;

    explicit EcuUploadFirmware(const orvo::String& path);
    EcuUploadFirmware(const orvo::String& path, const EcuIdentity& identity);

    bool run() override;

    /// The co-processor version rule for this ECU and firmware; posts the refusal.
    bool coProVersionAllows(const std::string& current);

    void setBaudRateAfter(int rate) { m_baudRateAfter = rate; }
    void setSkipIfSameBaseType(bool on) { m_skipIfSameBaseType = on; }
    void setVerifyIdentityAfter(bool on) { m_verifyIdentityAfter = on; }

private:
    void readCoProVersion();
    void onCoProVersion(const EcuOperation& record);
    void enableIsp();
    void onIspEnabled(EcuError result);
    void sendFirmware();
    void onFirmwareSent(EcuError result);

    orvo::String m_firmwarePath;
    int m_baudRateAfter = 0;
    bool m_skipIfSameBaseType = false;
    bool m_verifyIdentityAfter = true;
};

/// Programs a co-processor image (".bin"): an image larger than the co-processor takes without
/// a reset first has the co-processor reset into its bootloader and the bootloader's definition
/// loaded; after the image the ECU is connected again, or checked for the firmware's identity.
class EcuUploadCoProcessorFirmware : public EcuUploadFirmwareBase
{
public:
    /// The code the ECU wants in "CoProResetBoot" before it resets the co-processor.
    static constexpr std::uint8_t kResetBootCode = 0xB0;
    static constexpr std::uint64_t kDefaultIspLimit = 0x62000;
    static constexpr std::uint32_t kResetWaitMs = 2000;

    explicit EcuUploadCoProcessorFirmware(const orvo::String& path);
    bool run() override;

private:
    orvo::String description() const;
    void checkResetBootSupport();
    void onResetBootRead(const EcuOperation& record);
    void onResetBootWritten();
    void checkForBootloader();
    void onBootloaderIdentified(EcuError result);
    void sendBinary();
    void onBinarySent(EcuError result);

    orvo::String m_firmwarePath;
    orvo::RefCountedGuardedPtr<orvo::TimerSingleShot> m_waitTimer;
};

} // namespace orvocom
