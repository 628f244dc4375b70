#include "orvo/orvo_process.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/changenotifier.h"
#include "orvo/platform/event.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "orvo_test_eventloop.h"

namespace {

namespace fs = std::filesystem;
using orvo::ProcessStatus;
using orvo::String;
using End = std::pair<int, ProcessStatus>;

void expectReaped(int pid)
{
    errno = 0;
    EXPECT_EQ(-1, ::waitpid(pid, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}

class ProcessTest : public orvo::test::EventLoopTest
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo-process-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        dir = tmpl;
        observe(process);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }

    void observe(orvo::Process& p)
    {
        p.finished.connect([this](int code, ProcessStatus status) { ends.emplace_back(code, status); });
        p.outputReader.dataAvailable.connect([this] { ++dataSignals; });
    }
    bool waitForEnds(std::size_t count = 1)
    {
        return runLoopUntil([&] { return ends.size() >= count; });
    }
    bool waitForData(int count)
    {
        return runLoopUntil([&] { return dataSignals >= count; });
    }

    fs::path dir;
    orvo::Process process;
    std::vector<End> ends;
    int dataSignals = 0;
};

TEST_F(ProcessTest, OutputExitCodeAndStatusArrive)
{
    struct Case
    {
        const char* name;
        const char* commandLine;
        std::string output;
        int code;
        ProcessStatus status;
    };
    const Case cases[] = {
        {"output and exit code", R"(/bin/sh -c "printf hello; exit 3")", "hello", 3, ProcessStatus::Exited},
        {"silent", "/bin/true", "", 0, ProcessStatus::Exited},
        {"largest exit code", R"(/bin/sh -c "exit 255")", "", 255, ProcessStatus::Exited},
        {"ended by a signal", R"(/bin/sh -c "kill -USR1 $$")", "", int(0xC000000Au), ProcessStatus::Crashed},
        {"pieces before anyone takes them", R"(/bin/sh -c "printf a; printf b; printf c")", "abc", 0,
         ProcessStatus::Exited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        dataSignals = 0;
        process.start(String(c.commandLine));
        EXPECT_EQ(ProcessStatus::Running, process.status());
        EXPECT_TRUE(process.isRunning());
        const int pid = process.processId();
        ASSERT_TRUE(waitForEnds());
        drainEvents();
        ASSERT_EQ(1u, ends.size());
        EXPECT_EQ(End(c.code, c.status), ends[0]);
        EXPECT_EQ(c.status, process.status());
        EXPECT_FALSE(process.isRunning());
        EXPECT_EQ(c.output.empty() ? 0 : 1, dataSignals);
        EXPECT_EQ(c.output, process.takeOutput());
        EXPECT_EQ("", process.takeOutput());
        expectReaped(pid);
    }
}

TEST_F(ProcessTest, EachTakeRearmsTheSignal)
{
    const String flag = orvo::FromUtf8((dir / "go").string());
    process.start(String(R"(/bin/sh -c "echo one; while [ ! -e $0 ]; do sleep 0.01; done; echo two" )") + flag);
    ASSERT_TRUE(waitForData(1));
    EXPECT_EQ("one\n", process.takeOutput());
    std::ofstream(dir / "go").close();
    ASSERT_TRUE(waitForData(2));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ("two\n", process.takeOutput());
    EXPECT_EQ(End(0, ProcessStatus::Exited), ends[0]);
}

TEST_F(ProcessTest, ErrorOutputMergedOrKeptApart)
{
    for (const bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merged" : "apart");
        ends.clear();
        process.mergeErrorOutput = merge;
        process.start(String(R"(/bin/sh -c "printf out1; printf err1 >&2; printf out2")"));
        ASSERT_TRUE(waitForEnds());
        EXPECT_EQ(merge ? "out1err1out2" : "out1out2", process.takeOutput());
    }
}

TEST_F(ProcessTest, ArgumentsArePassedAsAVectorWithoutAShell)
{
    process.start(String(R"cmd(printf "[%s]" "a b" $HOME * "x;y" q\"q "$(touch pwned)" "")cmd"));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(R"out([a b][$HOME][*][x;y][q"q][$(touch pwned)][])out", process.takeOutput());
    EXPECT_EQ(End(0, ProcessStatus::Exited), ends[0]);
}

TEST_F(ProcessTest, KillStopsAHungChildAndLeavesNoZombie)
{
    process.start(String("cat")); // waits for ever on the standard input we keep open
    const int pid = process.processId();
    EXPECT_EQ(0, ::kill(pid, 0));
    process.kill();
    EXPECT_EQ(ProcessStatus::Killing, process.status());
    EXPECT_TRUE(process.isRunning());
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(End(64206, ProcessStatus::Killed), ends[0]);
    EXPECT_EQ(0xFACEu, process.exitCode());
    expectReaped(pid);
}

TEST_F(ProcessTest, DestroyingARunningProcessKillsAndReapsWithoutReport)
{
    auto doomed = std::make_unique<orvo::Process>();
    int reports = 0;
    doomed->finished.connect([&] { ++reports; });
    doomed->start(String("cat"));
    const int pid = doomed->processId();
    doomed.reset();
    expectReaped(pid);
    // Whatever the monitor posted finds its signal gone.
    orvo::Process probe;
    observe(probe);
    probe.start(String("/bin/true"));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(0, reports);
}

TEST_F(ProcessTest, CloseAsksTheChildToEnd)
{
    process.start(String(R"(/bin/sh -c "trap 'exit 7' TERM; echo ready; while :; do sleep 0.01; done")"));
    ASSERT_TRUE(waitForData(1));
    EXPECT_EQ("ready\n", process.takeOutput());
    process.close();
    EXPECT_EQ(ProcessStatus::Closing, process.status());
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(End(7, ProcessStatus::Closed), ends[0]);
}

TEST_F(ProcessTest, ChildIgnoringCloseStaysClosingUntilItEnds)
{
    const String flag = orvo::FromUtf8((dir / "go").string());
    process.start(String(R"(/bin/sh -c "trap 'echo term' TERM; echo ready; while [ ! -e $0 ]; do sleep 0.01; done" )") +
                  flag);
    ASSERT_TRUE(waitForData(1));
    EXPECT_EQ("ready\n", process.takeOutput());
    process.close();
    ASSERT_TRUE(waitForData(2));
    EXPECT_EQ("term\n", process.takeOutput()); // it heard the request and carried on
    EXPECT_EQ(ProcessStatus::Closing, process.status());
    EXPECT_TRUE(process.isRunning());
    EXPECT_TRUE(ends.empty());
    // A new start would have to wait for it without end: refused, the child untouched.
    EXPECT_THROW(process.start(String("/bin/true")), orvo::Exception);
    EXPECT_EQ(ProcessStatus::Closing, process.status());

    std::ofstream(dir / "go").close();
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(End(0, ProcessStatus::Closed), ends[0]);
}

TEST_F(ProcessTest, StartingWhileRunningLeavesTheChildUntouched)
{
    process.start(String("cat"));
    const int pid = process.processId();
    try {
        process.start(String("/bin/true"));
        FAIL() << "a second start was accepted";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(String("Process already running"), e.message());
    }
    EXPECT_EQ(ProcessStatus::Running, process.status());
    EXPECT_EQ(pid, process.processId());
    EXPECT_EQ(0, ::kill(pid, 0));
    process.kill();
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(End(64206, ProcessStatus::Killed), ends[0]);
}

TEST_F(ProcessTest, RestartReportsThePreviousRunFirst)
{
    process.start(String("cat"));
    process.kill();
    process.start(String(R"(/bin/sh -c "exit 5")"));
    ASSERT_EQ(1u, ends.size()); // reported by start itself
    EXPECT_EQ(End(64206, ProcessStatus::Killed), ends[0]);
    ASSERT_TRUE(waitForEnds(2));
    drainEvents();
    ASSERT_EQ(2u, ends.size());
    EXPECT_EQ(End(5, ProcessStatus::Exited), ends[1]);
}

TEST_F(ProcessTest, FailedStartThrowsAndReportsNothing)
{
    struct Case
    {
        const char* name;
        std::string commandLine;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"missing program", (dir / "nothing").string() + " arg", 2},
        {"empty command line", "", 87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            process.start(orvo::FromUtf8(c.commandLine));
            FAIL() << "started";
        } catch (const orvo::WinApiException& e) {
            EXPECT_EQ(c.code, e.code());
            EXPECT_TRUE(e.message().StartsWith("CreateProcess\r\n\r\n")) << e.message();
        }
        EXPECT_EQ(ProcessStatus::FailedToStart, process.status());
        EXPECT_FALSE(process.isRunning());
    }
    // A failed object starts again.
    process.start(String("/bin/true"));
    ASSERT_TRUE(waitForEnds());
    EXPECT_EQ(1u, ends.size());
}

TEST_F(ProcessTest, LaunchStartsDetachedOrThrows)
{
    orvo::platform::FolderChangeNotifier notifier;
    ASSERT_NE(0, notifier.addTree(dir.string()));
    orvo::LaunchProcess(String("mkdir ") + orvo::FromUtf8((dir / "made").string()));
    const int fd = notifier.fd();
    ASSERT_EQ(0, orvo::platform::waitForAny(&fd, 1, 10000));
    EXPECT_TRUE(fs::is_directory(dir / "made"));

    try {
        orvo::LaunchProcess(orvo::FromUtf8((dir / "nothing").string()));
        FAIL() << "launched";
    } catch (const orvo::WinApiException& e) {
        EXPECT_EQ(2u, e.code());
        EXPECT_TRUE(e.message().StartsWith("CreateProcess")) << e.message();
    }
}

TEST_F(ProcessTest, ElevationIsRefused)
{
    EXPECT_FALSE(orvo::RunElevated(String("/bin/true"), String("")));
}

} // namespace
