// Where the logger reads the time: the system clock in the program, a fixed
// or stepping clock in tests.
#pragma once

#include <chrono>
#include <functional>

namespace tessaloom::logs {

using Clock = std::function<std::chrono::system_clock::time_point()>;

inline Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace tessaloom::logs
