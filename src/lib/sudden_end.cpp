#include "lib/sudden_end.h"

#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace tessaloom {

bool end_within(std::function<void()> end, std::chrono::milliseconds patience) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  try {
    std::thread([end = std::move(end), done] {
      try {
        end();
      } catch (...) {
        // Ended as far as it got: the process goes either way.
      }
      done->set_value();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to run it on: run here, it could hold the process for ever,
    // so it doesn't run at all.
    return false;
  }
  return finished.wait_for(patience) == std::future_status::ready;
}

}  // namespace tessaloom
