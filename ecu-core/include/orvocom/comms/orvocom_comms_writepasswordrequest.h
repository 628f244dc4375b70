#pragma once
// Sets, clears or uses the ECU password, or destroys the secured calibration, by writing the six
// security characters one at a time.

#include <array>
#include <string>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom {
class Kiv;
}

namespace orvocom::comms {

class WritePasswordRequest : public OrvoCommsRequest
{
public:
    enum Mode
    {
        ClearPassword = 0,
        SetPassword = 1,
        Unlock = 2,
        DestroySecureCalibration = 3,
    };
    static constexpr int kCharacters = 6;
    static constexpr int kRetries = 8;
    /// Written where the password is shorter than six characters.
    static constexpr std::uint8_t kFill = 0x14;

    WritePasswordRequest(OrvoComms& engine, const Kiv* kiv, Mode mode, const std::string& password);

    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }

private:
    bool m_securable = false;
    std::array<EcuDataRef, kCharacters> m_codes{};
    Mode m_mode;
    std::string m_password;
    int m_index = -1;
    bool m_busy = false;
    int m_retries = 0;
};

} // namespace orvocom::comms
