#pragma once
// Small transactions that write to the connected ECU: a queue of values for one object, the
// store of the calibration in non-volatile memory, the GPS beacon start line, the write stress
// test (random calibrations written, stored, read back and compared) and locking the ECU with
// its password before disconnecting.

#include <cstdint>
#include <deque>
#include <vector>

#include "orvo/orvocom_var.h"
#include "orvocom/comms/orvocom_gpsbeaconstartline.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class Calibration;
class EcuObject;
class Kiv;

class EcuWriteValues : public EcuTransaction
{
public:
    /// The values are copied in order; each is written with its own request.
    EcuWriteValues(const EcuObject* target, const Var* first, const Var* last);
    bool run() override;

    std::size_t pending() const { return m_values.size(); }

private:
    void writeStep();
    void onWritten(EcuError result);

    orvo::GuardedPtr<const EcuObject> m_target;
    std::deque<Var> m_values;
    std::uint8_t m_writeOption = 2;
    int m_writeMode = 2;
};

class EcuProgramChecksum : public EcuTransaction
{
public:
    EcuProgramChecksum();
    bool run() override;

private:
    void onStored(EcuError result);
};

class EcuProgramGpsBeaconStartLine : public EcuTransaction
{
public:
    explicit EcuProgramGpsBeaconStartLine(const GpsBeaconStartLine& startLine);
    bool run() override;

    const GpsBeaconStartLine& startLine() const { return m_startLine; }

private:
    void onDone(EcuError result);

    GpsBeaconStartLine m_startLine;
};

class EcuWriteStressTest : public EcuTransaction
{
public:
    /// Seeds the runtime's generator with 65535 and draws one seed per iteration.
    explicit EcuWriteStressTest(unsigned iterationCount);
    bool run() override;

    const std::vector<int>& seeds() const { return m_seeds; }
    unsigned iteration() const { return m_iteration; }
    /// The random calibration of the iteration on the definition.
    static orvo::RefCountedGuardedPtr<Calibration> generate(Kiv& definition, int seed);

private:
    void iterate();
    void onWritten(EcuError result);
    void onStored(EcuError result);
    void onReadBack(EcuError result);
    orvo::String step(const char* text) const;

    unsigned m_iterationCount;
    unsigned m_iteration = 0;
    std::vector<int> m_seeds;
    orvo::RefCountedGuardedPtr<Calibration> m_written;
    orvo::RefCountedGuardedPtr<Calibration> m_readBack;
};

class EcuSecureAndDisconnect : public EcuTransaction
{
public:
    /// The argument is not used.
    explicit EcuSecureAndDisconnect(int unused = 0);
    bool run() override;
};

} // namespace orvocom
