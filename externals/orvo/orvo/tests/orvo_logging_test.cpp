#include "orvo/orvo_logging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "orvo/orvo_exception.h"

namespace {

using orvo::String;
using orvo::logging::Level;
using orvo::logging::Logger;

struct Recorder : orvo::logging::LoggerPolicy
{
    std::vector<std::string>* lines;
    int* flushes;
    Recorder(std::vector<std::string>* l, int* f) : lines(l), flushes(f) {}
    void write(const std::string& line) override
    {
        lines->push_back(line);
    }
    void flush() override
    {
        ++*flushes;
    }
};

class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Logger::install(std::make_unique<Logger>(std::make_unique<Recorder>(&lines, &flushes)));
    }
    void TearDown() override
    {
        Logger::uninstall();
    }
    std::vector<std::string> lines;
    int flushes = 0;
};

TEST_F(LoggingTest, LineFormatAndFlushLevel)
{
    Logger::instance()->log(Level::Info, String(L"hello"));
    ASSERT_EQ(lines.size(), 1u);
    const std::regex shape(R"(^0000000 < \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} - \d{7,} > ~ <Info> :hello$)");
    EXPECT_TRUE(std::regex_match(lines[0], shape)) << lines[0];
    EXPECT_EQ(flushes, 0);

    Logger::instance()->setFlushLevel(3);
    Logger::instance()->log(Level::Info, String(L"x"));
    EXPECT_EQ(flushes, 1);
    Logger::instance()->log(static_cast<Level>(7), String(L"y"));
    EXPECT_NE(lines.back().find("> ~ <> :y"), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, 7), "0000001");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
TEST_F(LoggingTest, ExceptionsLogOnConstructionOnly)
{
    try {
        throw orvo::Exception(String(L"boom"), String(L"details"));
    } catch (orvo::Exception e) { // by value: the copy must not log
        EXPECT_EQ(e.details(), String(L"details"));
        EXPECT_STREQ(e.what(), "boom");
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<Error> :orvo::Exception: boom"), std::string::npos);
    EXPECT_EQ(flushes, 1);

    orvo::InternalException internal(String(L"quiet"));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(orvo::ObjectExpiredException().message(), String(L"Object Expired"));
}
#pragma GCC diagnostic pop

TEST(Logging, NothingHappensWithoutLogger)
{
    Logger::uninstall();
    EXPECT_FALSE(Logger::isEnabled());
    orvo::logging::logInfo(String(L"dropped"));
    EXPECT_NO_THROW(orvo::Exception(String(L"no logger")));
}

TEST(Logging, FilePolicyStopsAfterLimitWithCrossingLineWhole)
{
    const std::string path = ::testing::TempDir() + "orvo_log_limit-" + std::to_string(::getpid()) + ".log";
    {
        orvo::logging::FileLoggerPolicy policy{String(path.c_str())};
        const std::string line(1000, 'x');
        for (int i = 0; i < 2200; ++i)
            policy.write(line);
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Lines of 1002 bytes: 2092 stay below 2097152, the 2093rd crosses it and is written whole.
    EXPECT_EQ(std::size_t(in.tellg()), std::size_t(2093) * 1002);
    in.close();
    std::remove(path.c_str());
    EXPECT_THROW(orvo::logging::FileLoggerPolicy(String("/nonexistent/dir/x.log")), std::runtime_error);
}

TEST(NarrowCast, RangeChecked)
{
    EXPECT_THROW(orvo::narrow_cast<std::uint32_t>(std::int64_t(-1)), orvo::narrow_cast_error);
    EXPECT_THROW(orvo::narrow_cast<std::uint32_t>(std::int64_t(4294967296)), orvo::narrow_cast_error);
    EXPECT_EQ(orvo::narrow_cast<std::uint32_t>(std::int64_t(4294967295)), 4294967295u);
    try {
        orvo::narrow_cast<std::uint32_t>(std::int64_t(-1));
    } catch (const orvo::narrow_cast_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("narrow_cast"), std::string::npos);
        EXPECT_EQ(what.substr(what.size() - 7), " failed");
    }
}

} // namespace
