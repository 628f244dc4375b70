#include "orvo/orvo_asyncfilemove.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Receiver : public orvo::SimpleAsyncFileOperation
{
public:
    bool waitResult()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return m_hasResult; });
    }

    using SimpleAsyncFileOperation::onFinished;
    void onFinished(bool success, std::uint32_t error) override
    {
        std::lock_guard lock(m_mutex);
        this->success = success;
        this->error = error;
        m_hasResult = true;
        m_cv.notify_all();
    }

    std::vector<double> fractions;
    int cancelAt = -1; // cancel from the receiver after this many progress reports
    bool success = false;
    std::uint32_t error = 0;

protected:
    void onProgress(double fraction) override
    {
        fractions.push_back(fraction);
        if (static_cast<int>(fractions.size()) == cancelAt)
            cancel();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_hasResult = false;
};

class AsyncFileMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_move_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::ofstream(m_dir / "src.bin", std::ios::binary) << std::string(3 << 20, 'z');
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        if (!m_other.empty())
            fs::remove_all(m_other);
    }
    orvo::String at(const fs::path& p) const
    {
        return orvo::FromUtf8(p.string());
    }
    // A folder on another file system, so that the move copies in chunks; empty when none.
    fs::path otherFileSystem()
    {
        struct stat a {}, b {};
        if (::stat("/dev/shm", &b) != 0 || ::stat(m_dir.c_str(), &a) != 0 || a.st_dev == b.st_dev)
            return {};
        char tmpl[] = "/dev/shm/orvo_move_XXXXXX";
        if (!::mkdtemp(tmpl))
            return {};
        m_other = tmpl;
        return m_other;
    }

    fs::path m_dir;
    fs::path m_other;
};

TEST_F(AsyncFileMoveTest, MovesAndReportsProgressOnce)
{
    Receiver receiver;
    orvo::AsyncFileMove move(at(m_dir / "src.bin"), at(m_dir / "dst.bin"), &receiver);
    ASSERT_TRUE(move.start());
    EXPECT_FALSE(move.start()) << "a second start while the worker object exists";
    ASSERT_TRUE(receiver.waitResult());
    EXPECT_TRUE(receiver.success);
    EXPECT_EQ(receiver.error, 0u);
    EXPECT_TRUE(move.finished());
    EXPECT_TRUE(move.succeeded());
    ASSERT_FALSE(receiver.fractions.empty());
    EXPECT_DOUBLE_EQ(receiver.fractions.back(), 1.0);
    EXPECT_FALSE(fs::exists(m_dir / "src.bin"));
    EXPECT_EQ(fs::file_size(m_dir / "dst.bin"), 3u << 20);
    EXPECT_FALSE(move.start()) << "a mover runs once";
}

TEST(SimpleAsyncFileOperation, FractionOfAnEmptyFileIsZero)
{
    struct Fractions : orvo::SimpleAsyncFileOperation
    {
        std::vector<double> seen;
        void onProgress(double fraction) override
        {
            seen.push_back(fraction);
        }
    } r;
    EXPECT_EQ(r.onChunkFinished(0, 0, 0, 0, 1, -1, -1), 0u);
    EXPECT_EQ(r.onChunkFinished(400, 100, 400, 100, 1, -1, -1), 0u);
    r.cancel();
    EXPECT_EQ(r.onStreamSwitch(400, 100, 400, 100, 1, -1, -1), 1u);
    EXPECT_EQ(r.onChunkFinished(400, 400, 400, 400, 1, -1, -1), 1u);
    EXPECT_EQ(r.seen, (std::vector<double>{0.0, 0.25, 1.0}));
}

TEST_F(AsyncFileMoveTest, FailureAndCancelBeforeStartReportTheCode)
{
    Receiver missing;
    {
        orvo::AsyncFileMove move(at(m_dir / "nothing"), at(m_dir / "dst.bin"), &missing);
        ASSERT_TRUE(move.start());
        ASSERT_TRUE(missing.waitResult());
    }
    EXPECT_FALSE(missing.success);
    EXPECT_EQ(missing.error, 2u);

    Receiver cancelled;
    cancelled.cancel();
    orvo::AsyncFileMove move(at(m_dir / "src.bin"), at(m_dir / "dst.bin"), &cancelled);
    ASSERT_TRUE(move.start());
    ASSERT_TRUE(cancelled.waitResult());
    EXPECT_FALSE(cancelled.success);
    EXPECT_EQ(cancelled.error, 1235u);
    EXPECT_FALSE(move.succeeded());
    EXPECT_EQ(fs::file_size(m_dir / "src.bin"), 3u << 20);
    EXPECT_FALSE(fs::exists(m_dir / "dst.bin"));
}

TEST_F(AsyncFileMoveTest, CopyAcrossFileSystemsReportsChunksAndCancels)
{
    const fs::path other = otherFileSystem();
    if (other.empty())
        GTEST_SKIP() << "no second file system at /dev/shm";
    Receiver receiver;
    receiver.cancelAt = 2;
    {
        orvo::AsyncFileMove move(at(m_dir / "src.bin"), at(other / "dst.bin"), &receiver);
        ASSERT_TRUE(move.start());
        ASSERT_TRUE(receiver.waitResult());
    }
    EXPECT_FALSE(receiver.success);
    EXPECT_EQ(receiver.error, 1235u);
    ASSERT_EQ(receiver.fractions.size(), 2u);
    EXPECT_DOUBLE_EQ(receiver.fractions[0], 1.0 / 3);
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_EQ(fs::file_size(m_dir / "src.bin"), 3u << 20);

    Receiver full;
    {
        orvo::AsyncFileMove move(at(m_dir / "src.bin"), at(other / "dst.bin"), &full);
        ASSERT_TRUE(move.start());
        ASSERT_TRUE(full.waitResult());
    }
    EXPECT_TRUE(full.success);
    EXPECT_EQ(full.fractions, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(fs::file_size(other / "dst.bin"), 3u << 20);
}

} // namespace
