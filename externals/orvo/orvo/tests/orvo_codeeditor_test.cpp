#include "orvo/orvo_codeeditor.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// PATH holds only a temporary folder; a fake "code" there records its arguments.
class CodeEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo-editor-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        dir = tmpl;
        const char* old = std::getenv("PATH");
        oldPath = old ? old : "";
        ::setenv("PATH", dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
    }
    void installEditor()
    {
        const fs::path p = dir / "code";
        std::ofstream(p) << "#!/bin/sh\nd=$(/usr/bin/dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                            "/bin/mv \"$d/args.tmp\" \"$d/args\"\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    std::string recordedArguments()
    {
        const int fd = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO);
        while (!fs::exists(dir / "args")) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                break;
            char buffer[4096];
            [[maybe_unused]] const auto n = ::read(fd, buffer, sizeof buffer);
        }
        ::close(fd);
        std::ifstream in(dir / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string oldPath;
};

TEST_F(CodeEditor, NoEditorOnPath)
{
    EXPECT_EQ(orvo::String(), orvo::FindCodeEditor());
    EXPECT_FALSE(orvo::OpenInCodeEditor(L"/tmp/x.js", 3));
}

TEST_F(CodeEditor, OpensFileAtLine)
{
    installEditor();
    EXPECT_EQ(orvo::FromUtf8((dir / "code").string()), orvo::FindCodeEditor());
    ASSERT_TRUE(orvo::OpenInCodeEditor(L"/tmp/my script \u00E9.js", 12));
    EXPECT_EQ("-g\n/tmp/my script \xC3\xA9.js:12\n", recordedArguments());
}

TEST_F(CodeEditor, NegativeLineOpensWithoutLine)
{
    installEditor();
    ASSERT_TRUE(orvo::OpenInCodeEditor(L"/tmp/a.js", -1));
    EXPECT_EQ("-g\n/tmp/a.js\n", recordedArguments());
}

} // namespace
