/*
 * Draws random names and words errno failures; drawing and checking share one alphabet, so they
 * can't disagree.
 */
#include "update/fresh_name.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace tessaloom::update {
namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

bool is_fresh_letter(char c) { return kLetters.find(c) != std::string_view::npos; }

std::string fresh_name(std::string_view prefix, std::mt19937_64& random) {
  // Both bounds are included: 62 letters give indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name(prefix);
  for (std::size_t i = 0; i < kFreshLetters; ++i) name += kLetters[pick(random)];
  return name;
}

// Call it before anything that may overwrite errno, such as close.
std::string errno_text(std::string_view what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

}  // namespace tessaloom::update
