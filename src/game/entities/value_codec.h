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

// None when the value runs past the end of the body, a Bool byte is neither 0
// nor 1, a Str isn't UTF-8, an Array count exceeds the bytes left after it,
// or an element fails.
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
