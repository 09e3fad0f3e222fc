// What the updater's files beside the program are named by, and how their
// failures read.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace tessaloom::update {

// Letters and digits that follow a fresh name's prefix; 62^6 names make a
// clash rare.
inline constexpr std::size_t kFreshLetters = 6;
// Names taken by other files before a free one is found.
inline constexpr int kFreshNameTries = 100;

// Whether `c` may stand among a fresh name's letters.
bool is_fresh_letter(char c);

// `prefix` and kFreshLetters letters or digits picked by `random`.
std::string fresh_name(std::string_view prefix, std::mt19937_64& random);

// "what: " and the text of the current errno.
std::string errno_text(std::string_view what);

}  // namespace tessaloom::update
