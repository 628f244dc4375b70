#include "teskv4/ecusimrawlog.h"

#include <gtest/gtest.h>

#include <thread>

#include "orvo/orvo_runnablethread.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_wxenvironment.h"

namespace {

TEST(SimulatedRawLogTask, TheResultReachesTheCallbackOnTheGuiThread)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    orvo::RefCountedGuardedPtr<orvocom::Calibration> copy = orvocom::Calibration::create(kiv.get());
    orvo::RunnableThread worker;
    worker.start();
    bool called = false;
    CreateRawLogResult got = CreateRawLogResult::written(orvo::String("not called"));
    std::thread::id ranOn;
    CreateRawLogRequest request;
    request.duration = 3;
    request.completion = [&](const CreateRawLogResult& r) {
        got = r;
        ranOn = std::this_thread::get_id();
        called = true;
    };
    postSimulatedRawLogTask(worker, request, copy.get());
    copy.reset();
    ASSERT_TRUE(orvo::test::pumpUntil([&] { return called; }));
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ("ECU does not support internal logging", orvo::ToUtf8(got.error));
    worker.stop();
}

} // namespace
