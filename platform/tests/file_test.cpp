#include "orvo/platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace p = orvo::platform;

TEST(PlatformFile, BusErrorInAGuardedViewIsReportedNotFatal)
{
    const fs::path path = fs::temp_directory_path() / ("orvo-bus-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << std::string(65536, 'x');
    p::FileOpenRequest r;
    r.readAccess = true;
    r.writeAccess = true;
    r.share = p::kShareRead | p::kShareWrite;
    const int fd = p::openFile(path.string(), r);
    ASSERT_GE(fd, 0);
    const void* view = p::mapView(fd, 0, 65536);
    ASSERT_NE(view, nullptr);

    struct Read
    {
        const volatile char* at;
        long sum = 0;
    } ok{static_cast<const char*>(view)};
    auto touch = [](void* c) {
        auto* r = static_cast<Read*>(c);
        for (int i = 0; i < 65536; i += 4096)
            r->sum += r->at[i];
    };
    EXPECT_TRUE(p::runGuardedAgainstBusError(view, 65536, touch, &ok));
    EXPECT_EQ(ok.sum, 16 * 'x');

    // The storage behind the view goes away: the access faults inside the guarded range.
    ASSERT_TRUE(p::truncateFile(fd, 0));
    Read gone{static_cast<const char*>(view)};
    EXPECT_FALSE(p::runGuardedAgainstBusError(view, 65536, touch, &gone));

    p::unmapView(view, 65536);
    p::closeFile(fd);
    fs::remove(path);
}

TEST(PlatformFile, ErrorsAreWindowsCodes)
{
    p::FileOpenRequest r;
    r.readAccess = true;
    EXPECT_EQ(p::openFile("/nonexistent-dir-orvo/x", r), -1);
    EXPECT_EQ(p::lastError(), p::kErrorFileNotFound);
    EXPECT_EQ(p::errorFromErrno(EACCES), p::kErrorAccessDenied);
}

} // namespace
