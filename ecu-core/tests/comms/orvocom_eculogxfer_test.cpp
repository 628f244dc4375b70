#include "orvocom/orvocom_eculogxfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecufilexfer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_scriptedrun.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
namespace fs = std::filesystem;

// --- log download ---

class LogDownload : public ScriptedRun
{
protected:
    /// The ECU's log lands in the file as the download finishes.
    void logArrives(const std::string& bytes = std::string(300, 'L'))
    {
        engine->effects["read log"] = [this, bytes](const ScriptedComms::Call& c) { writeFile(c.path, bytes); };
    }
};

TEST_F(LogDownload, DownloadsIntoTheFileAndSaysHowLong)
{
    logArrives();
    orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
    t->setDownloadOption(true);
    std::vector<orvo::String> prepared;
    orvo::GuardedObject owner;
    t->setPreparePath([&](const orvo::String& p) { prepared.push_back(p); }, &owner);
    EXPECT_FALSE(t->hasNewLogFile());
    const Outcome out = run(t.get());
    EXPECT_EQ(0, out.result);
    EXPECT_EQ(engine->names(), std::vector<std::string>{"read log"}) << "no not-running check, no rate switch";
    EXPECT_EQ(engine->last("read log")->argument, 1) << "the erase option without a completion policy";
    EXPECT_EQ(prepared, std::vector<orvo::String>{file("raw.bin")});
    EXPECT_TRUE(out.saidStart("Read log in "));
    EXPECT_TRUE(t->hasNewLogFile());
}

TEST_F(LogDownload, RefusalsAndFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(LogDownload&, EcuDownloadLog&)> setUp;
        std::int64_t result;
        std::vector<std::string> calls;
        const char* text;
        int level;
    };
    orvo::GuardedObject* gone = new orvo::GuardedObject;
    const Case cases[] = {
        {"log list refused", [](LogDownload& f, EcuDownloadLog&) { f.mediator.refuseLogList = true; }, 8, {},
         "Internal logging setup is not valid.", 3},
        {"log list not asked of a secured ECU",
         [](LogDownload& f, EcuDownloadLog&) {
             f.mediator.refuseLogList = true;
             f.engine->setSecured(true);
         },
         0, {"read log"}, "", 0},
        {"owner of the path step gone",
         [gone](LogDownload&, EcuDownloadLog& t) {
             t.setPreparePath([](const orvo::String&) {}, gone);
             delete gone;
         },
         0x1000000, {}, "", 0},
        {"download fails", [](LogDownload& f, EcuDownloadLog&) { f.engine->results["read log"] = {0x30}; }, 0x30,
         {"read log"}, "", 0},
        {"no request", [](LogDownload& f, EcuDownloadLog&) { f.engine->refused = {"read log"}; }, 15, {"read log"},
         "", 0},
        {"cancelled before the download",
         [](LogDownload&, EcuDownloadLog& t) {
             t.setRatePolicy([&t](EcuDownloadLog::RateRecord&) {
                 t.cancel();
                 return false;
             });
         },
         8, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        mediator.refuseLogList = false;
        logArrives();
        orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
        c.setUp(*this, *t);
        const Outcome out = run(t.get());
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(engine->names(), c.calls);
        if (*c.text) {
            EXPECT_TRUE(out.said(c.text, c.level));
        }
        EXPECT_EQ(out.saidStart("Read log in "), c.result == 0) << "no time for a download that did not finish";
    }
}

TEST_F(LogDownload, RatePolicySwitchesAndRevertsTheRate)
{
    struct Case
    {
        const char* name;
        bool switchWanted;
        std::deque<EcuError> rateResults;
        std::int64_t result;
        std::vector<std::string> calls;
        std::vector<std::pair<std::string, int>> texts;
    };
    const Case cases[] = {
        {"switched and reverted",
         true,
         {},
         0,
         {"rate", "read log", "rate"},
         {{"Switching transfer rate to 115200...", 0},
          {"Transfer rate switched to 115200.", 0},
          {"Reverting transfer rate to 57600...", 0},
          {"Reverted transfer rate.", 0}}},
        {"switch fails", true, {17}, 17, {"rate"}, {{"Failed to switch transfer rate.", 2}}},
        {"revert fails", true, {0, 17}, 17, {"rate", "read log", "rate"}, {{"Reverting transfer rate to 57600...", 0}}},
        {"policy declines", false, {}, 0, {"read log"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        logArrives();
        engine->lastRate = 57600;
        engine->connectRate = 19200;
        engine->results["rate"] = c.rateResults;
        orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
        EcuDownloadLog::RateRecord asked;
        t->setRatePolicy([&](EcuDownloadLog::RateRecord& r) {
            asked = r;
            r.rate = 115200;
            return c.switchWanted;
        });
        const Outcome out = run(t.get());
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(engine->names(), c.calls);
        for (const auto& text : c.texts)
            EXPECT_TRUE(out.said(text.first, text.second)) << text.first;
        EXPECT_EQ(asked.channel, definition->findParameter(orvo::String(L"TeskBaudEx")));
        EXPECT_EQ(asked.connectRate, 19200);
        if (c.switchWanted) {
            const ScriptedComms::Call& first = engine->calls.front();
            EXPECT_EQ(first.rate.rateA, 115200);
            EXPECT_EQ(first.rate.code.address, 0x124u);
            EXPECT_EQ(first.rate.bytes.size(), 2u);
        }
        if (c.calls.size() == 3) {
            EXPECT_EQ(engine->calls.back().rate.rateA, 57600);
        }
    }
}

class LogDownloadOverEthernet : public LogDownload
{
protected:
    LogDownloadOverEthernet() { m_portKind = 7; }
};

TEST_F(LogDownloadOverEthernet, AskNoRatePolicy)
{
    logArrives();
    orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
    bool asked = false;
    t->setRatePolicy([&](EcuDownloadLog::RateRecord&) { return asked = true; });
    EXPECT_EQ(0, run(t.get()).result);
    EXPECT_FALSE(asked);
}

TEST_F(LogDownload, CompletionPolicyKeepsErasesOrCancels)
{
    struct Case
    {
        int answer;
        std::deque<EcuError> eraseResults;
        std::int64_t result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {}, 0, {"read log"}},
        {1, {}, 0, {"read log", "erase log"}},
        {1, {12}, 12, {"read log", "erase log"}},
        {2, {}, 8, {"read log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TearDown();
        SetUp();
        logArrives();
        engine->results["erase log"] = c.eraseResults;
        orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
        t->setDownloadOption(true);
        t->setCompletionPolicy([&] { return c.answer; });
        t->setDurationText(orvo::String("12.5"));
        const Outcome out = run(t.get());
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(engine->names(), c.calls);
        EXPECT_EQ(engine->calls.front().argument, 0) << "a completion policy decides on the erase";
        EXPECT_TRUE(out.said("Read log in 12.5 seconds.", 0));
    }
}

TEST_F(LogDownload, AnUnchangedOrEmptyFileIsNoNewLog)
{
    const orvo::String raw = file("raw.bin");
    writeFile(raw, "old");
    orvo::RefCountedGuardedPtr<EcuDownloadLog> kept(new EcuDownloadLog(raw));
    EXPECT_EQ(0, run(kept.get()).result);
    EXPECT_FALSE(kept->hasNewLogFile()) << "the old file was not touched";

    logArrives("");
    orvo::RefCountedGuardedPtr<EcuDownloadLog> empty(new EcuDownloadLog(file("empty.bin")));
    EXPECT_EQ(0, run(empty.get()).result);
    EXPECT_FALSE(empty->hasNewLogFile());
}

TEST_F(LogDownload, TheNotRunningCheckRunsUnlessTheDefinitionWaivesIt)
{
    EcuRegister* status = definition->getRegister(2);
    status->setDataRef(EcuDataRef{0x130, 2, 0});
    auto& meta = definition->metaEntries();
    meta.erase(std::remove_if(meta.begin(), meta.end(),
                              [](const Kiv::MetaEntry& e) { return e[0] == orvo::String(L"NO_LOG_DOWNLOAD_NRF_CHECK"); }),
               meta.end());
    logArrives();
    orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file("raw.bin")));
    const Outcome out = run(t.get());
    EXPECT_EQ(0, out.result);
    EXPECT_EQ(engine->names(), (std::vector<std::string>{"command", "read log"}));
    EXPECT_TRUE(out.said("Checking not running flag...", 0));
}

// --- log erase ---

TEST_F(ScriptedRun, LogEraseUsesTheFileEraseWhereTheIdentitySaysSo)
{
    orvo::RefCountedGuardedPtr<EcuEraseLog> plain(new EcuEraseLog);
    EXPECT_EQ(0, run(plain.get()).result);
    EXPECT_EQ(engine->names(), std::vector<std::string>{"erase log"});

    EcuIdentity identity = definition->identity();
    identity.setString("OrvlsVersion", orvo::String(L"2"));
    definition->setIdentity(identity);
    engine->calls.clear();
    engine->results["erase file"] = {12};
    orvo::RefCountedGuardedPtr<EcuEraseLog> viaFile(new EcuEraseLog);
    EXPECT_EQ(12, run(viaFile.get()).result);
    ASSERT_EQ(engine->names(), std::vector<std::string>{"erase file"});
    EXPECT_EQ(engine->calls[0].argument, 11);

    engine->refused = {"erase file"};
    orvo::RefCountedGuardedPtr<EcuEraseLog> refused(new EcuEraseLog);
    EXPECT_EQ(15, run(refused.get()).result);
}

// --- engine history ---

class HistoryLog : public ScriptedRun
{
protected:
    void historyArrives(std::size_t size)
    {
        engine->effects["read history"] = [this, size](const ScriptedComms::Call& c) {
            std::string bytes(size, '\0');
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = char(i * 13);
            writeFile(c.path, bytes);
        };
    }
    std::vector<std::uint8_t> historyData(const orvo::String& p)
    {
        orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
        log->load(p, EngineHistoryLog::DataOnly);
        return log->data();
    }
};

TEST_F(HistoryLog, ReadsWrapTheRawLogInAHistoryFile)
{
    struct Case
    {
        const char* name;
        std::size_t size;
        EcuError readResult;
        std::int64_t result;
        bool wrapped;
    };
    const Case cases[] = {
        {"exactly 1 MiB", 1048576, 0, 0, true},
        {"one byte more", 1048577, 0, 25, false},
        {"a failed read keeps what it got", 100, 0x22, 0x22, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        historyArrives(c.size);
        engine->results["read history"] = {c.readResult};
        const orvo::String out = file("history.orvehl");
        orvo::RefCountedGuardedPtr<EcuDownloadEngineHistoryLog> t(new EcuDownloadEngineHistoryLog(out));
        const Outcome o = run(t.get());
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.saidStart("Read engine history log in "), c.readResult == 0);
        const std::string head = orvo::ReadFileBytes(out).substr(0, 14);
        EXPECT_EQ(head == "ORVO EHL 01v00", c.wrapped) << head;
        if (c.wrapped) {
            const std::vector<std::uint8_t> data = historyData(out);
            ASSERT_EQ(data.size(), c.size);
            EXPECT_EQ(data[7], std::uint8_t(7 * 13));
            orvo::RCPtr<EngineHistoryLog> full(new EngineHistoryLog);
            Kiv::setLoader([this](const EcuIdentity&) { return definition; });
            full->load(out);
            Kiv::setLoader(nullptr);
            EXPECT_NE(full->calibration(), nullptr) << "the ECU's data travel with the log";
        }
    }
    engine->effects.clear();
    engine->results["read history"] = {0x22};
    orvo::RefCountedGuardedPtr<EcuDownloadEngineHistoryLog> nothing(
        new EcuDownloadEngineHistoryLog(file("none.orvehl")));
    EXPECT_EQ(0x22, run(nothing.get()).result) << "nothing left behind: the read's failure";
}

TEST_F(HistoryLog, WritesInsideTheEditLock)
{
    orvo::RCPtr<EngineHistoryLog> source(new EngineHistoryLog);
    source->setData("hours and peaks", 15);
    const orvo::String historyFile = file("history.orvehl");
    source->save(historyFile, EngineHistoryLog::DataOnly);
    std::string sent;
    engine->effects["write history"] = [&](const ScriptedComms::Call& c) { sent = orvo::ReadFileBytes(c.path); };

    struct Case
    {
        const char* name;
        EcuError writeResult;
        std::int64_t result;
    };
    for (const Case& c : {Case{"written", 0, 0}, Case{"write fails", 0x40, 0x40}}) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        engine->results["write history"] = {c.writeResult};
        orvo::String temp;
        {
            orvo::RefCountedGuardedPtr<EcuWriteEngineHistoryLog> t(new EcuWriteEngineHistoryLog(historyFile, 0xA55A));
            const Outcome o = run(t.get());
            EXPECT_EQ(o.result, c.result);
            EXPECT_EQ(engine->names(), (std::vector<std::string>{"command", "write history", "command"}));
            EXPECT_EQ(sent, "hours and peaks") << "the data alone";
            const auto& on = engine->calls.front().command;
            const auto& off = engine->calls.back().command;
            EXPECT_EQ(on.code.address, 0x120u);
            EXPECT_EQ(std::vector<std::uint8_t>(on.data.begin(), on.data.end()), (std::vector<std::uint8_t>{0xA5, 0x5A}));
            EXPECT_EQ(std::vector<std::uint8_t>(off.data.begin(), off.data.end()), (std::vector<std::uint8_t>{0, 0}));
            EXPECT_EQ(o.saidStart("Wrote engine history log in "), c.writeResult == 0);
            temp = t->tempPath();
            EXPECT_TRUE(orvo::PathExists(temp));
            EXPECT_EQ(fs::path(temp.toStdWString()).filename().string().rfind("ehl", 0), 0u);
        }
        mediator.active.clear();
        EXPECT_FALSE(orvo::PathExists(temp)) << "the temporary file goes with the transaction";
    }
}

TEST_F(HistoryLog, WithoutSupportOrAReadableFile)
{
    const orvo::String bad = file("bad.orvehl");
    writeFile(bad, "EHL FILE V0.01" + std::string(100, ' '));
    orvo::RefCountedGuardedPtr<EcuWriteEngineHistoryLog> unreadable(new EcuWriteEngineHistoryLog(bad, 1));
    Outcome o = run(unreadable.get());
    EXPECT_EQ(o.result, 14);
    EXPECT_TRUE(o.said("Invalid file type", 3));
    EXPECT_EQ(engine->names(), std::vector<std::string>{"command"}) << "enabled, never written";

    definition->metaEntries().clear();
    orvo::RefCountedGuardedPtr<EcuWriteEngineHistoryLog> write(new EcuWriteEngineHistoryLog(bad, 1));
    o = run(write.get());
    EXPECT_EQ(o.result, 16);
    EXPECT_TRUE(o.said("ECU definition file does not report that EHL is supported.", 3));
    orvo::RefCountedGuardedPtr<EcuDownloadEngineHistoryLog> read(new EcuDownloadEngineHistoryLog(bad));
    EXPECT_EQ(run(read.get()).result, 16);
}

// --- ECU files ---

TEST_F(ScriptedRun, FileTransfersIssueOneRequestAndReportTheirTime)
{
    struct Case
    {
        const char* name;
        std::function<EcuTransaction*()> make;
        const char* call;
        int kind;
        const char* timeText;
    };
    const orvo::String local = file("setup.bin");
    const Case cases[] = {
        {"read", [&] { return new EcuReadEcuFile(3, local); }, "read file", 3, "Read file in "},
        {"write", [&] { return new EcuWriteEcuFile(7, local); }, "write file", 7, "Wrote file in "},
        {"erase", [] { return new EcuEraseEcuFile(9); }, "erase file", 9, "Erased file in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const EcuError engineResult : {EcuError(0), EcuError(0x19)}) {
            engine->calls.clear();
            engine->results[c.call] = {engineResult};
            const Outcome o = run(c.make());
            EXPECT_EQ(o.result, engineResult);
            ASSERT_EQ(engine->names(), std::vector<std::string>{c.call});
            EXPECT_EQ(engine->calls[0].argument, c.kind);
            if (std::string(c.call) != "erase file") {
                EXPECT_EQ(engine->calls[0].path, local);
            }
            EXPECT_EQ(o.saidStart(c.timeText), engineResult == 0);
        }
        engine->refused = {c.call};
        EXPECT_EQ(run(c.make()).result, 15);
        engine->refused.clear();
    }
}

} // namespace
