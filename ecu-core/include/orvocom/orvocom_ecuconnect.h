#pragma once
// The connect: opens the selected port, identifies the ECU, makes sure the matching definition
// is loaded, writes the ISP enable code, checks security and unlocks (known passwords, then the
// user), reads the serial number and the co-processor version, and applies the communication
// options older co-processor firmware needs. Every non-zero result closes the connection.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvo {
class TimerService;
class TimerSingleShot;
} // namespace orvo

namespace orvocom {

class OrvEthernetBroadcastListener;
struct OrvEthernetBroadcast;

class EcuConnect : public EcuTransaction
{
public:
    enum Step : std::uint32_t
    {
        StepIdentified = 0x01,
        StepSecurityChecked = 0x02,
        StepBlankPasswordTried = 0x04,
        StepStoredPasswordTried = 0x08,
        StepIspWritten = 0x10,
    };
    enum Option : std::uint32_t
    {
        WriteIspEnable = 0x01,
        CheckSecurity = 0x02,
        NoAutomaticUpgrade = 0x08,
        AlwaysLoadDefinition = 0x10,
        KeepLoadedDefinition = 0x20,
    };
    /// The ISP enable code written at connect.
    static constexpr std::uint8_t kConnectIspEnableCode = 0x01;
    /// Delay before identifying again when definition loading is busy.
    static constexpr std::uint32_t kBusyRetryMs = 3000;

    explicit EcuConnect(int connectReason);
    ~EcuConnect() override;

    void setPasswords(const std::vector<orvo::String>& passwords);
    std::uint32_t connectSteps() const { return m_connectSteps; }
    std::uint32_t connectOptions() const { return m_connectOptions; }
    void setConnectOptions(std::uint32_t options) { m_connectOptions = options; }
    int connectReason() const { return m_connectReason; }
    int identifyAttempts() const { return m_identifyAttempts; }
    void setExpectedIdentity(const EcuIdentity& identity) { m_expectedIdentity = identity; }
    std::int32_t expectedSerial() const { return m_expectedSerial; }
    /// The timer service of the identify retry; null: the process-wide one.
    void setTimerService(orvo::TimerService* service) { m_timers = service; }

    bool run() override;
    void complete(EcuError code) override;

    using EcuTransaction::adoptKivForIdentity;
    EcuError adoptKivForConnectedEcu();
    bool refreshInstalledKiv();

    /// The announcement of an Ethernet ECU: a note when it is not the ECU asked for.
    void onAnnouncement(std::int32_t serial, const orvo::String& text);
    /// Made when a connection over the Ethernet link opens; lives as long as the transaction.
    OrvEthernetBroadcastListener* announcementListener() const { return m_announcementListener.get(); }

private:
    void identifyStep();
    void onBroadcast(const OrvEthernetBroadcast& announcement);
    void onIdentified(EcuError code);
    void retryIdentify(bool delayed);
    void identifyAgain();
    void continueAfterIdentify();
    bool wantsIspEnable() const;
    bool wantsSecurityCheck() const;
    void securityOrSerial();
    void afterSecurity();
    void ispStep();
    void onIspWritten(EcuError code);
    void securityStep();
    void onSecurityChecked(EcuError code);
    void unlockStep();
    bool sendPassword(const std::string& password);
    void onPasswordWritten(EcuError code);
    void serialStep(int index);
    void onSerialBlock(const EcuOperation& record, int index);
    void finishStep();
    void onCoProVersion(const EcuOperation& record);
    void finish();
    void warnOutdatedCoPro();
    void applyLegacyOptions();
    bool enginePassive() const;

    int m_identifyAttempts = 0;
    std::uint32_t m_connectSteps = 0;
    std::uint32_t m_connectOptions = WriteIspEnable | CheckSecurity;
    int m_connectReason = 0;
    std::vector<orvo::String> m_passwords;
    std::size_t m_nextPassword = 0;
    std::vector<std::uint8_t> m_serialBytes;
    std::int32_t m_expectedSerial = 0;
    EcuIdentity m_expectedIdentity;
    bool m_xcpIdentityUnsupported = false;
    orvo::TimerService* m_timers = nullptr;
    orvo::RefCountedGuardedPtr<orvo::TimerSingleShot> m_retryTimer;
    std::unique_ptr<OrvEthernetBroadcastListener> m_announcementListener;
};

} // namespace orvocom
