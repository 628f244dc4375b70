#pragma once
// Test fixture: wxBase initialised once, with a console event loop that the test thread runs
// (it is the toolkit's main thread, so it plays the GUI thread) while workers post to it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <chrono>
#include <functional>

namespace orvo::test {

class EventLoopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Kept for the whole run: workers may wake the active loop at any time.
        static wxInitializer* init = new wxInitializer;
        static wxEventLoop* loop = [] {
            auto* l = new wxEventLoop;
            wxEventLoopBase::SetActive(l);
            return l;
        }();
        ASSERT_TRUE(init->IsOk());
        ASSERT_NE(nullptr, loop);
    }

    /// Runs the event loop until done() holds or the bound passes; returns done().
    static bool runLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        auto* loop = wxEventLoopBase::GetActive();
        for (;;)
        {
            if (wxTheApp)
                wxTheApp->ProcessPendingEvents();
            if (done())
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            // Short slices: a wake-up that races with the wait costs one slice, not the bound.
            loop->DispatchTimeout(static_cast<unsigned long>(std::min<long long>(left.count(), 20)) + 1);
        }
    }

    /// Processes what is queued now, without waiting for more.
    static void drainEvents()
    {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
    }
};

} // namespace orvo::test
