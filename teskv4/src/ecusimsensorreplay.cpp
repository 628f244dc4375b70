#include "teskv4/ecusimsensorreplay.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"

namespace {

// Item and value identifiers of the STF log.
constexpr std::uint16_t kChannelItem = 107, kRateItem = 133, kDataItem = 135, kPointItem = 108;
constexpr std::uint16_t kScalarItem = 101, kFunctionItem = 102, kBitmaskItem = 126;
constexpr std::uint16_t kSamplesRef = 1, kSensorRef = 65;
constexpr std::uint16_t kName = 1002, kLow = 1005, kHigh = 1006, kSecondByte = 1009, kShift = 1010, kGain = 1011,
                        kOffset = 1012, kTopValue = 1018, kPointX = 1025, kPointY = 1031, kMask = 1048,
                        kRateIndex = 1050, kSampleBytes = 1063, kByteCount = 1066, kExcluded = 1086;

constexpr std::uint32_t kPeriodMs[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 30000, 60000,
                                       120000, 300000};

// Channels that lead on to channels: a cycle in a damaged file ends here.
constexpr int kMaxChannelChain = 8;

// An unsigned value of 1, 2, 4 or 8 bytes as stored (little-endian); others count as missing.
bool readUnsigned(CV5_Item* item, std::uint16_t vid, std::uint64_t& value)
{
    const std::uint64_t size = CV5_getValueSize(item, vid);
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return false;
    std::uint8_t bytes[8] = {};
    if (CV5_getValue(item, vid, bytes, size) != size)
        return false;
    value = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    return true;
}

std::uint64_t unsignedOr(CV5_Item* item, std::uint16_t vid, std::uint64_t fallback)
{
    std::uint64_t v = 0;
    return readUnsigned(item, vid, v) ? v : fallback;
}

bool hasValue(CV5_Item* item, std::uint16_t vid)
{
    return CV5_valueHandle(item, vid) != nullptr;
}

// A double, or a float widened; other sizes keep the fallback.
double doubleOr(CV5_Item* item, std::uint16_t vid, double fallback)
{
    const std::uint64_t size = CV5_getValueSize(item, vid);
    if (size == 8) {
        double d;
        if (CV5_getValue(item, vid, &d, 8) == 8)
            return d;
    } else if (size == 4) {
        float f;
        if (CV5_getValue(item, vid, &f, 4) == 4)
            return f;
    }
    return fallback;
}

// The sibling of `tid` whose name is `name`.
CV5_Item* namedSibling(CV5_Item* item, std::uint16_t tid, const orvo::String& name)
{
    CV5_Item* parent = CV5_getParent(item);
    if (!parent)
        return nullptr;
    const std::uint32_t count = CV5_getItemCount(parent, tid);
    for (std::uint32_t i = 0; i < count; ++i)
        if (CV5_Item* s = CV5_getItem(parent, tid, std::int32_t(i)); s && Corvane5::getString(s, kName) == name)
            return s;
    return nullptr;
}

bool readSensor(CV5_Item* channel, LogDataOutput& output)
{
    CV5_Item* item = CV5_getReference(channel, kSensorRef);
    if (!item)
        return false;
    orvo::RCPtr<LogDataSensor> sensor;
    switch (CV5_getTid(item, nullptr)) {
    case kScalarItem: sensor = new LogDataSensorScalar(&output); break;
    case kFunctionItem: sensor = new LogDataSensorFunction(&output); break;
    case kBitmaskItem: sensor = new LogDataSensorBitmask(&output); break;
    default: return false;
    }
    sensor->read(item);
    output.sensors.push_back(sensor);
    return true;
}

// The data index and data items named by the source item.
bool readSamples(CV5_Item* source, LogDataOutput& output)
{
    const orvo::String name = Corvane5::getString(source, kName);
    CV5_Item* rate = namedSibling(source, kRateItem, name);
    if (!rate)
        return false;
    const std::uint64_t index = unsignedOr(rate, kRateIndex, 0);
    // A rate beyond the period table has no period to replay at.
    if (index >= std::size(kPeriodMs))
        return false;
    CV5_Item* data = namedSibling(source, kDataItem, name);
    if (!data)
        return false;
    const std::uint64_t stored = CV5_getValueSize(data, kSampleBytes);
    std::uint64_t count = stored;
    std::uint64_t declared = 0;
    // Logs written without the byte count hold exactly their samples.
    if (readUnsigned(data, kByteCount, declared))
        count = std::min(declared, stored);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (count != 0 && CV5_readValue(data, CV5_valueHandle(data, kSampleBytes), 0, bytes.data(), count) != count)
        return false;
    output.eightBitSamples = std::uint8_t(unsignedOr(rate, kShift, 1));
    output.periodMs = kPeriodMs[index];
    output.samples = std::move(bytes);
    return true;
}

void readChannel(CV5_Item* channel, LogDataOutput& output, int depth, bool& sensorRead, bool& samplesRead)
{
    if (readSensor(channel, output))
        sensorRead = true;
    CV5_Item* source = CV5_getReference(channel, kSamplesRef);
    if (!source)
        return;
    if (CV5_getTid(source, nullptr) == kChannelItem) {
        if (depth < kMaxChannelChain)
            readChannel(source, output, depth + 1, sensorRead, samplesRead);
        return;
    }
    if (readSamples(source, output))
        samplesRead = true;
}

} // namespace

// --- sensors ---

LogDataSensor::~LogDataSensor() = default;

void LogDataSensor::read(CV5_Item* item)
{
    shift = std::uint8_t(unsignedOr(item, kShift, shift));
    secondByte = std::uint8_t(unsignedOr(item, kSecondByte, secondByte));
    low = doubleOr(item, kLow, low);
    high = doubleOr(item, kHigh, high);
}

void LogDataSensorScalar::read(CV5_Item* item)
{
    LogDataSensor::read(item);
    gain = doubleOr(item, kGain, gain);
    offset = doubleOr(item, kOffset, offset);
}

void LogDataSensorBitmask::read(CV5_Item* item)
{
    LogDataSensor::read(item);
    mask = std::uint16_t(unsignedOr(item, kMask, mask));
    gain = doubleOr(item, kGain, gain);
    offset = doubleOr(item, kOffset, offset);
}

double LogDataSensorBitmask::convert(double x) const
{
    const double clamped = std::clamp(x, 0.0, 4294967295.0);
    return double(mask & std::uint32_t(clamped)) * gain + offset;
}

void LogDataSensorFunction::read(CV5_Item* item)
{
    LogDataSensor::read(item);
    points.clear();
    const std::uint32_t count = CV5_getItemCount(item, kPointItem);
    for (std::uint32_t i = 0; i < count; ++i) {
        CV5_Item* p = CV5_getItem(item, kPointItem, std::int32_t(i));
        std::uint64_t x = 0;
        Point point;
        if (p && readUnsigned(p, kPointX, x) && hasValue(p, kPointY))
            point = {std::uint16_t(x), doubleOr(p, kPointY, 0.0)};
        points.push_back(point);
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
}

double LogDataSensorFunction::convert(double x) const
{
    if (points.empty())
        return 0.0;
    if (x <= points.front().x)
        return points.front().y;
    const auto upper = std::find_if(points.begin(), points.end(), [x](const Point& p) { return !(p.x < x); });
    if (upper == points.end())
        return points.back().y;
    const Point& b = *upper;
    const Point& a = *(upper - 1);
    if (a.x == b.x || a.y == b.y)
        return b.y;
    return a.y + (x - a.x) * (b.y - a.y) / (double(b.x) - double(a.x));
}

// --- outputs and the log data ---

LogDataOutput::~LogDataOutput() = default;

std::uint32_t LogDataOutput::sampleAt(std::int64_t ms) const
{
    if (samples.empty())
        return 0;
    const std::uint64_t index = std::uint64_t(std::max<std::int64_t>(ms, 0)) / std::max<std::uint32_t>(periodMs, 1);
    if (eightBitSamples)
        return samples[std::size_t(std::min<std::uint64_t>(index, samples.size() - 1))];
    const std::size_t whole = samples.size() / 2;
    if (whole == 0)
        return 0;
    const std::size_t at = 2 * std::size_t(std::min<std::uint64_t>(index, whole - 1));
    const std::uint32_t value = (std::uint32_t(samples[at]) << 8) | samples[at + 1];
    const unsigned shift = sensors.empty() ? 0 : sensors.back()->shift % 32;
    return value >> shift;
}

bool LogData::read(Corvane5::LegacySession& file)
{
    outputs.clear();
    kind = 0;
    topValue = 0;
    if (!file.handle())
        return false;
    CV5_Item* root = CV5_getRoot(file.handle());
    CV5_Item* log = nullptr;
    for (std::uint16_t tid = 1; tid <= 33 && !log; ++tid)
        if (tid != 9 && CV5_getItemCount(root, tid) > 0 && (log = CV5_getItem(root, tid, 0)))
            kind = tid;
    if (!log)
        return false;
    topValue = unsignedOr(log, kTopValue, 0);
    if (topValue == 0)
        return false;
    const std::uint32_t count = CV5_getItemCount(log, kChannelItem);
    for (std::uint32_t i = 0; i < count; ++i) {
        CV5_Item* channel = CV5_getItem(log, kChannelItem, std::int32_t(i));
        std::uint64_t periodIndex = 0;
        if (!channel || !readUnsigned(channel, kRateIndex, periodIndex) || hasValue(channel, kExcluded))
            continue;
        orvo::RCPtr<LogDataOutput> output = new LogDataOutput;
        output->periodIndex = std::uint32_t(periodIndex);
        output->name = Corvane5::getString(channel, kName);
        bool sensorRead = false, samplesRead = false;
        readChannel(channel, *output, 0, sensorRead, samplesRead);
        if (sensorRead && samplesRead)
            outputs.push_back(output);
    }
    return !outputs.empty();
}

bool LogData::load(const orvo::String& path)
{
    Corvane5::LegacySession file;
    const Corvane5::FileOptions options(path);
    if (file.open(options) != 0)
        return false;
    const bool ok = read(file);
    file.close();
    return ok;
}

void LogData::resolveTargets(const orvocom::Kiv* definition)
{
    for (orvo::RCPtr<LogDataOutput>& output : outputs) {
        output->target = LogDataTarget{};
        const orvocom::Parameter* channel = definition ? definition->findParameter(output->name) : nullptr;
        if (!channel)
            continue;
        const orvocom::EcuDataRef range = channel->getComCode();
        if (!range.hasAddress())
            continue;
        output->target.address = range.address;
        output->target.size = range.size;
        output->target.addressExtension = range.addressExtension;
        output->target.rawType = channel->getRawType();
        output->target.field = channel->layout();
        output->target.mask = channel->memoryMask();
    }
}

// --- the replay ---

EcuSimSensorReplay::EcuSimSensorReplay(Clock clock) : m_clock(std::move(clock)) {}

EcuSimSensorReplay::~EcuSimSensorReplay() = default;

EcuSimSensorReplay::Clock EcuSimSensorReplay::steadyMicroseconds()
{
    return [] {
        return std::int64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

bool EcuSimSensorReplay::load(const orvo::String& path, const orvocom::Kiv* definition)
{
    stop();
    auto data = std::make_unique<LogData>();
    if (!data->load(path))
        return false;
    data->resolveTargets(definition);
    std::lock_guard lock(m_mutex);
    m_data = std::move(data);
    m_path = path;
    m_running = false;
    return true;
}

bool EcuSimSensorReplay::start()
{
    std::lock_guard lock(m_mutex);
    if (!m_data)
        return false;
    m_running = true;
    m_startMicroseconds = m_clock();
    m_lastTickMs = kNoTick;
    return true;
}

void EcuSimSensorReplay::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

void EcuSimSensorReplay::tick(orvocom::ICalibration& memory)
{
    std::lock_guard lock(m_mutex);
    if (!m_running || !m_data)
        return;
    const std::int64_t t = (m_clock() - m_startMicroseconds) / 1000;
    if (t == m_lastTickMs)
        return;
    m_lastTickMs = t;
    for (const orvo::RCPtr<LogDataOutput>& output : m_data->outputs) {
        const LogDataTarget& target = output->target;
        if (target.address < 0 || target.size == 0 || target.size > 8)
            continue;
        const orvocom::EcuRaw raw(target.field.encode(output->sampleAt(t)), std::uint8_t(target.size));
        memory.writeRawMasked(orvocom::EcuDataRef{std::uint32_t(target.address), target.size,
                                                  std::uint16_t(target.addressExtension)},
                              raw, target.mask, orvocom::KeepState, true);
    }
}

bool EcuSimSensorReplay::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool EcuSimSensorReplay::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_data != nullptr;
}

orvo::String EcuSimSensorReplay::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}
