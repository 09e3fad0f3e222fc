/*
 * Checks the value codec from both sides: stored bytes must decode to the expected value and
 * encode back to the same bytes, and input that breaks a kind's rules must be refused. The tests
 * are tables of cases run through one loop each, with the case's kind steering both directions.
 * Decoding is also run against hand-made budgets, whose counters are read afterwards to see what
 * was charged and what came back after a failure. The last test takes the float conversions alone
 * and compares bit patterns, since NaNs never compare equal.
 */
#include "game/entities/value_codec.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/game_files.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::BodyWriter;
using tessaloom::testing::ByteVector;

// The complement is taken first, giving 128 one bits, and the shift is done while the type is
// still unsigned, so a zero enters at the top. The result is 2^127 - 1, far above what any stored
// integer kind can hold.
constexpr Int128 kInt128Max = static_cast<Int128>(~static_cast<unsigned __int128>(0) >> 1);

// Two digits for each byte, so that 0x0A gives "0a" and different byte sequences can't produce the
// same text. Comparing these strings makes a failed expectation show the bytes themselves.
std::string hex(const ByteVector& bytes) {
  std::string out;
  for (auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// The bytes serve twice, as the input to decoding and as the expected output of encoding, so a row
// must use the exact form that the encoder writes.
struct RoundTrip {
  ValueKind kind;
  ByteVector bytes;
  std::string text;  // the decoded value's diagnostic form
};

// The text and the bytes catch different mistakes. Every positive NaN prints as "nan" whatever its
// payload, so a lost payload or a quietened signalling NaN shows up only when the encoded bytes
// are compared.
TEST(ValueCodec, EveryKindDecodesAndEncodesBackToTheSameBytes) {
  using K = NumberKind;
  // Integer rows sit at the ends of their ranges, where a wrong width or sign shows: 0x8000 is
  // stored as 00 80 and must read as -32768 for I16, not 32768. Enum rows expect the plain number
  // of their underlying kind, without the enum's name.
  const std::vector<RoundTrip> cases = {
      {num_kind(K::U8), {0x00}, "Int(0)"},
      {num_kind(K::U8), {0xFF}, "Int(255)"},
      {num_kind(K::I8), {0x80}, "Int(-128)"},
      {num_kind(K::I8), {0x7F}, "Int(127)"},
      {num_kind(K::U16), BodyWriter().u16(0xFFFF).bytes(), "Int(65535)"},
      {num_kind(K::I16), BodyWriter().u16(0x8000).bytes(), "Int(-32768)"},
      {num_kind(K::U32), BodyWriter().u32(0xFFFFFFFF).bytes(), "Int(4294967295)"},
      {num_kind(K::I32), BodyWriter().u32(0x80000000).bytes(), "Int(-2147483648)"},
      {num_kind(K::I32), BodyWriter().u32(0xFFFFFFFF).bytes(), "Int(-1)"},
      {num_kind(K::U64), BodyWriter().u64(~0ull).bytes(), "Int(18446744073709551615)"},
      {num_kind(K::I64), BodyWriter().u64(1ull << 63).bytes(), "Int(-9223372036854775808)"},
      {num_kind(K::I64), BodyWriter().u64((1ull << 63) - 1).bytes(), "Int(9223372036854775807)"},
      {num_kind(K::F32), BodyWriter().f32(1.5f).bytes(), "Float(1.5)"},
      {num_kind(K::F32), BodyWriter().f32(-0.0f).bytes(), "Float(-0.0)"},
      {num_kind(K::F32), BodyWriter().f32_bits(0x00000001).bytes(), "Float(1.401298464324817e-45)"},  // smallest subnormal
      {num_kind(K::F32), BodyWriter().f32_bits(0x7F800000).bytes(), "Float(inf)"},
      {num_kind(K::F32), BodyWriter().f32_bits(0x7F800001).bytes(), "Float(nan)"},   // signalling NaN
      {num_kind(K::F32), BodyWriter().f32_bits(0xFFA5A5A5).bytes(), "Float(-nan)"},  // signalling, negative
      {num_kind(K::F32), BodyWriter().f32_bits(0x7FC00001).bytes(), "Float(nan)"},   // quiet with payload
      {num_kind(K::F64), BodyWriter().f64(0.1).bytes(), "Float(0.1)"},
      {num_kind(K::F64), BodyWriter().f64_bits(0x7FF0000000000001).bytes(), "Float(nan)"},
      {num_kind(K::F64), BodyWriter().f64_bits(0xFFF8DEADBEEF0001).bytes(), "Float(-nan)"},
      {enum_kind(K::U16, "Facing"), BodyWriter().u16(3).bytes(), "Int(3)"},
      {enum_kind(K::I8, "Sign"), {0xFE}, "Int(-2)"},
      {enum_kind(K::F32, "Odd"), BodyWriter().f32(2.0f).bytes(), "Float(2.0)"},
      {bool_kind(), {0}, "Bool(false)"},
      {bool_kind(), {1}, "Bool(true)"},
      {str_kind(), BodyWriter().str("").bytes(), "Str(\"\")"},
      {str_kind(), BodyWriter().str("gate \xE2\x82\xAC").bytes(), "Str(\"gate \xE2\x82\xAC\")"},
      {floats_kind(0), {}, "Floats([])"},
      {floats_kind(3), BodyWriter().f32(1.0f).f32(-2.5f).f32_bits(0x7F800001).bytes(), "Floats([1.0, -2.5, nan])"},
      {raw_kind(0), {}, "Raw([])"},
      {raw_kind(3), {9, 0xFD, 0}, "Raw([9, 253, 0])"},
      {array_kind(num_kind(K::U8)), BodyWriter().u64(0).bytes(), "List([])"},
      {array_kind(num_kind(K::U8)), BodyWriter().u64(2).u8(7).u8(8).bytes(), "List([Int(7), Int(8)])"},
      {array_kind(floats_kind(2)), BodyWriter().u64(1).f32(1.0f).f32(2.0f).bytes(), "List([Floats([1.0, 2.0])])"},
      {array_kind(array_kind(str_kind())), BodyWriter().u64(2).u64(1).str("a").u64(0).bytes(),
       "List([List([Str(\"a\")]), List([])])"},
      {array_kind(raw_kind(0)), BodyWriter().u64(1).bytes(), "List([Raw([])])"},  // one byte follows
  };
  for (const auto& c : cases) {
    // A byte before and after shows that positions are honoured.
    ByteVector body = {0xAA};
    body.insert(body.end(), c.bytes.begin(), c.bytes.end());
    // The last row depends on this byte. Its list claims one element of zero width, and a count
    // may not exceed the bytes left after it, so with nothing following, the count of 1 would be
    // refused.
    body.push_back(0xBB);
    auto decoded = decode_value(body, 1, c.kind);
    ASSERT_TRUE(decoded) << value_kind_text(c.kind) << " " << hex(c.bytes);
    // The returned position is counted from the start of the body, not from where the value began:
    // a U16 read at 1 gives 3. For the list of one zero-width element it is 9, which leaves the
    // trailing byte unread.
    EXPECT_EQ(decoded->next, 1 + c.bytes.size()) << c.text;
    EXPECT_EQ(property_value_text(decoded->value), c.text);
    ByteVector encoded;
    // Encoding appends, so the vector starts empty for each case and then holds this value's bytes
    // alone.
    ASSERT_TRUE(encode_value(encoded, decoded->value, c.kind)) << c.text;
    EXPECT_EQ(hex(encoded), hex(c.bytes)) << value_kind_text(c.kind) << " " << c.text;
  }
}

TEST(ValueCodec, RefusesToDecodeWhatRunsPastTheEndOrBreaksTheKindsRules) {
  using K = NumberKind;
  // Several sizes are chosen to wrap in 64-bit arithmetic. Floats(2^62) needs 2^64 bytes, which
  // wraps to 0, and a text length of 2^64 - 1 added to position 8 wraps to 7, inside the body. A
  // bounds check that multiplies or adds first would accept them. The two bad texts are a lead
  // byte without its continuation and an encoded surrogate.
  const std::vector<std::pair<ValueKind, ByteVector>> cases = {
      {num_kind(K::U8), {}},
      {num_kind(K::U16), {1}},
      {num_kind(K::F32), {1, 2, 3}},
      {num_kind(K::I64), {1, 2, 3, 4, 5, 6, 7}},
      {enum_kind(K::U32, "E"), {1, 2}},
      {bool_kind(), {}},
      {bool_kind(), {2}},
      {bool_kind(), {0xFF}},
      {str_kind(), {1, 0, 0}},
      {str_kind(), BodyWriter().u64(2).u8('a').bytes()},
      {str_kind(), BodyWriter().u64(~0ull).u8('a').bytes()},
      {str_kind(), BodyWriter().str("\xC3(").bytes()},
      {str_kind(), BodyWriter().str("\xED\xA0\x80").bytes()},
      {floats_kind(2), BodyWriter().f32(1.0f).bytes()},
      {floats_kind(1ull << 62), BodyWriter().f32(1.0f).bytes()},
      {floats_kind(~0ull), {}},
      {raw_kind(4), {1, 2, 3}},
      {raw_kind(~0ull), {1}},
      {array_kind(num_kind(K::U8)), {1, 0, 0}},
      {array_kind(num_kind(K::U8)), BodyWriter().u64(2).u8(1).bytes()},
      {array_kind(raw_kind(0)), BodyWriter().u64(1).bytes()},  // count above the bytes left
      {array_kind(num_kind(K::U8)), BodyWriter().u64(~0ull).u8(1).bytes()},
      {array_kind(bool_kind()), BodyWriter().u64(2).u8(1).u8(2).bytes()},
  };
  for (const auto& [kind, bytes] : cases) {
    EXPECT_FALSE(decode_value(bytes, 0, kind)) << value_kind_text(kind) << " " << hex(bytes);
  }
  // The start lies beyond the end, not merely at it. Subtracting the position from the size would
  // give 1 - 2, a huge unsigned number, and make the body look long enough.
  EXPECT_FALSE(decode_value(ByteVector{1}, 2, bool_kind()));
}

TEST(ValueCodec, ListElementsComeOutOfTheBudgetAndAFailedListGivesThemBack) {
  using K = NumberKind;
  const ValueKind bools = array_kind(bool_kind());
  const ValueKind nested = array_kind(array_kind(num_kind(K::U8)));
  // The counters are expected for failures too: a refused list must leave both as they were, while
  // the mark tells a budget that was too small from input that was malformed.
  struct Case {
    const char* what;
    ValueKind kind;
    ByteVector bytes;
    bool decodes;
    std::uint64_t left;  // of a budget of 5
    bool ran_out;
    std::uint64_t held;  // by the lists' blocks, as the allocator holds them
  };
  // Each list is a block of its own and is rounded separately, so nested lists are charged as a
  // sum of blocks and not as one block for all their elements.
  const auto list_of = [](std::uint64_t n) { return held_size(n * sizeof(PropertyValue)); };
  // The nested case takes 2 for the outer list, then 1 and 2 for the inner ones, using up all 5.
  // In the case past it the second inner list wants 3 where 2 are left, and the whole 5 must
  // return, including what the finished first inner list took. The list of six has six bytes after
  // its count, so the count check passes and the budget is what refuses it.
  const std::vector<Case> cases = {
      {"a list within it", bools, BodyWriter().u64(3).u8(1).u8(0).u8(1).bytes(), true, 2, false, list_of(3)},
      {"a list of all of it", bools, BodyWriter().u64(5).u8(1).u8(1).u8(1).u8(1).u8(1).bytes(), true, 0, false,
       list_of(5)},
      {"one element more", bools, BodyWriter().u64(6).u8(1).u8(1).u8(1).u8(1).u8(1).u8(1).bytes(), false, 5, true, 0},
      {"a bad element", bools, BodyWriter().u64(3).u8(1).u8(2).u8(1).bytes(), false, 5, false, 0},
      // The outer list's two elements and the inner lists' three together.
      {"nested lists", nested, BodyWriter().u64(2).u64(1).u8(7).u64(2).u8(8).u8(9).bytes(), true, 0, false,
       list_of(2) + list_of(1) + list_of(2)},
      {"nested past it", nested, BodyWriter().u64(2).u64(1).u8(7).u64(3).u8(8).u8(9).u8(10).bytes(), false, 5, true,
       0},
      {"empty lists take nothing", array_kind(raw_kind(0)), BodyWriter().u64(0).bytes(), true, 5, false, 0},
  };
  for (const auto& c : cases) {
    // Room for 64 elements in bytes is far more than these lists need, so the element count of 5
    // is the limit under test here.
    ValueBudget budget{5, 64 * sizeof(PropertyValue)};
    EXPECT_EQ(static_cast<bool>(decode_value(c.bytes, 0, c.kind, budget)), c.decodes) << c.what;
    EXPECT_EQ(budget.left, c.left) << c.what;
    EXPECT_EQ(budget.ran_out, c.ran_out) << c.what;
    EXPECT_EQ(budget.bytes_left, 64 * sizeof(PropertyValue) - c.held) << c.what;
  }
  // The elements are held bytes too: three elements where two fit.
  ValueBudget two{5, 2 * sizeof(PropertyValue)};
  // The element count allows five, so the refusal comes from the bytes: a block for three values
  // can't fit in the space of two.
  EXPECT_FALSE(decode_value(BodyWriter().u64(3).u8(1).u8(0).u8(1).bytes(), 0, bools, two));
  EXPECT_TRUE(two.ran_out);
  // The elements must be returned as well, although it was the other counter that fell short.
  EXPECT_EQ(two.left, 5u);
  EXPECT_EQ(two.bytes_left, 2 * sizeof(PropertyValue));
  // Without a budget of its own, a body's lists may make one element per
  // eight of its bytes, and never fewer than a small file's share.
  EXPECT_EQ(value_budget(0).left, kLeastListElements);
  // 8 << 20 bytes divided by 8 is 1048576 elements, well above the floor.
  EXPECT_EQ(value_budget(8 << 20).left, 1u << 20);
  const ByteVector zero_width = BodyWriter().u64(kLeastListElements + 1).raw(ByteVector(kLeastListElements + 1)).bytes();
  // The body is 8 + 4097 bytes, whose eighth is 513, so the floor of 4096 applies. The count of
  // 4097 equals the bytes left and passes that check, leaving the budget to refuse one element too
  // many.
  EXPECT_FALSE(decode_value(zero_width, 0, array_kind(raw_kind(0))));
}

TEST(ValueCodec, TextsFloatsAndBytesComeOutOfTheBudgetAsTheAllocatorHoldsThem) {
  // A block is held in 16-byte steps with 8 bytes of the allocator's own;
  // a short text is held inside its string, and takes nothing.
  EXPECT_EQ(held_size(0), 0u);
  EXPECT_EQ(held_size(1), 24u);
  EXPECT_EQ(held_size(24), 24u);
  // Held sizes run 24, 40, 56 and on in steps of 16. One byte past 24 therefore costs the whole
  // next step, and 96 falls between 88 and 104.
  EXPECT_EQ(held_size(25), 40u);
  EXPECT_EQ(held_size(96), 104u);
  struct Case {
    const char* what;
    ValueKind kind;
    ByteVector bytes;
    std::uint64_t held;
  };
  // A text outside its string object needs a byte for the terminator: 16 characters ask for 17
  // bytes and are held as 24, and 40 characters ask for 41 and are held as 56.
  const std::vector<Case> cases = {
      {"a short text", str_kind(), BodyWriter().str("short").bytes(), 0},
      {"the longest text a string holds inside", str_kind(), BodyWriter().str(std::string(15, 't')).bytes(), 0},
      {"one longer", str_kind(), BodyWriter().str(std::string(16, 't')).bytes(), held_size(17)},
      {"a longer text", str_kind(), BodyWriter().str(std::string(40, 't')).bytes(), held_size(41)},
      {"one float", floats_kind(1), BodyWriter().f32(1).bytes(), held_size(4)},
      {"two bytes", raw_kind(2), ByteVector{1, 2}, held_size(2)},
  };
  for (const auto& c : cases) {
    ValueBudget budget{5, 1000};
    EXPECT_TRUE(decode_value(c.bytes, 0, c.kind, budget)) << c.what;
    EXPECT_EQ(budget.bytes_left, 1000 - c.held) << c.what;
    // With nothing held, the subtraction below would wrap to the largest 64-bit number instead of
    // making a budget that is too small.
    if (c.held == 0) continue;
    // One byte less than the charge must fail, which together with the exact remainder above pins
    // the charge from both sides.
    ValueBudget short_of_it{5, c.held - 1};
    EXPECT_FALSE(decode_value(c.bytes, 0, c.kind, short_of_it)) << c.what;
    EXPECT_TRUE(short_of_it.ran_out) << c.what;
  }
}

TEST(ValueCodec, RefusesToEncodeAValueThatDoesNotFitItsKind) {
  using K = NumberKind;
  // Integers are carried in 128 bits, so values just outside U64 can be expressed and must be
  // refused rather than cut: 2^64 would otherwise be stored as 0, and -1 as all ones. A range
  // message names the number kind even for an enum, and a bad list element is reported by its own
  // message, without the list around it.
  const std::vector<std::tuple<ValueKind, PropertyValue, std::string>> cases = {
      {num_kind(K::U8), int_value(256), "256 doesn't fit U8"},
      {num_kind(K::U8), int_value(-1), "-1 doesn't fit U8"},
      {num_kind(K::I8), int_value(128), "128 doesn't fit I8"},
      {num_kind(K::I8), int_value(-129), "-129 doesn't fit I8"},
      {num_kind(K::U16), int_value(65536), "65536 doesn't fit U16"},
      {num_kind(K::I16), int_value(-32769), "-32769 doesn't fit I16"},
      {num_kind(K::U32), int_value(Int128{1} << 32), "4294967296 doesn't fit U32"},
      {num_kind(K::I32), int_value(Int128{1} << 31), "2147483648 doesn't fit I32"},
      {num_kind(K::U64), int_value(-1), "-1 doesn't fit U64"},
      {num_kind(K::U64), int_value(Int128{1} << 64), "18446744073709551616 doesn't fit U64"},
      {num_kind(K::I64), int_value(kInt128Max), "170141183460469231731687303715884105727 doesn't fit I64"},
      {enum_kind(K::U8, "Color"), int_value(300), "300 doesn't fit U8"},
      {num_kind(K::I32), float_value(1.5), "expected a number, got Float(1.5)"},
      {num_kind(K::U8), bool_value(true), "expected a number, got Bool(true)"},
      {enum_kind(K::U32, "Name"), str_value("a"), "expected a number, got Str(\"a\")"},
      {num_kind(K::F32), str_value("x"), "expected a number, got Str(\"x\")"},
      {num_kind(K::F64), list_value({}), "expected a number, got List([])"},
      {bool_kind(), int_value(1), "expected Bool, got Int(1)"},
      {str_kind(), raw_value({1}), "expected Str, got Raw([1])"},
      {floats_kind(3), floats_value({1.0f, 2.0f}), "expected Floats(3), got Floats([1.0, 2.0])"},
      {floats_kind(1), list_value({float_value(1.0)}), "expected Floats(1), got List([Float(1.0)])"},
      {raw_kind(2), raw_value({1, 2, 3}), "expected Raw(2), got Raw([1, 2, 3])"},
      {array_kind(num_kind(K::U8)), int_value(1), "expected Array(Num(U8)), got Int(1)"},
      {array_kind(num_kind(K::U8)), list_value({int_value(1), int_value(999)}), "999 doesn't fit U8"},
  };
  for (const auto& [kind, value, message] : cases) {
    ByteVector out;
    // The output isn't checked after a failure, because it may already hold part of the value,
    // such as the list's count and first element in the last row.
    auto result = encode_value(out, value, kind);
    ASSERT_FALSE(result) << message;
    EXPECT_EQ(result.error().text, message);
  }
}

TEST(ValueCodec, EncodesNumbersOfTheOtherVariantAsTheKindAsks) {
  using K = NumberKind;
  // Integers are accepted for float kinds and rounded to what the width can hold: 16777217 is 2^24
  // + 1, halfway between two floats, and goes to the even one, 16777216. A double too large for
  // F32 becomes infinity and isn't an error.
  const std::vector<std::tuple<ValueKind, PropertyValue, ByteVector>> cases = {
      {num_kind(K::F32), int_value(3), BodyWriter().f32(3.0f).bytes()},
      {num_kind(K::F64), int_value(-7), BodyWriter().f64(-7.0).bytes()},
      {num_kind(K::F32), float_value(0.1), BodyWriter().f32(0.1f).bytes()},
      {num_kind(K::F32), float_value(1e300), BodyWriter().f32_bits(0x7F800000).bytes()},
      {num_kind(K::F32), int_value(16777217), BodyWriter().f32(16777216.0f).bytes()},
      {num_kind(K::I8), int_value(-1), {0xFF}},
      {num_kind(K::U64), int_value(std::numeric_limits<std::uint64_t>::max()), BodyWriter().u64(~0ull).bytes()},
  };
  for (const auto& [kind, value, bytes] : cases) {
    ByteVector out;
    ASSERT_TRUE(encode_value(out, value, kind)) << property_value_text(value);
    EXPECT_EQ(hex(out), hex(bytes)) << property_value_text(value) << " as " << value_kind_text(kind);
  }
}

TEST(FloatConversion, KeepsNanSignAndPayloadBitForBit) {
  // Patterns with bit 22 clear, such as 0x7FA00000, are signalling NaNs, which an ordinary float
  // conversion would change by setting that bit. 0x7FC00000 and 0xFFFFFFFF are quiet ones.
  for (const std::uint32_t bits : {0x7F800001u, 0x7FBFFFFFu, 0xFF800001u, 0x7FC00000u, 0xFFFFFFFFu, 0x7FA00000u}) {
    const double wide = widen_f32(bits);
    EXPECT_TRUE(std::isnan(wide));
    EXPECT_EQ(std::signbit(wide), (bits >> 31) != 0);
    // A float's fraction has 23 bits and a double's 52, so the payload moves up by 29: a fraction
    // of 1 becomes 0x20000000. The mask leaves out the sign and exponent.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(wide) & 0xFFFFFFFFFFFFFull, std::uint64_t{bits & 0x7FFFFF} << 29);
    EXPECT_EQ(narrow_to_f32(wide), bits) << std::hex << bits;
  }
  // A double NaN whose payload lies only below the bits a float keeps would
  // narrow to an infinity; it becomes a quiet NaN of its sign instead.
  EXPECT_EQ(narrow_to_f32(std::bit_cast<double>(0x7FF0000000000001ull)), 0x7FC00000u);
  EXPECT_EQ(narrow_to_f32(std::bit_cast<double>(0xFFF0000000000001ull)), 0xFFC00000u);
  // Zero keeps its sign too. The bits are compared because -0.0 == 0.0 holds and would hide a lost
  // sign.
  EXPECT_EQ(narrow_to_f32(-0.0), 0x80000000u);
}

}  // namespace
}  // namespace tessaloom::game
