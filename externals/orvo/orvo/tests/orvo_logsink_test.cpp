#include "orvo/orvo_logsink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvo::logging::Level;

struct Captured : orvo::logging::LogSink
{
    std::vector<orvo::logging::SinkRecordHeader> headers;
    std::vector<std::string> texts;
    void write(const orvo::logging::SinkRecordHeader& header, const char* bytes, std::size_t count) override
    {
        headers.push_back(header);
        texts.emplace_back(bytes, count);
    }
};

struct Lines : orvo::logging::LoggerPolicy
{
    std::vector<std::string>* lines;
    explicit Lines(std::vector<std::string>* l) : lines(l) {}
    void write(const std::string& line) override
    {
        lines->push_back(line);
    }
    void flush() override {}
};

TEST(LogSink, OneEntryWithTheFixedHeader)
{
    Captured sink;
    orvo::logging::writeToSink(sink, Level::Warning, std::string("a\0b", 3));
    ASSERT_EQ(sink.headers.size(), 1u);
    EXPECT_EQ(sink.headers[0].first, 0u);
    EXPECT_EQ(sink.headers[0].second, 0u);
    EXPECT_EQ(sink.headers[0].level, 2u);
    EXPECT_EQ(sink.headers[0].kind, 3u);
    EXPECT_EQ(sink.texts[0], std::string("a\0b", 3)) << "every byte, by count";

    std::vector<std::string> lines;
    orvo::logging::Logger::install(std::make_unique<orvo::logging::Logger>(std::make_unique<Lines>(&lines)));
    orvo::logging::ApplicationLogSink app;
    orvo::logging::writeToSink(app, Level::Info, "caf\xC3\xA9 value read");
    orvo::logging::Logger::uninstall();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("<Info> :caf\xE9 value read"), std::string::npos) << "the log writes ANSI";
}

} // namespace
