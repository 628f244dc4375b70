#include "orvocom/orvocom_processlogthread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "orvo/orvo_tstream.h"
#include "orvo_test_eventloop.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_processlogexception.h"

namespace {

namespace fs = std::filesystem;
using namespace orvocom;
using Bytes = std::vector<std::uint8_t>;

struct ScratchFolder
{
    fs::path path;
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "orvo-processlog-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    orvo::String write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return orvo::FromUtf8((path / name).string());
    }
};

void put16le(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put16be(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

struct Channel
{
    std::uint16_t code; // 16-bit form: address, bit 13 for two bytes
    std::uint8_t multiplier = 1;
};

/// Channels of one byte at 0x100 upwards, the first `two` of them of two bytes.
std::vector<Channel> channels(std::size_t n, std::size_t two = 0)
{
    std::vector<Channel> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({std::uint16_t(0x100 + i + (i < two ? 0x2000 : 0)), 1});
    return out;
}

/// A raw log of kinds 1 to 7 with its channel list, padded with zeros to `size` bytes.
Bytes rawLog(std::uint32_t kind, const std::vector<Channel>& list, std::size_t size, std::uint16_t dataStart = 256)
{
    const std::string text = EcuLogFile::headerText(kind);
    Bytes b(text.begin(), text.end());
    if (kind == 7)
    {
        put16be(b, std::uint32_t(list.size()));
        put16be(b, 10);
        put16be(b, dataStart);
        put16be(b, 0);
        put16be(b, 0);
        for (const Channel& c : list)
            put16be(b, c.code);
    }
    else
    {
        b.push_back(std::uint8_t(list.size()));
        put16le(b, 1000);
        if (kind >= 4)
            put16le(b, dataStart);
        for (const Channel& c : list)
        {
            put16be(b, c.code);
            b.push_back(0);
            b.push_back(c.multiplier);
        }
    }
    b.resize(std::max(size, b.size()));
    return b;
}

Bytes cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

/// A log-and-setup file whose setup area lies at `setupAt`.
Bytes logAndSetup(std::uint64_t setupAt, std::uint32_t entries, std::size_t size)
{
    const std::string text = EcuLogFile::headerText(8);
    Bytes b(text.begin(), text.end());
    for (int i = 0; i < 8; ++i)
        b.push_back(std::uint8_t(setupAt >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(entries >> (8 * i)));
    b.resize(std::max<std::size_t>(size, std::size_t(setupAt) + 16));
    const std::string setup = "ZQ80 SETUP 00v01";
    std::copy(setup.begin(), setup.end(), b.begin() + std::ptrdiff_t(setupAt));
    b.resize(size);
    return b;
}

class Recorder : public IProcessLogDelegate
{
public:
    bool isRunning() const override { return running; }
    void onMessage(const orvo::String& text) override { messages.push_back(orvo::ToUtf8(text)); }
    void onProgress(double f) override { progress.push_back(f); }
    bool running = true;
    std::vector<std::string> messages;
    std::vector<double> progress;
};

std::string failureOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const orvo::Exception& e)
    {
        return orvo::ToUtf8(e.message());
    }
    return "";
}

// The header of each kind gives the channels, their sizes and how many whole frames follow the
// data start.
TEST(LogProcessor, ReadsTheHeaderOfEveryKind)
{
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        Bytes file;
        std::size_t channels;
        std::uint64_t frameSize;
        std::uint64_t frames;
    };
    const Case cases[] = {
        // One fast channel of 2 bytes, 8 slow ones of 1: 8 x (2 + 1).
        {"kind 1", 1, rawLog(1, channels(9, 1), 256 + 24 * 10 + 5), 9, 24, 10},
        {"kind 2 adds the counter word", 2, rawLog(2, channels(9, 1), 256 + 26 * 3), 9, 26, 3},
        // 14 fast, 14 slow in 7 pairs, 2 extra: 7 x (14 + 2) = 112, then 112 + 14 + 2.
        {"kind 3 with an extra pair", 3, rawLog(3, channels(30), 256 + 128 * 2 + 127), 30, 128, 2},
        {"kind 4 starts its data where it says", 4, rawLog(4, channels(8), 300 + 10 * 4, 300), 8, 10, 4},
        {"kind 6 adds a channel, frames of 512", 6, rawLog(6, channels(45), 256 + 512 * 2), 46, 512, 2},
        {"kind 7: two bytes a channel and a counter", 7, rawLog(7, channels(3), 256 + 8 * 5), 3, 8, 5},
        {"a partial frame is no frame", 1, rawLog(1, channels(9), 256 + 15), 9, 16, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder;
        EcuLogFile log(folder.write("raw.bin", c.file));
        ASSERT_EQ(c.kind, log.kind);
        Recorder delegate;
        LogProcessor processor(log.kind, std::uint32_t(log.size), 0, nullptr, &delegate);
        processor.validate(log.stream);
        EXPECT_EQ(c.channels, processor.channels().size());
        EXPECT_EQ(c.frameSize, processor.frameSize());
        EXPECT_EQ(c.frames, processor.frameCount());
        EXPECT_EQ((std::vector<std::string>{"Validating File...", "Validated OK."}), delegate.messages);
        EXPECT_EQ(1.0, delegate.progress.back());
    }
    const ScratchFolder folder;
    EcuLogFile log(folder.write("raw.bin", rawLog(1, channels(9, 1), 400)));
    LogProcessor processor(log.kind, std::uint32_t(log.size), 0, nullptr, nullptr);
    processor.validate(log.stream);
    EXPECT_EQ(2u, processor.channels()[0].sampleSize);
    EXPECT_EQ(0x2100, processor.channels()[0].channelCode);
    EXPECT_EQ(1u, processor.channels()[8].sampleSize);
}

// A raw log too short, of no known kind, cut short inside its header or contradicting itself is
// reported; nothing is read past the file's end.
TEST(LogProcessor, ReportsBadAndTruncatedLogs)
{
    std::vector<Channel> zeroRate = channels(9);
    zeroRate[0].multiplier = 0;
    const Bytes unknown(300, 'x');
    struct Case
    {
        const char* name;
        Bytes file;
        std::string failure;
    };
    const Case cases[] = {
        {"256 bytes", rawLog(1, channels(9), 256), "Log file too small"},
        {"no signature", unknown, "Unrecognised file type"},
        {"log rate zero", rawLog(2, zeroRate, 400), "Error in file - log rate set to zero"},
        {"data start past the end", rawLog(5, channels(9), 400, 600),
         "Error in file - log start position exceeds the end of the file."},
        {"fewer than eight channels", rawLog(2, channels(5), 400), "Error in file - fewer than 8 channels logged"},
        {"channel list cut short", cut(rawLog(7, channels(200), 0), 300), "Failed to read from stream: End of stream"},
        {"descriptors cut short", cut(rawLog(3, channels(80), 0), 257), "Failed to read from stream: End of stream"},
        {"setup area past the end", logAndSetup(5000, 1, 400), "Failed to read from stream: End of stream"},
        {"setup entries past the end", logAndSetup(100, 8192, 400), "Failed to read from stream: End of stream"},
        {"kind 1 at 257 bytes", rawLog(1, channels(9), 257), ""},
        {"log and setup", logAndSetup(300, 1, 400), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder;
        const orvo::String path = folder.write("raw.bin", c.file);
        Recorder delegate;
        EXPECT_EQ(c.failure, failureOf([&] { validateLogFile(path, nullptr, &delegate); }));
    }
}

TEST(LogProcessor, RunsEndWithOneResult)
{
    const ScratchFolder folder;
    const orvo::String good = folder.write("good.bin", rawLog(1, channels(9), 400));
    const orvo::String small = folder.write("small.bin", Bytes(100, 0));
    Recorder delegate;

    ProcessLogThread::Job job;
    job.validateOnly = true;
    job.rawPath = good;
    ProcessLogThread::Result r = ProcessLogThread::runJob(job, delegate);
    EXPECT_EQ(0u, r.code);
    EXPECT_TRUE(r.text.empty());

    job.rawPath = small;
    delegate.messages.clear();
    r = ProcessLogThread::runJob(job, delegate);
    EXPECT_EQ(kProcessLogFailedResult, r.code);
    EXPECT_EQ(orvo::String("Log file too small"), r.text);
    EXPECT_EQ((std::vector<std::string>{"Log file too small"}), delegate.messages);

    job.rawPath = good;
    delegate.running = false;
    delegate.messages.clear();
    r = ProcessLogThread::runJob(job, delegate);
    EXPECT_EQ(kProcessLogAbortedResult, r.code);
    EXPECT_EQ(orvo::String("Aborted"), r.text);
    EXPECT_EQ("Aborted", delegate.messages.back());

    // Processing reads the corrupt-block list the download left; it writes no log file, since
    // converting is not part of this build, and says so.
    delegate.running = true;
    delegate.messages.clear();
    Bytes corrupt = {0, 1, 0, 0};
    for (std::uint8_t block : {3, 9, 12})
        corrupt.insert(corrupt.end(), {block, 0, 0, 0});
    corrupt.push_back(7); // a partial number is not read
    folder.write("good.bin.corrupt", corrupt);
    job.validateOnly = false;
    job.outputPath = orvo::FromUtf8((folder.path / "out.orvlog").string());
    r = ProcessLogThread::runJob(job, delegate);
    EXPECT_EQ(kProcessLogFailedResult, r.code);
    EXPECT_EQ(orvo::String("Converting raw internal logs into log files is not supported yet"), r.text);
    ASSERT_GE(delegate.messages.size(), 2u);
    EXPECT_EQ("Reading corrupt blocks file...", delegate.messages[0]);
    EXPECT_EQ("3 corrupted blocks.", delegate.messages[1]);
    EXPECT_FALSE(fs::exists(folder.path / "out.orvlog"));
}

class ProcessLogThreadTest : public orvo::test::EventLoopTest
{
};

// The thread works on copies of the definition and posts its messages and its one completion to
// the GUI thread.
TEST_F(ProcessLogThreadTest, PostsMessagesAndOneCompletion)
{
    const ScratchFolder folder;
    struct Case
    {
        Bytes file;
        EcuError code;
        std::string text;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {rawLog(2, channels(9), 600), 0, "", {"Validating File...", "Validated OK."}},
        {Bytes(100, 0), kProcessLogFailedResult, "Log file too small", {"Log file too small"}},
    };
    orvo::RefCountedGuardedPtr<Kiv> definition(new Kiv);
    orvo::RefCountedGuardedPtr<Calibration> calibration(new Calibration(definition.get()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ProcessLogThread thread;
        std::vector<std::string> messages;
        std::vector<std::pair<EcuError, std::string>> completions;
        thread.messageSignal.connect([&](const orvo::String& t) { messages.push_back(orvo::ToUtf8(t)); });
        thread.completedSignal.connect(
            [&](EcuError code, const orvo::String& t) { completions.emplace_back(code, orvo::ToUtf8(t)); });
        thread.startValidation(folder.write("raw.bin", c.file), calibration.get());
        ASSERT_TRUE(runLoopUntil([&] { return !completions.empty(); }));
        thread.join();
        drainEvents();
        ASSERT_EQ(1u, completions.size());
        EXPECT_EQ(c.code, completions[0].first);
        EXPECT_EQ(c.text, completions[0].second);
        EXPECT_EQ(c.messages, messages);
    }
}

} // namespace
