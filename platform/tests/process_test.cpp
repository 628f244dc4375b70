#include "orvo/platform/process.h"

#include "orvo/platform/event.h"
#include "orvo/platform/winerror.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orvo::platform::ChildProcess;
using Strings = std::vector<std::string>;

constexpr int kBoundMs = 10000;

// Everything the descriptor gives until its end, waiting at most the bound for each piece.
std::string readToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    while (orvo::platform::waitForAny(&fd, 1, kBoundMs) == 0) {
        const auto n = orvo::platform::readAvailable(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n > 0)
            text.append(buffer, std::size_t(n));
    }
    return text;
}

bool waitForEnd(const ChildProcess& child)
{
    const int fd = child.processFd();
    return orvo::platform::waitForAny(&fd, 1, kBoundMs) == 0;
}

// waitpid's view: the child is gone and no zombie is left.
void expectReaped(pid_t pid)
{
    errno = 0;
    EXPECT_EQ(-1, ::waitpid(pid, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}

TEST(PlatformProcess, SplitsCommandLinesByTheWindowsRules)
{
    struct Case
    {
        const char* name;
        std::string line;
        Strings words;
    };
    const Case cases[] = {
        {"plain words", "prog a b", {"prog", "a", "b"}},
        {"blanks around", " \tprog   a\t b  ", {"prog", "a", "b"}},
        {"empty line", "   ", {}},
        {"quoted program keeps backslashes", R"("C:\Program Files\x.exe" arg)", {R"(C:\Program Files\x.exe)", "arg"}},
        {"quoted word", R"(prog "a b" c)", {"prog", "a b", "c"}},
        {"quotes inside a word", R"(prog a"b c"d)", {"prog", "ab cd"}},
        {"backslashes without a quote", R"(prog a\\b c\)", {"prog", R"(a\\b)", R"(c\)"}},
        {"escaped quote", R"(prog a\"b)", {"prog", R"(a"b)"}},
        {"even backslashes before a quote", R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {"odd backslashes before a quote", R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {"doubled quote inside quotes", R"(prog "a""b" c)", {"prog", R"(a"b)", "c"}},
        {"empty quoted word", R"(prog "" x)", {"prog", "", "x"}},
        {"shell characters stay text", R"(prog $(id) `x` a;b * |)", {"prog", "$(id)", "`x`", "a;b", "*", "|"}},
        {"unclosed quote runs to the end", R"(prog "a b)", {"prog", "a b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.words, orvo::platform::splitCommandLine(c.line));
    }
}

TEST(PlatformProcess, ExitCodesOfEndsAndSignals)
{
    struct Case
    {
        const char* name;
        const char* script;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"exit 0", "exit 0", 0},
        {"exit 3", "exit 3", 3},
        {"exit 255", "exit 255", 255},
        {"ended by a signal", "kill -USR1 $$", 0xC000000Au},
        {"terminated by another", "kill -TERM $$", 0xC000000Fu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        ChildProcess::Step step;
        ASSERT_EQ(0u, child.start({"/bin/sh", "-c", c.script}, false, step));
        EXPECT_EQ(ChildProcess::Step::None, step);
        ASSERT_TRUE(waitForEnd(child));
        EXPECT_TRUE(child.reap());
        EXPECT_EQ(c.code, child.exitCode());
        const pid_t pid = child.pid();
        child.close();
        expectReaped(pid);
    }
}

TEST(PlatformProcess, TerminatedChildReportsTheGivenCode)
{
    ChildProcess child;
    ChildProcess::Step step;
    // cat waits on the standard input we keep open: it hangs until killed.
    ASSERT_EQ(0u, child.start({"cat"}, false, step));
    EXPECT_FALSE(child.reap());
    EXPECT_TRUE(child.terminate(0xFACE));
    ASSERT_TRUE(waitForEnd(child));
    EXPECT_TRUE(child.reap());
    EXPECT_EQ(0xFACEu, child.exitCode());
    EXPECT_FALSE(child.terminate(1)); // ended already
    expectReaped(child.pid());
}

TEST(PlatformProcess, CloseKillsAndReapsARunningChild)
{
    pid_t pid = 0;
    {
        ChildProcess child;
        ChildProcess::Step step;
        ASSERT_EQ(0u, child.start({"cat"}, false, step));
        pid = child.pid();
        ASSERT_GT(pid, 0);
    } // destroyed while running
    expectReaped(pid);
}

TEST(PlatformProcess, RequestCloseSendsTerm)
{
    ChildProcess child;
    ChildProcess::Step step;
    ASSERT_EQ(0u, child.start({"/bin/sh", "-c", "trap 'exit 7' TERM; echo ready; while :; do sleep 0.01; done"},
                              false, step));
    char buffer[16];
    const int out = child.outputFd();
    ASSERT_EQ(0, orvo::platform::waitForAny(&out, 1, kBoundMs));
    ASSERT_EQ(6, orvo::platform::readAvailable(out, buffer, sizeof buffer)); // "ready\n": the trap is set
    EXPECT_TRUE(child.requestClose());
    ASSERT_TRUE(waitForEnd(child));
    EXPECT_TRUE(child.reap());
    EXPECT_EQ(7u, child.exitCode());
}

TEST(PlatformProcess, OutputAndErrorPipes)
{
    const Strings argv = {"/bin/sh", "-c", "printf out1; printf err1 >&2; printf out2"};
    {
        ChildProcess child;
        ChildProcess::Step step;
        ASSERT_EQ(0u, child.start(argv, false, step));
        EXPECT_EQ("out1out2", readToEnd(child.outputFd()));
        EXPECT_EQ("err1", readToEnd(child.errorFd()));
    }
    {
        ChildProcess child;
        ChildProcess::Step step;
        ASSERT_EQ(0u, child.start(argv, true, step));
        EXPECT_EQ(-1, child.errorFd());
        EXPECT_EQ("out1err1out2", readToEnd(child.outputFd()));
    }
}

TEST(PlatformProcess, ArgumentsReachTheChildUntouched)
{
    const Strings args = {"a b", "$HOME", "*", "x;y", R"(q"q)", "$(touch pwned)", ""};
    Strings argv = {"printf", "[%s]"};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child;
    ChildProcess::Step step;
    ASSERT_EQ(0u, child.start(argv, false, step));
    std::string expected;
    for (const auto& a : args)
        expected += "[" + a + "]";
    EXPECT_EQ(expected, readToEnd(child.outputFd()));
}

TEST(PlatformProcess, StartFailuresGiveWindowsCodes)
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/orvo-process-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(tmpl));
    const fs::path dir = tmpl;
    std::ofstream(dir / "plain") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir / "plain", fs::perms::owner_read | fs::perms::owner_write);

    struct Case
    {
        const char* name;
        Strings argv;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"missing path", {(dir / "nothing").string()}, orvo::platform::ERROR_FILE_NOT_FOUND},
        {"not on PATH", {"orvo-no-such-program"}, orvo::platform::ERROR_FILE_NOT_FOUND},
        {"not executable", {(dir / "plain").string()}, orvo::platform::ERROR_ACCESS_DENIED},
        {"no program", {}, orvo::platform::ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        ChildProcess::Step step;
        EXPECT_EQ(c.code, child.start(c.argv, false, step));
        EXPECT_EQ(ChildProcess::Step::Spawn, step);
        EXPECT_FALSE(child.isHeld());
        EXPECT_EQ(-1, child.outputFd());
    }
    fs::remove_all(dir);
}

} // namespace
