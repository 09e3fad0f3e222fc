/*
 * These tests pin down what read_at_most returns: at most the given number of bytes from a regular
 * file, and an error with an exact text otherwise. The inputs are small files in a scratch folder,
 * a device, a missing path and a folder.
 */
#include "common/read_at_most.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scratch_folder.h"

namespace tessaloom {
namespace {

TEST(ReadAtMost, StopsAtTheLimitWhateverTheFileHolds) {
  testing::ScratchFolder folder;
  {
    // Both streams close at the end of this block, so the ten digits are flushed to disk before
    // anything reads them.
    std::ofstream out(folder / "ten", std::ios::binary);
    out << "0123456789";
    std::ofstream empty(folder / "empty", std::ios::binary);
  }
  const struct {
    const char* file;
    // Limits of 4, 10 and 11 fall below, on and just past the ten-byte length.
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"ten", 4, "0123"},
      {"ten", 10, "0123456789"},
      {"ten", 11, "0123456789"},
      {"empty", 4, ""},
  };
  for (const auto& c : cases) {
    auto bytes = read_at_most(folder / c.file, c.limit);
    ASSERT_TRUE(bytes) << c.file << ": " << bytes.error().text;
    EXPECT_EQ(*bytes, c.expected) << c.file << " limit " << c.limit;
  }
}

TEST(ReadAtMost, RefusesDevicesAndKeepsTheSystemsTextOtherwise) {
  testing::ScratchFolder folder;
  // /dev/zero reports size 0 and never ends: it must be refused, not read.
  auto zero = read_at_most("/dev/zero", 1u << 20);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().text, kNotARegularFile);
  auto missing = read_at_most(folder / "missing", 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "No such file or directory");
  auto directory = read_at_most(folder.path(), 10);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().text, "Is a directory");
}

}  // namespace
}  // namespace tessaloom
