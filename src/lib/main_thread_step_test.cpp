/*
 * Sends three steps through a fake app: one succeeds, one answers an error and one throws.
 */
#include "lib/main_thread_step.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "testing/fake_app.h"

namespace tessaloom {
namespace {

TEST(MainThreadStep, RunsOnTheMainThreadAndAnswersWhatTheStepAnswersOrThrows) {
  testing::FakeApp app;
  std::thread::id ran_on;
  EXPECT_TRUE(run_main_thread_step(app, [&]() -> Status {
    // Written on another thread, but the call returns only after the step's answer, so the read
    // below comes later.
    ran_on = std::this_thread::get_id();
    return {};
  }));
  EXPECT_NE(ran_on, std::this_thread::get_id());

  auto refused = run_main_thread_step(app, []() -> Status { return error("no"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "no");

  auto thrown = run_main_thread_step(app, []() -> Status { throw std::runtime_error("broke"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().text, "broke");
}

}  // namespace
}  // namespace tessaloom
