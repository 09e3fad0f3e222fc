/*
 * Passes a step to the main thread and blocks the caller on a future until its status comes back.
 */
#include "lib/main_thread_step.h"

#include <exception>
#include <future>
#include <memory>

namespace tessaloom {

Status run_main_thread_step(AppHandle& app, std::function<Status()> step) {
  // A std::promise can't be copied; sharing it keeps the lambda copyable.
  auto promise = std::make_shared<std::promise<Status>>();
  auto answer = promise->get_future();
  app.run_on_main([promise, step = std::move(step)] {
    // Nothing may unwind into the event loop.
    try {
      promise->set_value(step());
    } catch (const std::exception& ex) {
      promise->set_value(error(ex.what()));
    } catch (...) {
      promise->set_value(error("the window step failed"));
    }
  });
  return answer.get();
}

}  // namespace tessaloom
