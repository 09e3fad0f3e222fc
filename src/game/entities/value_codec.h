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

// The list elements that one input's decoding may still make. An element is
// a whole PropertyValue in memory however few bytes it took (a Bool takes
// one, an element of a zero-length kind none), so the elements are counted
// against the input's size: what decoding holds follows the bytes it was
// given, not the counts they claim.
struct ValueBudget {
  std::uint64_t left = 0;
  bool ran_out = false;  // a list needed more elements than were left
};

// One element per kBytesPerListElement bytes of the input, and never fewer
// than kLeastListElements, so that a small file's short lists always fit.
inline constexpr std::size_t kBytesPerListElement = 8;
inline constexpr std::uint64_t kLeastListElements = 4096;
ValueBudget value_budget(std::size_t input_bytes);

// None when the value runs past the end of the body, a Bool byte is neither 0
// nor 1, a Str isn't UTF-8, an Array count exceeds the bytes left after it or
// the budget's elements (which marks the budget as run out), or an element
// fails. A list that fails gives back the elements it took.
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
