// A built-in table parsed at its first use and shared read-only afterwards.
// Concurrent first uses wait for the one parse; later reads take no lock.
// The texts are part of the program, so one that doesn't parse is a broken
// build: the process ends with the reason instead of running on bad data.
#pragma once

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/result.h"

namespace tessaloom {

template <class T>
class LazyTable {
 public:
  using Parse = Result<T> (*)(std::string_view text);

  constexpr LazyTable(std::string_view name, const std::string_view* text, Parse parse)
      : name_(name), text_(text), parse_(parse) {}

  const T& get() {
    std::call_once(once_, [this] {
      parses_.fetch_add(1, std::memory_order_relaxed);
      auto parsed = parse_(*text_);
      if (!parsed) {
        std::fputs(fmt::format("the built-in table {} is broken: {}\n", name_, parsed.error().text).c_str(), stderr);
        std::abort();
      }
      value_.emplace(std::move(*parsed));
    });
    return *value_;
  }

  // How many times the text was parsed: 0 before the first use, then 1.
  int parse_count() const { return parses_.load(std::memory_order_relaxed); }

 private:
  std::string_view name_;
  const std::string_view* text_;  // the embedded constant, read at first use
  Parse parse_;
  std::once_flag once_;
  std::atomic<int> parses_{0};
  std::optional<T> value_;
};

}  // namespace tessaloom
