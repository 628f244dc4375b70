#include "orvo/orvo_runnablethread.h"

#include "orvo_testevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using orvo::test::Event;

struct Record
{
    std::vector<int> ran;
    std::vector<int> deleted;
    std::vector<int> skipped;
    std::atomic<int> concurrent{0};
    std::atomic<int> maxConcurrent{0};
};

class Job : public orvo::Runnable
{
public:
    Job(Record& record, int id, bool deleteAfterRun = false, std::function<void()> body = {})
        : Runnable(deleteAfterRun), m_record(record), m_id(id), m_body(std::move(body))
    {
    }
    ~Job() override
    {
        m_record.deleted.push_back(m_id);
        if (m_onDelete)
            m_onDelete();
    }
    void run() override
    {
        const int now = ++m_record.concurrent;
        if (now > m_record.maxConcurrent)
            m_record.maxConcurrent = now;
        m_record.ran.push_back(m_id);
        if (m_body)
            m_body();
        --m_record.concurrent;
    }
    int id() const
    {
        return m_id;
    }
    std::function<void()> m_onDelete;

private:
    Record& m_record;
    int m_id;
    std::function<void()> m_body;
};

class RecordingCancellation : public orvo::Cancellation
{
public:
    explicit RecordingCancellation(Record& record) : m_record(record) {}
    void notifySkipped(orvo::Runnable* job) override
    {
        m_record.skipped.push_back(static_cast<Job*>(job)->id());
    }

private:
    Record& m_record;
};

TEST(RunnableThread, RunsJobsOneAtATimeInArrivalOrder)
{
    Record record;
    Event done;
    {
        orvo::RunnableThread worker;
        worker.start();
        for (int i = 0; i < 50; ++i)
            worker.enqueue(new Job(record, i, true));
        worker.enqueue(new Job(record, 50, true, [&] { done.set(); }));
        ASSERT_TRUE(done.wait());
    }
    ASSERT_EQ(record.ran.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(record.ran[i], i);
    EXPECT_EQ(record.deleted, record.ran);
    EXPECT_EQ(record.maxConcurrent, 1);
}

TEST(RunnableThread, CancelledJobIsSkippedAndNotifiedAndDeletedWhenMarked)
{
    Record record;
    Event gate, entered, done;
    orvo::RCPtr<orvo::Cancellation> cancelled(new RecordingCancellation(record));
    orvo::RCPtr<orvo::Cancellation> live(new RecordingCancellation(record));
    Job kept(record, 3, false);
    kept.setCancellation(cancelled);
    {
        orvo::RunnableThread worker;
        worker.start();
        worker.enqueue(new Job(record, 1, true, [&] {
            entered.set();
            gate.wait();
        }));
        ASSERT_TRUE(entered.wait());
        auto* marked = new Job(record, 2, true);
        marked->setCancellation(cancelled);
        worker.enqueue(marked);
        worker.post(&kept);
        auto* runs = new Job(record, 4, true, [&] { done.set(); });
        runs->setCancellation(live);
        worker.enqueue(runs);
        EXPECT_FALSE(kept.isCancelled());
        cancelled->cancel(); // before the worker takes 2 and 3
        EXPECT_TRUE(kept.isCancelled());
        gate.set();
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(record.ran, (std::vector<int>{1, 4}));
    EXPECT_EQ(record.skipped, (std::vector<int>{2, 3}));
    EXPECT_EQ(record.deleted, (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(live->isCancelled());
}

TEST(RunnableThread, DestructionDiscardsPendingJobsAndLetsTheRunningOneFinish)
{
    Record record;
    Event gate, entered, discarded;
    Job notOwned(record, 3, false);
    {
        auto worker = std::make_unique<orvo::RunnableThread>();
        worker->start();
        worker->enqueue(new Job(record, 1, true, [&] {
            entered.set();
            gate.wait();
        }));
        ASSERT_TRUE(entered.wait());
        auto* owned = new Job(record, 2, true);
        owned->m_onDelete = [&] { discarded.set(); };
        worker->enqueue(owned);
        worker->enqueue(&notOwned);

        std::thread destroyer([&] { worker.reset(); });
        EXPECT_TRUE(discarded.wait()); // the destructor dropped the queue while job 1 still runs
        gate.set();
        destroyer.join();
    }
    EXPECT_EQ(record.ran, (std::vector<int>{1}));
    EXPECT_EQ(record.deleted, (std::vector<int>{2, 1}));
}

TEST(RunnableThread, DestroyingAThreadThatNeverStartedDeletesItsMarkedJobs)
{
    Record record;
    Job notOwned(record, 2, false);
    {
        orvo::RunnableThread worker;
        worker.enqueue(new Job(record, 1, true));
        worker.enqueue(&notOwned);
    }
    EXPECT_TRUE(record.ran.empty());
    EXPECT_EQ(record.deleted, (std::vector<int>{1}));
}

} // namespace
