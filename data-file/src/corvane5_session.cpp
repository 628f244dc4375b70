#include "corvane5/corvane5_session.h"

namespace Corvane5 {

Exception::Exception(const std::string& message) : std::runtime_error(message) {}

Exception::Exception(const std::wstring& message) : std::runtime_error(orvo::ToUtf8(orvo::String(message))) {}

FileOptions::FileOptions(const orvo::String& path, std::uint32_t flags) : path_(orvo::ToUtf16(path))
{
    options_.flags = flags;
    options_.source = path_.c_str();
}

Session::Session()
{
    create();
}

Session::~Session()
{
    Session::close();
}

void Session::create()
{
    handle_ = CV5_newSession();
    if (!handle_)
        throw Exception(std::string("Failed to create session"));
    CV5_addRefCount(handle_);
}

std::int32_t Session::close()
{
    if (!handle_)
        return 0;
    std::int32_t left = CV5_remRefCount(handle_);
    handle_ = nullptr;
    return left;
}

void Session::reset()
{
    close();
    create();
}

std::int32_t Session::open(const CV5_Options& options)
{
    reset();
    return CV5_open(handle_, &options);
}

std::int32_t Session::save(const CV5_Options& options)
{
    return CV5_save(handle_, &options);
}

std::int32_t Session::saveToFile(const orvo::String& path)
{
    FileOptions options(path, CV5_FLAG_FILE);
    return save(options);
}

} // namespace Corvane5
