#include "orvocom/orvocom_processlogthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_logsamplespool.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_rawlog.h"
#include "orvo_test_eventloop.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::LogSampleSpool;
using orvocom::ProcessLogThread;
using namespace orvocom::test;

std::filesystem::path fsPath(const orvo::String& p)
{
    return std::filesystem::path(p.toStdWString());
}

LogBytes fileBytes(const orvo::String& p, std::uint64_t length)
{
    std::ifstream in(fsPath(p), std::ios::binary);
    LogBytes bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// --- the sample spool ---

TEST(LogSampleSpool, StaysInMemoryUpToAboutOneMebibyte)
{
    LogSampleSpool spool;
    spool.setSampleSize(1);
    const std::uint8_t words[][2] = {{1, 0xEE}, {2, 0xEE}, {3, 0xEE}};
    for (const auto& w : words)
        spool.append(w);
    EXPECT_EQ(spool.sampleCount(), 3u);
    spool.dropLastSample();
    EXPECT_EQ(spool.sampleCount(), 2u);
    spool.finish();
    EXPECT_TRUE(spool.tempPath().empty());
    ASSERT_EQ(spool.chunkCount(), 1u);
    EXPECT_EQ(LogBytes(spool.chunk(0), spool.chunk(0) + spool.chunkBytes(0)), (LogBytes{1, 2}));
}

TEST(LogSampleSpool, MovesToATemporaryFileThatGoesWithIt)
{
    orvo::String temp;
    LogBytes expected;
    {
        LogSampleSpool spool;
        std::uint8_t w[2];
        const auto add = [&](std::uint32_t k) {
            w[0] = std::uint8_t(k);
            w[1] = std::uint8_t(k >> 8);
            spool.append(w);
            expected.insert(expected.end(), w, w + 2);
        };
        std::uint32_t k = 0;
        for (; k < 524287; ++k) // 1,048,574 bytes: still in memory
            add(k);
        EXPECT_TRUE(spool.tempPath().empty());
        add(k++);
        temp = spool.tempPath();
        ASSERT_FALSE(temp.empty()) << "1,048,576 bytes move to a file";
        EXPECT_EQ(fsPath(temp).parent_path().filename(), LogSampleSpool::kTempSubFolder);
        EXPECT_EQ(fsPath(temp).filename().string().rfind("DiskBufferedChannel", 0), 0u);
        EXPECT_EQ(spool.bytesFlushed(), 1048576u);
        EXPECT_EQ(spool.bytesHeld(), 0u);
        for (; k < 530000; ++k)
            add(k);
        EXPECT_LE(spool.bytesHeld(), 4098u) << "written in batches";
        EXPECT_EQ(spool.sampleCount(), 530000u);

        spool.finish();
        EXPECT_EQ(spool.bytesHeld(), 0u);
        EXPECT_EQ(fileBytes(temp, spool.bytesFlushed() + 1), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(fsPath(temp)));

    LogSampleSpool stepped;
    std::uint8_t w[2] = {0, 0};
    for (std::uint32_t k = 0; k < 524289; ++k)
        stepped.append(w);
    // Memory holds nothing after the move: the file steps back and the next sample replaces
    // the last one.
    stepped.dropLastSample();
    EXPECT_EQ(stepped.sampleCount(), 524288u);
    const std::uint8_t last[2] = {0xAB, 0xCD};
    stepped.append(last);
    stepped.finish();
    const LogBytes tail = fileBytes(stepped.tempPath(), stepped.bytesFlushed());
    ASSERT_EQ(tail.size(), 2u * 524289);
    EXPECT_EQ(tail[tail.size() - 2], 0xAB);
    EXPECT_EQ(tail[tail.size() - 1], 0xCD);
    const orvo::String file = stepped.tempPath();
    stepped.deleteTempFile();
    EXPECT_TRUE(stepped.tempPath().empty());
    EXPECT_FALSE(std::filesystem::exists(fsPath(file)));
}

TEST(LogSampleSpool, TemporaryNamesAreUnique)
{
    const orvo::String a = LogSampleSpool::newTempFile(orvo::String("ehl"));
    const orvo::String b = LogSampleSpool::newTempFile(orvo::String("ehl"));
    EXPECT_NE(a, b);
    EXPECT_EQ(fsPath(a).filename().string().rfind("ehl", 0), 0u);
    orvo::RemoveFile(a);
    orvo::RemoveFile(b);
}

// --- the thread ---

class ProcessLogThreadTest : public orvo::test::EventLoopTest
{
protected:
    ProcessLogThreadTest() : scratch("orvocom-processlog-")
    {
        thread.messageSignal.connect([this](const orvo::String& t) { messages.push_back(orvo::ToUtf8(t)); });
        thread.progressSignal.connect([this](double f) { progress.push_back(f); });
        thread.completedSignal.connect([this](orvocom::EcuError r, const orvo::String& t) {
            ++completions;
            result = r;
            text = orvo::ToUtf8(t);
            messagesAtCompletion = messages.size();
        });
    }
    ~ProcessLogThreadTest() override
    {
        thread.stop();
        orvocom::LogProcessor::setModelDecoder(nullptr);
    }

    orvo::String write(const char* name, const LogBytes& bytes)
    {
        scratch.write(name, std::string(bytes.begin(), bytes.end()));
        return scratch.path(name);
    }
    bool finished()
    {
        return runLoopUntil([this] { return completions > 0 && !thread.isRunning(); });
    }

    orvo::test::ScratchFolder scratch;
    Calibrated cal;
    ProcessLogThread thread;
    std::vector<std::string> messages;
    std::vector<double> progress;
    int completions = 0;
    orvocom::EcuError result = 99;
    std::string text;
    std::size_t messagesAtCompletion = 0;
};

LogBytes smallLog()
{
    std::vector<LogDescriptor> d;
    for (std::uint16_t i = 0; i < 9; ++i)
        d.push_back({byteCode(std::uint16_t(0x100 + i))});
    LogBytes file = framedLogHeader(2, d, 1000);
    put16be(file, 1);
    for (int k = 0; k < 20; ++k) {
        file.insert(file.end(), 16, std::uint8_t(k));
        put16be(file, 1);
    }
    return file;
}

TEST_F(ProcessLogThreadTest, RunsEndWithOneResult)
{
    struct Case
    {
        const char* name;
        LogBytes raw;
        bool validate;
        orvocom::EcuError result;
        const char* text;
        bool written;
    };
    const Case cases[] = {
        {"processed", smallLog(), false, 0, "", true},
        {"validated", smallLog(), true, 0, "", false},
        {"100 bytes", LogBytes(100, 'x'), false, orvocom::EcuErrorOperationFailed, "Log file too small", false},
        {"unknown kind", LogBytes(400, 'x'), true, orvocom::EcuErrorOperationFailed, "Unrecognised file type", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        progress.clear();
        completions = 0;
        const orvo::String raw = write("raw.bin", c.raw);
        const orvo::String out = scratch.path("out.log");
        std::filesystem::remove(fsPath(out));
        if (c.validate)
            thread.startValidation(raw, cal.calibration.get());
        else
            thread.startProcessing(raw, out, cal.calibration.get(), orvo::String("notes"), orvo::String());
        ASSERT_TRUE(finished());
        drainEvents();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(messagesAtCompletion, messages.size()) << "nothing after the result";
        if (*c.text)
            EXPECT_EQ(messages.back(), c.text);
        else
            EXPECT_EQ(progress.back(), 1.0);
        EXPECT_EQ(std::filesystem::exists(fsPath(out)), c.written);
        EXPECT_NE(thread.calibrationCopy(), cal.calibration.get()) << "the thread works on its own copy";
        EXPECT_NE(thread.definitionCopy(), cal.kiv.get());
    }
}

// The jobs run without a thread too, and throw what ends them instead of posting it.
TEST_F(ProcessLogThreadTest, JobsRunOnTheCallersThread)
{
    struct Delegate : orvocom::IProcessLogDelegate
    {
        bool isRunning() override { return true; }
        void onMessage(const orvo::String&) override {}
        void onProgress(double f) override { last = f; }
        double last = 0;
    } delegate;
    const orvo::String raw = write("raw.bin", smallLog());
    const orvo::String out = scratch.path("direct.log");
    ProcessLogThread::validateLogFile(raw, cal.calibration.get(), &delegate);
    EXPECT_FALSE(std::filesystem::exists(fsPath(out)));
    ProcessLogThread::processLogFile(raw, out, cal.calibration.get(), &delegate);
    EXPECT_TRUE(std::filesystem::exists(fsPath(out)));
    EXPECT_EQ(delegate.last, 1.0);

    const orvo::String tiny = write("tiny.bin", LogBytes(100, 'x'));
    EXPECT_THROW(ProcessLogThread::validateLogFile(tiny, cal.calibration.get(), &delegate), orvocom::BadLogFile);
    EXPECT_THROW(ProcessLogThread::processLogFile(tiny, out, cal.calibration.get(), &delegate), orvocom::BadLogFile);
}

TEST_F(ProcessLogThreadTest, StoppingAbortsAndWritesNothing)
{
    std::atomic<bool> entered{false};
    orvocom::LogProcessor::setModelDecoder([&](orvocom::IProcessLogDelegate* d, orvocom::Kiv*, const orvo::String&,
                                               const orvo::String&) -> bool {
        entered = true;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (d->isRunning() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!d->isRunning())
            throw orvocom::ProcessLogAborted();
        return false;
    });
    SetupLog log;
    log.setupText = "ZQ80M LOG 00v01 ";
    log.fast = {byteCode(1)};
    log.blocks = {log.block(1, {})};
    const orvo::String raw = write("raw.bin", log.file());
    const orvo::String out = scratch.path("out.log");
    thread.startProcessing(raw, out, cal.calibration.get(), orvo::String(), orvo::String());
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!entered && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(entered);
    thread.stop();
    ASSERT_TRUE(finished());
    EXPECT_EQ(result, orvocom::EcuErrorCancelled);
    EXPECT_EQ(text, "Aborted");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Aborted");
    EXPECT_FALSE(std::filesystem::exists(fsPath(out)));
}

TEST_F(ProcessLogThreadTest, NoEmissionReachesADestroyedThread)
{
    int heard = 0;
    {
        ProcessLogThread gone;
        gone.completedSignal.connect([&](orvocom::EcuError, const orvo::String&) { ++heard; });
        gone.messageSignal.connect([&](const orvo::String&) { ++heard; });
        gone.startValidation(write("raw.bin", smallLog()), cal.calibration.get());
        gone.join();
    }
    drainEvents();
    EXPECT_EQ(heard, 0);
}

} // namespace
