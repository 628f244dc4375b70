#include "teskv4/ecusimrawlog.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_folderscan.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_runnablethread.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"

namespace {

using orvocom::Var;

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

// The slot number N of an option named "log code N" (any letter case), 0 for any other name.
unsigned logCodeSlot(const orvo::String& displayName)
{
    std::string name = orvo::ToUtf8(displayName);
    orvo::ToLower(name);
    static const std::string prefix = "log code ";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name.size() > prefix.size() + 9)
        return 0;
    unsigned n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        n = n * 10 + unsigned(name[i] - '0');
    }
    return n;
}

int logTypeOf(const orvocom::Kiv& kiv)
{
    int type = kiv.findMetaEntry(orvo::String("linear_log")) ? 1 : 0;
    const orvocom::Kiv::MetaEntry* entry = kiv.findMetaEntry(orvo::String("LOG_TYPE"));
    if (entry && entry->size() >= 2) {
        const std::string text = orvo::ToLowerCopy(orvo::ToUtf8((*entry)[1]));
        type = text == "linear" ? 1 : text == "normal" ? 0 : text == "v0.06" ? 2 : text == "zq80_00v01" ? 3 : -1;
    }
    return type;
}

// The communication code an option's raw value holds in the packed form of its width.
orvocom::EcuComCode codeOfOption(const orvocom::Option& option, orvocom::ICalibration& calibration)
{
    const Var raw = calibration.readValue(option, orvocom::Axes::empty(), nullptr);
    if (raw.isUndefined())
        return {};
    const std::uint32_t width = std::min<std::uint32_t>(option.getByteSize(&calibration), 4);
    const std::uint64_t mask = width == 0 ? 0xFFFFFFFFu : (std::uint64_t(1) << (8 * width)) - 1;
    return orvocom::EcuComCode::fromPackedForm(std::uint32_t(raw.payload & mask), width == 0 ? 4 : width);
}

// --- the channels as the log writes them ---

struct LoggedChannel
{
    Var value;
    std::uint16_t code16 = 0;
    std::uint32_t size = 0;
    std::uint8_t rateCode = 0;
    // The value's bytes most significant first, as a big-endian ECU holds them.
    bool swap = true;
};

std::vector<LoggedChannel> collectChannels(const SimInternalLogSetup& setup, orvocom::ICalibration& calibration)
{
    std::vector<LoggedChannel> channels;
    for (const SimInternalLogSetup::Channel& c : setup.channels) {
        if (c.code.address() == 0)
            continue;
        LoggedChannel l;
        l.code16 = c.code.getCode16();
        l.size = c.code.byteSize();
        if (c.value) {
            const std::uint32_t type = c.value->getRawType(&calibration);
            l.value = calibration.readValue(*c.value, orvocom::Axes::empty(), nullptr);
            if (l.value.isUndefined())
                l.value = Var(0, type);
            l.swap = c.value->getEndianMode() == 2;
        } else {
            l.value = Var(0, Var::UInt16);
        }
        channels.push_back(l);
    }
    return channels;
}

// The output file written through a buffer; in block mode every 4096-byte boundary of the file
// carries the marker 00 00 FF FF before the data goes on.
class LogFile
{
public:
    LogFile(const orvo::String& path, bool blocks)
        : m_file(path, orvo::TFileStream::ModeWrite | orvo::TFileStream::ModeCreate), m_blocks(blocks)
    {
    }

    void byte(std::uint8_t b)
    {
        if (m_blocks && m_position % 4096 == 0)
            for (std::uint8_t m : {0x00, 0x00, 0xFF, 0xFF})
                put(m);
        put(b);
    }
    void word(std::uint16_t w)
    {
        byte(std::uint8_t(w >> 8));
        byte(std::uint8_t(w));
    }
    // The header words that the frame decoders read least significant byte first.
    void wordLittleEndian(std::uint16_t w)
    {
        byte(std::uint8_t(w));
        byte(std::uint8_t(w >> 8));
    }
    void text(const char* t)
    {
        for (; *t; ++t)
            byte(std::uint8_t(*t));
    }
    void padTo(std::uint64_t offset)
    {
        while (m_position < offset)
            byte(0);
    }
    // The channel's next value in its byte size, then zeros up to the slot width.
    void value(LoggedChannel& c, std::uint32_t slot)
    {
        c.value = (c.value + Var(1, Var::UInt8)).converted(c.value.type);
        const std::uint32_t n = std::min<std::uint32_t>(c.size, 8);
        for (std::uint32_t i = 0; i < n; ++i)
            byte(std::uint8_t(c.value.payload >> (8 * (c.swap ? n - 1 - i : i))));
        for (std::uint32_t i = n; i < slot; ++i)
            byte(0);
    }
    void close()
    {
        flush();
        m_file.close();
    }

private:
    void put(std::uint8_t b)
    {
        m_buffer.push_back(b);
        ++m_position;
        if (m_buffer.size() >= 0x10000)
            flush();
    }
    void flush()
    {
        if (!m_buffer.empty())
            m_file.write(m_buffer.data(), std::uint32_t(m_buffer.size()));
        m_buffer.clear();
    }

    orvo::TFileStream m_file;
    bool m_blocks;
    std::uint64_t m_position = 0;
    std::vector<std::uint8_t> m_buffer;
};

// Sampling times 0, P, 2P, ... not above the duration.
std::int64_t sampleCount(int duration, std::uint32_t period)
{
    return duration < 0 ? 0 : std::int64_t(duration) / period + 1;
}

void writeNormal(LogFile& f, std::vector<LoggedChannel>& ch, std::uint32_t r, int duration)
{
    const std::uint32_t p = std::max<std::uint32_t>(r * 41 / 10, 1);
    f.text("ECU LOGGING FILE V0.01\x1A");
    f.byte(16);
    f.wordLittleEndian(1000);
    for (std::size_t i = 0; i < ch.size(); ++i) {
        ch[i].rateCode = std::uint8_t(i < 8 ? p : p << 3);
        f.word(ch[i].code16);
        f.byte(0);
        f.byte(ch[i].rateCode);
    }
    f.padTo(256);
    // Channels 0 to 7 every sample and one of 8 to 15 in turn: the rates of the channel table
    // and the frame the log decoder reads.
    const std::int64_t n = sampleCount(duration, p);
    for (std::int64_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < 8; ++i)
            f.value(ch[i], 0);
        f.value(ch[8 + std::size_t(k % 8)], 0);
    }
}

void writeLinear(LogFile& f, std::vector<LoggedChannel>& ch, std::uint32_t r, int duration, int endianMode)
{
    f.text("ECU LINEAR LOG FILE V0.01\x1A");
    for (std::uint32_t w : {std::uint32_t(ch.size()), r, 512u, 1024u, endianMode == 2 ? 256u : 1u})
        f.word(std::uint16_t(w));
    for (const LoggedChannel& c : ch)
        f.word(c.code16);
    f.padTo(512);
    const std::int64_t n = sampleCount(duration, r);
    for (std::int64_t k = 0; k < n; ++k) {
        f.word(256);
        for (LoggedChannel& c : ch)
            f.value(c, 2);
    }
}

void writeV006(LogFile& f, std::vector<LoggedChannel>& ch, std::uint32_t r, int duration)
{
    f.text("ECU LOGGING FILE V0.06\x1A");
    f.byte(45);
    f.wordLittleEndian(1000);
    f.wordLittleEndian(512);
    for (std::size_t i = 0; i < ch.size(); ++i) {
        ch[i].rateCode = std::uint8_t(i < 6 ? r : i < 14 ? r << 3 : r << 5);
        f.word(ch[i].code16);
        f.byte(0);
        f.byte(ch[i].rateCode);
    }
    f.padTo(512);
    const std::int64_t n = sampleCount(duration, r);
    for (std::int64_t k = 0; k < n; ++k) {
        const std::size_t x = std::size_t(k % 32);
        if (x == 0)
            f.word(256);
        for (std::size_t i = 0; i < 6; ++i)
            f.value(ch[i], 2);
        f.value(ch[6 + x % 8], 2);
        if (x != 31)
            f.value(ch[14 + x], 2);
    }
}

void writeZq80Setup(LogFile& f, const std::vector<LoggedChannel>& ch, std::uint32_t r, std::size_t fast,
                    std::size_t slow)
{
    f.text("ZQ80 SETUP 00v01");
    for (std::uint16_t w : {4096, 0, 1000})
        f.word(w);
    f.byte(std::uint8_t(r));
    f.byte(std::uint8_t(fast));
    f.byte(std::uint8_t(slow));
    for (const LoggedChannel& c : ch)
        f.word(c.code16);
}

void writeZq80Log(LogFile& f, std::vector<LoggedChannel>& ch, std::uint32_t r, int duration, std::size_t fast)
{
    // The decoder's frame is the fast channels sixteen times, then the others once.
    const std::int64_t n = sampleCount(duration, r);
    for (std::int64_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < fast && i < ch.size(); ++i)
            f.value(ch[i], 2);
        if (k % 16 == 15)
            for (std::size_t i = fast; i < ch.size(); ++i)
                f.value(ch[i], 2);
    }
}

std::uint32_t readRate(const SimInternalLogSetup& setup, orvocom::ICalibration& calibration)
{
    if (!setup.rate)
        return 0;
    const Var v = calibration.readValue(*setup.rate, orvocom::Axes::empty(), nullptr);
    if (v.isUndefined())
        return 0;
    const std::int64_t r = v.isFloating() ? std::int64_t(v.toDouble()) : v.toInt64();
    return r <= 0 ? 0 : std::uint32_t(std::min<std::int64_t>(r, 0xFFFF));
}

// Removes the files it holds unless released.
struct FileCleanup
{
    std::vector<orvo::String> paths;
    ~FileCleanup()
    {
        for (const orvo::String& p : paths)
            orvo::RemoveFile(p);
    }
};

class RawLogJob : public orvo::Runnable
{
public:
    RawLogJob(CreateRawLogRequest request, orvo::RefCountedGuardedPtr<orvocom::ICalibration> calibration,
              TempFileMaker makeTempFile)
        : orvo::Runnable(true),
          m_request(std::move(request)),
          m_calibration(std::move(calibration)),
          m_makeTempFile(std::move(makeTempFile))
    {
    }

    void run() override
    {
        CreateRawLogResult result = m_calibration ? buildSimulatedRawLog(*m_calibration, m_request.duration, m_makeTempFile)
                                                  : CreateRawLogResult::failed(tr("ECU does not support internal logging"));
        m_calibration.reset();
        if (m_request.completion)
            orvo::MessageDelegateServer::instance().post(orvo::makeMessageDelegate(
                [completion = std::move(m_request.completion), result = std::move(result)] { completion(result); }));
    }

private:
    CreateRawLogRequest m_request;
    orvo::RefCountedGuardedPtr<orvocom::ICalibration> m_calibration;
    TempFileMaker m_makeTempFile;
};

} // namespace

std::optional<SimInternalLogSetup> SimInternalLogSetup::read(orvocom::ICalibration& calibration)
{
    const orvocom::Kiv* kiv = calibration.getKiv();
    if (!kiv)
        return std::nullopt;
    std::map<unsigned, const orvocom::Option*> slots;
    const orvocom::EcuItemCollection* options = kiv->table(orvocom::OptionId);
    for (std::int32_t i = 0; options && i < options->count(); ++i)
        if (const orvocom::Option* o = kiv->getOption(i))
            if (const unsigned slot = logCodeSlot(o->getDisplayName(&calibration)))
                slots.emplace(slot, o);
    if (slots.empty())
        return std::nullopt;

    SimInternalLogSetup setup;
    setup.format = logTypeOf(*kiv);
    setup.rate = kiv->findOption(orvo::String("log rate"));
    for (const auto& [slot, option] : slots) {
        Channel c;
        c.code = codeOfOption(*option, calibration);
        c.value = c.code.isRegister() ? nullptr : kiv->findParameterByComCode(c.code);
        setup.channels.push_back(c);
    }
    switch (setup.format) {
    case 1: setup.firstGroupSize = int(slots.rbegin()->first); break;
    case 2: setup.firstGroupSize = 6, setup.secondGroupSize = 8; break;
    case 3: setup.firstGroupSize = 24; break;
    default: setup.firstGroupSize = 7; break;
    }
    return setup;
}

TempFileMaker systemTempFileMaker()
{
    return [](const orvo::String& name) { return orvo::GenerateTemporaryFileName(name); };
}

CreateRawLogResult buildSimulatedRawLog(orvocom::ICalibration& calibration, int duration,
                                        const TempFileMaker& makeTempFile)
{
    const std::optional<SimInternalLogSetup> setup = SimInternalLogSetup::read(calibration);
    if (!setup)
        return CreateRawLogResult::failed(tr("ECU does not support internal logging"));
    std::vector<LoggedChannel> channels = collectChannels(*setup, calibration);
    const std::size_t group1 = std::min<std::size_t>(std::size_t(std::max(setup->firstGroupSize, 0)), channels.size());
    const std::size_t group2 = std::min<std::size_t>(std::size_t(std::max(setup->secondGroupSize, 0)), channels.size() - group1);
    const std::size_t group3 = channels.size() - group1 - group2;

    const int format = setup->format;
    if (format < 0 || format > 3)
        return CreateRawLogResult::failed(tr("ECU internal logging format not supported by simulator"));
    const bool countFits = format == 0 ? channels.size() == 16
                         : format == 2 ? channels.size() == 45
                         : format == 1 ? channels.size() <= 238 // the table must end before the data
                                       : group1 <= 255 && group2 + group3 <= 255;
    if (!countFits)
        return CreateRawLogResult::failed(tr("Internal logging channel count mismatch"));
    const std::uint32_t r = readRate(*setup, calibration);
    if (r == 0)
        return CreateRawLogResult::failed(tr("Invalid log rate"));
    for (const LoggedChannel& c : channels)
        if (c.size > 2)
            return CreateRawLogResult::failed(tr("Invalid channel size"));

    FileCleanup cleanup;
    try {
        CreateRawLogResult result = CreateRawLogResult::written(makeTempFile(orvo::String("rawlog")));
        cleanup.paths.push_back(result.rawLogPath);
        if (format == 3) {
            result.rawSetupPath = makeTempFile(orvo::String("rawsetup"));
            cleanup.paths.push_back(result.rawSetupPath);
            LogFile setupFile(result.rawSetupPath, false);
            writeZq80Setup(setupFile, channels, r, group1, group2 + group3);
            setupFile.close();
        }
        LogFile log(result.rawLogPath, format == 3);
        switch (format) {
        case 0: writeNormal(log, channels, r, duration); break;
        case 1: writeLinear(log, channels, r, duration, calibration.getKiv()->endianMode()); break;
        case 2: writeV006(log, channels, r, duration); break;
        default: writeZq80Log(log, channels, r, duration, group1); break;
        }
        log.close();
        cleanup.paths.clear();
        return result;
    } catch (const orvo::Exception& e) {
        return CreateRawLogResult::failed(e.message());
    } catch (const std::exception& e) {
        return CreateRawLogResult::failed(orvo::FromUtf8(e.what()));
    }
}

void postSimulatedRawLogTask(orvo::RunnableThread& thread, CreateRawLogRequest request,
                             orvo::RefCountedGuardedPtr<orvocom::ICalibration> calibrationCopy,
                             TempFileMaker makeTempFile)
{
    thread.post(new RawLogJob(std::move(request), std::move(calibrationCopy), std::move(makeTempFile)));
}
