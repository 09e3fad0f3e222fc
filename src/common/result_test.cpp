/*
 * Values and errors travel through the implicit constructors of Result here: half returns either
 * an int or an Error, and the tests read back whichever side was stored.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessaloom {
namespace {

Result<int> half(int n) {
  if (n % 2 != 0) return error("odd number");
  return n / 2;
}

TEST(Result, CarriesTheValueOrTheErrorText) {
  auto good = half(8);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 4);
  auto bad = half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "odd number");
}

TEST(Result, MovesOutMoveOnlyValues) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  // unique_ptr can't be copied, so this compiles only through the rvalue overload of value().
  auto p = std::move(r).value();
  EXPECT_EQ(*p, 7);
  Status failed = error("nope");
  EXPECT_FALSE(failed);
  EXPECT_TRUE(Status{});
}

}  // namespace
}  // namespace tessaloom
