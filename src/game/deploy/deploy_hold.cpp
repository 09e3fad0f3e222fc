/*
 * Looks for the named file every 50 ms and returns once it is gone or the time is up; without
 * TESSALOOM_TEST_SEAMS the function is empty.
 */
#include "game/deploy/deploy_hold.h"

#ifdef TESSALOOM_TEST_SEAMS
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>
#endif

namespace tessaloom::game::deploy {

void wait_while_test_holds_deployment() {
#ifdef TESSALOOM_TEST_SEAMS
  using namespace std::chrono_literals;
  const char* hold = std::getenv("TESSALOOM_TEST_DEPLOY_HOLD");
  if (!hold || !*hold) return;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  std::error_code ec;
  // A failed check is reported through ec and doesn't throw.
  while (std::filesystem::exists(hold, ec) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
#endif
}

}  // namespace tessaloom::game::deploy
