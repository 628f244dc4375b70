#include "orvo/orvo_asyncfilemove.h"

#include "orvo/orvo_thread.h"
#include "orvo/platform/files.h"
#include "orvo/platform/winerror.h"

#include <exception>

namespace orvo {

namespace {

class MoveWorker : public Thread
{
public:
    explicit MoveWorker(AsyncFileMove* move) : m_move(move) {}
    ~MoveWorker() override
    {
        join();
    }

protected:
    void run() override
    {
        setThreadName(L"AsyncFileMove");
        AsyncFileMove::Run(m_move);
    }

private:
    AsyncFileMove* m_move;
};

} // namespace

IAsyncFileOperation::~IAsyncFileOperation() = default;

void IAsyncFileOperation::onFinished(bool)
{
}

void IAsyncFileOperation::onFinished(bool success, std::uint32_t)
{
    onFinished(success);
}

std::uint32_t SimpleAsyncFileOperation::onChunkFinished(std::uint64_t totalSize, std::uint64_t totalTransferred,
                                                        std::uint64_t, std::uint64_t, std::uint32_t, int, int)
{
    onProgress(totalSize == 0 ? 0.0 : static_cast<double>(totalTransferred) / static_cast<double>(totalSize));
    return isCancelled() ? Cancel : Continue;
}

std::uint32_t SimpleAsyncFileOperation::onStreamSwitch(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                                                       std::uint32_t, int, int)
{
    return isCancelled() ? Cancel : Continue;
}

AsyncFileMove::AsyncFileMove(const String& source, const String& destination, IAsyncFileOperation* receiver)
    : m_source(source.ToStdWstring()), m_destination(destination.ToStdWstring()), m_receiver(receiver)
{
}

AsyncFileMove::~AsyncFileMove()
{
    if (m_thread)
        m_thread->join();
}

bool AsyncFileMove::start()
{
    if (m_thread)
        return false;
    m_finished = false;
    m_succeeded = false;
    try {
        auto worker = std::make_unique<MoveWorker>(this);
        worker->start();
        m_thread = std::move(worker);
    } catch (const std::exception&) {
        m_thread.reset();
        return false;
    }
    return true;
}

void AsyncFileMove::Run(AsyncFileMove* self)
{
    IAsyncFileOperation* receiver = self->m_receiver;
    auto progress = [receiver](const platform::MoveProgress& p) {
        if (!receiver)
            return platform::PROGRESS_CONTINUE;
        std::uint32_t answer = platform::PROGRESS_CONTINUE;
        // An exception cannot cross the move; a receiver that throws cancels it.
        try {
            if (p.reason == platform::CALLBACK_CHUNK_FINISHED)
                answer = receiver->onChunkFinished(p.totalSize, p.totalTransferred, p.streamSize, p.streamTransferred, p.stream, -1, -1);
            else if (p.reason == platform::CALLBACK_STREAM_SWITCH)
                answer = receiver->onStreamSwitch(p.totalSize, p.totalTransferred, p.streamSize, p.streamTransferred, p.stream, -1, -1);
        } catch (...) {
            return platform::PROGRESS_CANCEL;
        }
        return answer <= platform::PROGRESS_QUIET ? static_cast<platform::ProgressAnswer>(answer) : platform::PROGRESS_CONTINUE;
    };
    const std::uint32_t error =
        platform::moveFileWithProgress(ToUtf8(String(self->m_source)), ToUtf8(String(self->m_destination)), progress, self->m_flags);
    self->m_succeeded = error == 0;
    self->m_finished = true;
    if (receiver)
        receiver->onFinished(error == 0, error);
}

} // namespace orvo
