#pragma once
// Small transactions that move one definition object element by element: clearing or reading
// an array, writing the feature code and programming the serial number. One request at a time;
// each completes at the end of its chain or at its first failure.

#include <cstdint>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvo {
class TimerService;
class TimerSingleShot;
} // namespace orvo

namespace orvocom {

class Kiv;
class Parameter;

/// Writes zero into every element of an array of the ECU.
class EcuClearArray : public EcuTransaction
{
public:
    /// The range gives the first element's address (and extension) and the size of one element.
    EcuClearArray(const orvo::String& name, const EcuDataRef& arrayRange, int elementCount);
    bool run() override;

private:
    void elementStep();

    EcuDataRef m_arrayRange;
    int m_elementCount;
    int m_nextIndex = 0;
};

/// Reads every element of an array; the bytes are the creator's, and land in the calibration
/// bound to the ECU object too.
class EcuReadArray : public EcuTransaction
{
public:
    EcuReadArray(const orvo::String& name, const EcuDataRef& arrayRange, int elementCount);
    bool run() override;
    const std::vector<std::uint8_t>& arrayBytes() const { return m_arrayBytes; }

private:
    void elementStep();
    void onElement(const EcuOperation& record);

    std::vector<std::uint8_t> m_arrayBytes;
    EcuDataRef m_arrayRange;
    int m_elementCount;
    int m_nextIndex = 0;
};

/// Writes the feature code into "Feature Ctrl" byte by byte; with an "FTR_ACK" channel the ECU
/// then programs the feature and is polled until it acknowledges.
class EcuWriteFeatureCtrl : public EcuTransaction
{
public:
    static constexpr EcuError kProgramFailed = 17;

    EcuWriteFeatureCtrl(Kiv* kiv, const std::vector<std::uint8_t>& featureBytes);
    bool run() override;
    /// "Feature Ctrl" one byte at a time; no address when the definition has none.
    const EcuDataRef& featureRange() const { return m_featureRange; }

private:
    void byteStep();
    void programStep();
    void pollStep();
    void onAcknowledge(const EcuOperation& record);
    /// Clears the request; false (completed) for a failed one.
    bool succeeded(EcuError code);

    EcuDataRef m_featureRange{0xFFFFFFFFu, 1, 0};
    std::vector<std::uint8_t> m_featureBytes;
    std::size_t m_nextIndex = 0;
    EcuDataRef m_ackRange{0xFFFFFFFFu, 1, 0};
};

/// Writes the serial number into the definition's serial-number object, runs the test-code
/// sequence the firmware checks it with, and hands the number to the co-processor when there is
/// one.
class EcuProgramSerial : public EcuTransaction
{
public:
    // The values the firmware's serial test sequence expects in its channels.
    static constexpr double kTestRunTime = 0.0;
    static constexpr double kTestOutPin = 1.0;
    static constexpr double kTestOutCode = 0xA5;
    static constexpr std::uint32_t kTestCodeHoldMs = 3000;
    static constexpr EcuError kNothingToProgram = 16;
    static constexpr EcuError kCoProAlreadySet = 29;

    EcuProgramSerial(Kiv* kiv, const std::vector<std::uint8_t>& serialBytes);
    ~EcuProgramSerial() override;
    bool run() override;

    /// The timer of the test-code hold; null: the process-wide service.
    void setTimerService(orvo::TimerService* timers) { m_timers = timers; }
    /// The number the co-processor gets: the first four bytes, the first most significant.
    static std::uint32_t coProSerial(const std::vector<std::uint8_t>& bytes);

private:
    void byteStep();
    /// Writes the value to the named channel, then `next`; a missing channel ends the sequence.
    void testWrite(const char* channel, double value, void (EcuProgramSerial::*next)());
    void testPin();
    void testCode();
    void holdTestCode();
    void clearTestCode();
    void coProStep();
    void onCoProWritten(EcuError code);
    bool succeeded(EcuError code);

    EcuDataRef m_serialRange{0xFFFFFFFFu, 1, 0};
    std::vector<std::uint8_t> m_serialBytes;
    std::size_t m_nextIndex = 0;
    orvo::TimerService* m_timers = nullptr;
    orvo::RefCountedGuardedPtr<orvo::TimerSingleShot> m_holdTimer;
};

} // namespace orvocom
