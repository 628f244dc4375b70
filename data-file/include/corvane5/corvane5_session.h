#pragma once

// Ownership of one data-file session: the object holds one library reference to its handle.

#include "corvane5/cv5.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "orvo/orvo_string.h"

namespace Corvane5 {

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message);
    explicit Exception(const std::wstring& message);
};

/// The 32-byte open and save options for a file, with the UTF-16 path they point at.
class FileOptions
{
public:
    explicit FileOptions(const orvo::String& path, std::uint32_t flags = CV5_FLAG_FILE);
    FileOptions(const FileOptions&) = delete;
    FileOptions& operator=(const FileOptions&) = delete;

    const CV5_Options& options() const { return options_; }
    operator const CV5_Options&() const { return options_; }

private:
    std::u16string path_;
    CV5_Options options_;
};

class Session
{
public:
    /// Throws Exception "Failed to create session" when the library gives no session.
    Session();
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Releases the reference; answers the references left (0 when already closed).
    virtual std::int32_t close();
    virtual void reset();
    /// Reads a file or buffer into a fresh session; 0 on success.
    virtual std::int32_t open(const CV5_Options& options);
    virtual std::int32_t save(const CV5_Options& options);
    std::int32_t saveToFile(const orvo::String& path);

    CV5_Session* handle() const { return handle_; }

protected:
    void create();

    CV5_Session* handle_ = nullptr;
};

} // namespace Corvane5
