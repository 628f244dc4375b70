#include "orvo/orvo_gui_wx_app.h"

#include <gtest/gtest.h>

#include <memory>

#include "orvo/orvo_runnablethread.h"

namespace {

using orvo::gui::wx::App;

TEST(App, RunnableThreadIsCreatedOnceStartedAndStoppedWithTheApp)
{
    EXPECT_EQ(nullptr, App::instance());
    {
        auto app = std::make_unique<App>();
        EXPECT_EQ(app.get(), App::instance());
        orvo::RunnableThread* thread = app->runnableThread();
        ASSERT_NE(nullptr, thread);
        EXPECT_TRUE(thread->hasThread());
        EXPECT_EQ(thread, app->runnableThread());
        app->stopRunnableThread();
        EXPECT_EQ(thread, app->runnableThread());
    } // the destructor joins the thread; a hang here is the failure
    EXPECT_EQ(nullptr, App::instance());
}

} // namespace
