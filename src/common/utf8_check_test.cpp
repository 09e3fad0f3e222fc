/*
 * A table pairs byte runs with the exact message expected, so the position, the length and the
 * wording are checked together. It covers valid text, each kind of ill-formed sequence and input
 * that ends too early.
 */
#include "common/utf8_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaloom {
namespace {

struct Utf8Case {
  std::vector<std::uint8_t> bytes;
  std::string message;  // empty when valid
};

TEST(Utf8Check, NamesTheFirstFaultAsItsMaximalSubpart) {
  // The same prefix can give either message: E2 82 before 'x' is invalid with length 2, but at the
  // end of the input it is incomplete. Indexes count bytes from the start, so a leading 'z' moves
  // the fault to 1.
  const std::vector<Utf8Case> cases = {
      {{'a', 'b'}, ""},
      {{0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, ""},  // é € 😀
      {{}, ""},
      {{'a', 0x80}, "invalid utf-8 sequence of 1 bytes from index 1"},
      {{0xC0, 0x80}, "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong lead
      {{0xE0, 0x80, 0x80}, "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong second byte
      {{0xED, 0xA0, 0x80}, "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {{0xE2, 0x82, 'x'}, "invalid utf-8 sequence of 2 bytes from index 0"},
      {{'z', 0xF0, 0x9F, 0x98, 'x'}, "invalid utf-8 sequence of 3 bytes from index 1"},
      {{0xF4, 0x90, 0x80, 0x80}, "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {{0xF5}, "invalid utf-8 sequence of 1 bytes from index 0"},
      {{'a', 'b', 0xE2, 0x82}, "incomplete utf-8 byte sequence from index 2"},
      {{0xF0}, "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& c : cases) {
    const auto fault = find_utf8_fault(c.bytes);
    if (c.message.empty()) {
      EXPECT_FALSE(fault) << c.message;
    } else {
      // Stops the test before the dereference below when no fault was found.
      ASSERT_TRUE(fault) << c.message;
      EXPECT_EQ(utf8_fault_message(*fault), c.message);
    }
  }
}

}  // namespace
}  // namespace tessaloom
