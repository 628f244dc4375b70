#pragma once
// Moves a file on a worker thread, reporting progress to a receiver that may cancel it. The
// receiver is called on the worker thread; it hands results to other threads itself.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "orvo/orvo_string.h"

namespace orvo {

class Thread;

class IAsyncFileOperation
{
public:
    enum Answer : std::uint32_t
    {
        Continue = 0,
        Cancel = 1,
    };

    virtual ~IAsyncFileOperation();
    /// The handles are not available here and are passed as -1.
    virtual std::uint32_t onChunkFinished(std::uint64_t totalSize, std::uint64_t totalTransferred, std::uint64_t streamSize,
                                          std::uint64_t streamTransferred, std::uint32_t stream, int source,
                                          int destination) = 0;
    virtual std::uint32_t onStreamSwitch(std::uint64_t totalSize, std::uint64_t totalTransferred, std::uint64_t streamSize,
                                         std::uint64_t streamTransferred, std::uint32_t stream, int source,
                                         int destination) = 0;
    virtual void onFinished(bool success);
    /// With the Windows error code (0 on success); calls onFinished(success) by default.
    virtual void onFinished(bool success, std::uint32_t error);
};

class SimpleAsyncFileOperation : public IAsyncFileOperation
{
public:
    /// The move stops at its next progress callback.
    void cancel()
    {
        m_cancelled.store(true);
    }
    bool isCancelled() const
    {
        return m_cancelled.load();
    }

    std::uint32_t onChunkFinished(std::uint64_t totalSize, std::uint64_t totalTransferred, std::uint64_t streamSize,
                                  std::uint64_t streamTransferred, std::uint32_t stream, int source, int destination) override;
    std::uint32_t onStreamSwitch(std::uint64_t totalSize, std::uint64_t totalTransferred, std::uint64_t streamSize,
                                 std::uint64_t streamTransferred, std::uint32_t stream, int source, int destination) override;

protected:
    /// The fraction done, 0 to 1.
    virtual void onProgress(double fraction) = 0;

private:
    std::atomic<bool> m_cancelled{false};
};

class AsyncFileMove
{
public:
    /// Replace an existing destination, allow copying across file systems, write through.
    static constexpr std::uint32_t MoveFlags = 11;

    AsyncFileMove(const String& source, const String& destination, IAsyncFileOperation* receiver);
    AsyncFileMove(const AsyncFileMove&) = delete;
    AsyncFileMove& operator=(const AsyncFileMove&) = delete;
    /// Waits for the worker.
    virtual ~AsyncFileMove();

    /// False when a worker exists already or cannot be started.
    bool start();
    bool finished() const
    {
        return m_finished.load();
    }
    bool succeeded() const
    {
        return m_succeeded.load();
    }

    static void Run(AsyncFileMove* self);

private:
    std::unique_ptr<Thread> m_thread;
    std::wstring m_source;
    std::wstring m_destination;
    std::uint32_t m_flags = MoveFlags;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_succeeded{false};
    IAsyncFileOperation* m_receiver;
};

} // namespace orvo
