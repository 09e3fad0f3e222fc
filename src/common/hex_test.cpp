/*
 * Both tests start with text already in the output, so they fail if hex_lower overwrites it
 * instead of appending.
 */
#include "common/hex.h"

#include <gtest/gtest.h>

#include <array>

namespace tessaloom {
namespace {

TEST(HexLower, AppendsTwoZeroPaddedLowerCaseDigitsPerByte) {
  const std::array<std::uint8_t, 5> bytes = {0x00, 0x0f, 0xa0, 0xff, 0x7b};
  std::string out = "key:";
  hex_lower(bytes, out);
  EXPECT_EQ(out, "key:000fa0ff7b");
}

TEST(HexLower, AppendsNothingForAnEmptyRun) {
  std::string out = "same";
  hex_lower({}, out);
  EXPECT_EQ(out, "same");
}

}  // namespace
}  // namespace tessaloom
