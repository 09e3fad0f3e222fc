#include "lib/sudden_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace tessaloom {
namespace {

using namespace std::chrono_literals;

TEST(EndWithin, AnswersWhetherTheEndFinished) {
  std::atomic<bool> ran = false;
  EXPECT_TRUE(end_within([&] { ran = true; }, 10s));
  EXPECT_TRUE(ran);
  // An end that fails half-way has still done what it could.
  EXPECT_TRUE(end_within([] { throw std::runtime_error("the levels couldn't be closed"); }, 10s));
}

// As a save under way that holds the levels' lock and waits for something
// that doesn't come (the main thread, which is the one waiting here).
TEST(EndWithin, GoesOnWithoutAnEndThatIsHeldUp) {
  struct Held {
    std::atomic<bool> let_go = false;
    std::atomic<bool> finished = false;
  };
  auto held = std::make_shared<Held>();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(end_within(
      [held] {
        // Held until let go; a wait for it all shows as one of ten seconds.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!held->let_go && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        held->finished = true;
      },
      200ms));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  EXPECT_FALSE(held->finished);
  // Once let go, the end still runs to its close.
  held->let_go = true;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!held->finished && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(held->finished);
}

}  // namespace
}  // namespace tessaloom
