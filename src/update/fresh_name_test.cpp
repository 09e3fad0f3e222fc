/*
 * Checks the shape of fresh names, that the whole alphabet is in use, and that is_fresh_letter
 * accepts exactly the expected characters among those tried.
 */
#include "update/fresh_name.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaloom::update {
namespace {

TEST(FreshName, IsThePrefixAndLettersOrDigitsDrawnFromAllOfThem) {
  const std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // A fixed seed: the same names at every run, thousands of draws among 62.
  std::mt19937_64 random{20260501};
  std::set<char> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = fresh_name(".x.", random);
    ASSERT_EQ(name.size(), 3 + kFreshLetters) << name;
    ASSERT_TRUE(name.starts_with(".x.")) << name;
    for (const char c : name.substr(3)) {
      ASSERT_NE(alphabet.find(c), std::string_view::npos) << ::testing::PrintToString(name);
      seen.insert(c);
    }
  }
  // 2000 names of 6 letters are 12000 draws, about 190 for each letter, so a missing one means it
  // can't be drawn.
  EXPECT_EQ(seen, std::set<char>(alphabet.begin(), alphabet.end()));
  for (const char c : alphabet) EXPECT_TRUE(is_fresh_letter(c)) << c;
  // The explicit length of 6 keeps the final NUL in the view.
  for (const char c : std::string_view(".-_ /\0", 6)) EXPECT_FALSE(is_fresh_letter(c)) << int(c);
}

}  // namespace
}  // namespace tessaloom::update
