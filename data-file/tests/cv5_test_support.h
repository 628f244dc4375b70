#pragma once

// Shared helpers of the data-file tests: a scratch folder and saving/reopening through files and
// buffers.

#include "corvane5/cv5.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cv5test {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("cv5-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    std::size_t entryCount() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
    }

private:
    std::filesystem::path path_;
};

inline std::u16string utf16(const std::filesystem::path& path)
{
    return path.u16string();
}

struct FileOptions
{
    explicit FileOptions(const std::filesystem::path& path) : text(path.u16string())
    {
        options.flags = CV5_FLAG_FILE;
        options.source = text.c_str();
    }
    std::u16string text;
    CV5_Options options;
};

inline std::int32_t saveFile(CV5_Session* session, const std::filesystem::path& path)
{
    FileOptions options(path);
    return CV5_save(session, &options.options);
}

inline std::int32_t openFile(CV5_Session* session, const std::filesystem::path& path)
{
    FileOptions options(path);
    return CV5_open(session, &options.options);
}

inline std::vector<std::uint8_t> saveBuffer(CV5_Session* session)
{
    std::vector<std::uint8_t> image(CV5_saveSize(session, nullptr));
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    EXPECT_EQ(CV5_save(session, &options), CV5_OK) << CV5_lastErrorString(session);
    return image;
}

inline std::int32_t openBuffer(CV5_Session* session, const std::vector<std::uint8_t>& image)
{
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    return CV5_open(session, &options);
}

/// A session released when the test ends.
struct OwnedSession
{
    OwnedSession() : session(CV5_newSession()) { CV5_addRefCount(session); }
    ~OwnedSession() { CV5_remRefCount(session); }
    OwnedSession(const OwnedSession&) = delete;
    OwnedSession& operator=(const OwnedSession&) = delete;
    CV5_Item* root() const { return CV5_getRoot(session); }
    operator CV5_Session*() const { return session; }
    CV5_Session* session;
};

} // namespace cv5test
