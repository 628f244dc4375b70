#pragma once
// The process-wide application log. Every entry is one line:
//   0000000 < Wed Dec 16 20:28:23 2026 - 0000123 > ~ <Error> :message\r\n
// The logger's mutex is not recursive: nothing may log while it is held.

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "orvo/orvo_string.h"

namespace orvo::logging {

enum class Level : std::int32_t {
    Error = 1,
    Warning = 2,
    Info = 3,
    Debug = 4,
};

/// Receives finished lines (without line end).
class LoggerPolicy
{
public:
    virtual ~LoggerPolicy();
    virtual void write(const std::string& line) = 0;
    virtual void flush() = 0;
};

class FileLoggerPolicy : public LoggerPolicy
{
public:
    /// Opens (truncates) the file; throws std::runtime_error "Failed to open log file stream".
    explicit FileLoggerPolicy(const String& path);
    ~FileLoggerPolicy() override;

    void write(const std::string& line) override;
    void flush() override;

    static constexpr std::uint32_t Limit = 0x200000;

private:
    std::ofstream m_file;
    std::uint32_t m_written = 0;
};

class Logger
{
public:
    explicit Logger(std::unique_ptr<LoggerPolicy> policy);
    ~Logger();

    /// The process-wide logger, or null when logging is off.
    static Logger* instance();
    /// Installs the process-wide logger (replacing and destroying any earlier one).
    static void install(std::unique_ptr<Logger> logger);
    static void uninstall();
    static bool isEnabled();

    void log(Level level, const String& message);
    void info(const String& message);
    void info(const char* prefix, const String& value);
    void exception(const String& message);
    void threadException(const char* what);
    void flush();

    void setFlushLevel(std::int32_t level)
    {
        m_flushLevel = level;
    }
    std::int32_t flushLevel() const
    {
        return m_flushLevel;
    }

private:
    void write(Level level, const char* prefix, const std::string& text);

    std::ostringstream m_line;
    std::mutex m_mutex;
    std::string m_timeText;
    std::unique_ptr<LoggerPolicy> m_policy;
    std::uint32_t m_lineNumber = 0;
    std::int32_t m_flushLevel = 1;
};

// Shorthands that write through the installed logger and do nothing without one.
void log(Level level, const String& message);
void logError(const String& message);
void logWarning(const String& message);
void logInfo(const String& message);
void logDebug(const String& message);

} // namespace orvo::logging
