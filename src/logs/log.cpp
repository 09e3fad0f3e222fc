/*
 * Keeps the process's single output in a shared pointer guarded by a mutex. write copies the
 * pointer under the lock and calls the output outside it, so a replaced output lives until its
 * running calls end.
 */
#include "logs/log.h"

#include <memory>
#include <mutex>

namespace tessaloom::logs {
namespace {

std::mutex output_mutex;
std::shared_ptr<const Output> current_output;

}  // namespace

void install_output(Output output) {
  // An empty function is stored as no output.
  auto next = output ? std::make_shared<const Output>(std::move(output)) : nullptr;
  std::lock_guard lock(output_mutex);
  current_output = std::move(next);
}

void write(Level level, std::string_view target, std::string_view message) {
  std::shared_ptr<const Output> out;
  {
    std::lock_guard lock(output_mutex);
    out = current_output;
  }
  if (out) (*out)(level, target, message);
}

}  // namespace tessaloom::logs
