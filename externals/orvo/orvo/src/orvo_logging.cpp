#include "orvo/orvo_logging.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <stdexcept>

namespace orvo::logging {

namespace {
std::atomic<Logger*> g_logger{nullptr};

const char* levelName(Level level)
{
    switch (level) {
    case Level::Error:
        return "Error";
    case Level::Warning:
        return "Warning";
    case Level::Info:
        return "Info";
    case Level::Debug:
        return "Debug";
    }
    return "";
}
} // namespace

LoggerPolicy::~LoggerPolicy() = default;

FileLoggerPolicy::FileLoggerPolicy(const String& path)
{
    m_file.open(ToUtf8(path), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!m_file)
        throw std::runtime_error("Failed to open log file stream");
}

FileLoggerPolicy::~FileLoggerPolicy()
{
    m_file.close();
}

void FileLoggerPolicy::write(const std::string& line)
{
    if (m_written >= Limit)
        return;
    m_written += std::uint32_t(line.size() + 2);
    m_file << line << "\r\n";
}

void FileLoggerPolicy::flush()
{
    m_file.flush();
}

Logger::Logger(std::unique_ptr<LoggerPolicy> policy) : m_policy(std::move(policy))
{
}

Logger::~Logger() = default;

Logger* Logger::instance()
{
    return g_logger.load(std::memory_order_acquire);
}

void Logger::install(std::unique_ptr<Logger> logger)
{
    delete g_logger.exchange(logger.release(), std::memory_order_acq_rel);
}

void Logger::uninstall()
{
    install(nullptr);
}

bool Logger::isEnabled()
{
    return instance() != nullptr;
}

void Logger::write(Level level, const char* prefix, const std::string& text)
{
    if (!m_policy)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_line << std::setw(7) << std::setfill('0') << m_lineNumber++ << " < ";
    const std::time_t now = std::time(nullptr);
    char buf[64] = {};
    ctime_r(&now, buf);
    m_timeText = buf;
    if (!m_timeText.empty() && m_timeText.back() == '\n')
        m_timeText.pop_back();
    m_line << m_timeText << " - " << std::setw(7) << std::setfill('0') << static_cast<long>(std::clock())
           << " > ~ <" << levelName(level) << "> :";
    if (prefix)
        m_line << prefix;
    m_line << text;
    m_policy->write(m_line.str());
    m_line.str(std::string());
    m_line.clear();
    if (static_cast<std::int32_t>(level) <= m_flushLevel)
        m_policy->flush();
}

void Logger::log(Level level, const String& message)
{
    write(level, nullptr, ToAnsi(message));
}

void Logger::info(const String& message)
{
    write(Level::Info, nullptr, ToAnsi(message));
}

void Logger::info(const char* prefix, const String& value)
{
    write(Level::Info, prefix, ToAnsi(value));
}

void Logger::exception(const String& message)
{
    write(Level::Error, "orvo::Exception: ", ToAnsi(message));
}

void Logger::threadException(const char* what)
{
    write(Level::Error, "Unhandled thread exception:", what ? what : "");
}

void Logger::flush()
{
    if (!m_policy)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_policy->flush();
}

void log(Level level, const String& message)
{
    if (auto* l = Logger::instance())
        l->log(level, message);
}
void logError(const String& message)
{
    log(Level::Error, message);
}
void logWarning(const String& message)
{
    log(Level::Warning, message);
}
void logInfo(const String& message)
{
    log(Level::Info, message);
}
void logDebug(const String& message)
{
    log(Level::Debug, message);
}

} // namespace orvo::logging
