#pragma once
// Sensor replay for the ECU simulator: the channels of a recorded STF log, loaded through the
// data file's legacy navigation, are written in real time into the simulated memory at the
// definition's channels of the same names. The replay keeps its own lock: the loader runs on the
// GUI thread, the tick on the thread of the communication engine that reads the simulator.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvocom_ecuraw.h"
#include "orvocom/orvocom_fieldcodec.h"

struct CV5_Item;

namespace Corvane5 {
class LegacySession;
}

namespace orvocom {
class ICalibration;
class Kiv;
} // namespace orvocom

class LogDataOutput;

/// How a logged raw value becomes an engineering value.
class LogDataSensor : public orvo::RCObject
{
public:
    explicit LogDataSensor(LogDataOutput* owner) : owner(owner) {}
    ~LogDataSensor() override;

    /// The values every kind has, then the kind's own.
    virtual void read(CV5_Item* item);
    virtual double convert(double x) const = 0;

    LogDataOutput* owner;
    double low = 0.0;
    double high = 65535.0;
    /// The 16-bit samples' right shift (modulo 32) when this is the output's last sensor.
    std::uint8_t shift = 0;
    std::uint8_t secondByte = 0;
};

class LogDataSensorScalar : public LogDataSensor
{
public:
    using LogDataSensor::LogDataSensor;
    void read(CV5_Item* item) override;
    double convert(double x) const override { return gain * x + offset; }

    double gain = 1.0;
    double offset = 0.0;
};

class LogDataSensorBitmask : public LogDataSensor
{
public:
    using LogDataSensor::LogDataSensor;
    void read(CV5_Item* item) override;
    double convert(double x) const override;

    std::uint16_t mask = 0xFFFF;
    double gain = 1.0;
    double offset = 0.0;
};

/// Piecewise linear over points sorted by x; held at the first and the last point's y.
class LogDataSensorFunction : public LogDataSensor
{
public:
    struct Point
    {
        std::uint16_t x = 0;
        double y = 0.0;
    };

    using LogDataSensor::LogDataSensor;
    void read(CV5_Item* item) override;
    double convert(double x) const override;

    std::vector<Point> points;
};

/// Where an output is written: a copy of the definition channel's place and bit field.
struct LogDataTarget
{
    /// -1: the definition has no channel of the output's name.
    std::int64_t address = -1;
    std::uint32_t size = 1;
    std::uint32_t addressExtension = 0;
    std::uint32_t rawType = 0;
    orvo::FieldCodec field;
    /// Empty: every bit of the value's bytes is written.
    orvocom::EcuRaw mask;
};

/// One logged channel of the file.
class LogDataOutput : public orvo::RCObject
{
public:
    ~LogDataOutput() override;

    /// The raw sample for the milliseconds since the replay started; 0 without samples.
    std::uint32_t sampleAt(std::int64_t ms) const;

    orvo::String name;
    std::uint32_t periodIndex = 0;
    std::uint32_t periodMs = 1;
    std::uint8_t eightBitSamples = 1;
    LogDataTarget target;
    std::vector<orvo::RCPtr<LogDataSensor>> sensors;
    std::vector<std::uint8_t> samples;
};

struct LogData
{
    /// The type id of the file's first log item; 3 until a file is read, 0 when it has none.
    int kind = 3;
    std::uint64_t topValue = 0;
    std::vector<orvo::RCPtr<LogDataOutput>> outputs;

    /// Reads the open file; true when at least one output was kept.
    bool read(Corvane5::LegacySession& file);
    /// False when the file does not open or holds no output.
    bool load(const orvo::String& path);
    /// Each output takes the place of the definition's channel of its name; a null definition
    /// leaves every output without a target.
    void resolveTargets(const orvocom::Kiv* definition);
};

/// The replay of one loaded log into the simulated memory. The lock order is this replay's
/// lock, then the memory's.
class EcuSimSensorReplay
{
public:
    /// Microseconds of a monotonic clock.
    using Clock = std::function<std::int64_t()>;

    explicit EcuSimSensorReplay(Clock clock = steadyMicroseconds());
    ~EcuSimSensorReplay();
    EcuSimSensorReplay(const EcuSimSensorReplay&) = delete;
    EcuSimSensorReplay& operator=(const EcuSimSensorReplay&) = delete;

    /// Stops the replay, reads the file and resolves its targets in the definition; a file that
    /// loads replaces the data and the path. The replay is left stopped either way.
    bool load(const orvo::String& path, const orvocom::Kiv* definition);
    /// Starts from the log's beginning; false without loaded data.
    bool start();
    void stop();
    /// Writes every output's sample for the time since start, at most once per millisecond.
    void tick(orvocom::ICalibration& memory);

    bool isRunning() const;
    bool isLoaded() const;
    orvo::String path() const;

    static Clock steadyMicroseconds();

private:
    mutable std::mutex m_mutex;
    Clock m_clock;
    std::unique_ptr<LogData> m_data;
    bool m_running = false;
    std::int64_t m_startMicroseconds = 0;
    static constexpr std::int64_t kNoTick = INT64_MIN;
    std::int64_t m_lastTickMs = kNoTick;
    orvo::String m_path;
};
