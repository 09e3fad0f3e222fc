// The byte encoding of one stored value by its kind: numbers little-endian in
// their kind's width (IEEE 754 for floats), Bool one byte 0 or 1, Str a u64
// byte length and UTF-8, Floats(n) n 32-bit floats, Raw(n) n bytes, and an
// Array a u64 count followed by that many elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "game/entities/property_value.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

struct DecodedValue {
  PropertyValue value;
  std::size_t next = 0;  // the position right after the value
};

// What one input's decoding may still make. A list element, a decoded field
// and an entity are each a whole object in memory however few bytes they
// took in the input (a Bool element takes one, a field of two zero-length
// values two and its separator, an empty record ten), so they are counted
// against the input's size: what decoding holds follows the bytes it was
// given, not the counts they claim. Two counts: list elements, which the
// property maps copy once more, and the bytes that the elements, fields and
// entities hold together, with the property maps made from them.
struct ValueBudget {
  std::uint64_t left = 0;  // list elements
  std::uint64_t bytes_left = 0;
  bool ran_out = false;  // a list, a field or an entity needed more than was left
};

// One element per kBytesPerListElement bytes of the input, and never fewer
// than kLeastListElements, so that a small file's short lists always fit.
inline constexpr std::size_t kBytesPerListElement = 8;
inline constexpr std::uint64_t kLeastListElements = 4096;
// And a fixed multiple of the input's size in bytes held, with a floor of
// its own.
ValueBudget value_budget(std::size_t input_bytes);

// What the allocator holds for a block of `bytes`: 16-byte steps with 8
// bytes of its own, at least 24; nothing for no block. Budgets charge this,
// not the size asked for, since a small object costs much more than its size.
std::uint64_t held_size(std::uint64_t bytes);
// What a string of `length` bytes holds beyond its own object: nothing while
// it fits inside that object.
std::uint64_t text_held(std::uint64_t length);

// Takes `bytes` of what the budget may hold; false, marking the budget as
// run out, when fewer are left.
bool take_held(ValueBudget& budget, std::uint64_t bytes);
void give_back_held(ValueBudget& budget, std::uint64_t bytes);

// None when the value runs past the end of the body, a Bool byte is neither 0
// nor 1, a Str isn't UTF-8, an Array count exceeds the bytes left after it,
// the value's text, floats, bytes or list need more than the budget has left
// (which marks the budget as run out), or an element fails. A list that
// fails gives back what it took.
std::optional<DecodedValue> decode_value(std::span<const std::uint8_t> body, std::size_t pos, const ValueKind& kind,
                                         ValueBudget& budget);
// The same with a budget of the body's own size.
std::optional<DecodedValue> decode_value(std::span<const std::uint8_t> body, std::size_t pos, const ValueKind& kind);

// Appends the value's bytes; on failure `out` may hold part of the value.
Status encode_value(std::vector<std::uint8_t>& out, const PropertyValue& value, const ValueKind& kind);

// IEEE 754 conversions between the stored 32-bit floats and the 64-bit
// floats that values carry. A NaN keeps its sign and payload bit for bit
// (the hardware would quieten a signalling NaN), so decoding and encoding
// give back the very bytes that were read.
double widen_f32(std::uint32_t bits);
std::uint32_t narrow_to_f32(double value);

}  // namespace tessaloom::game
