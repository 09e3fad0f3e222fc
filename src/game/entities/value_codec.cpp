/*
 * Turns a field's stored bytes into a PropertyValue and back, guided by its ValueKind.
 * decode_value and encode_value visit the kind, which picks the Decoder or Encoder overload, and
 * lists call back into the same function for each element. Decoding passes one ValueBudget by
 * reference through all nested lists; it limits list elements and held bytes, and is charged
 * before the memory is allocated. Numbers are little-endian, and texts and lists start with an
 * eight-byte count. A failed decode is an empty optional, a failed encode an error with a message.
 */
#include "game/entities/value_codec.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "common/little_endian.h"
#include "common/utf8_check.h"

namespace tessaloom::game {

namespace {

constexpr int kNanPayloadShift = 52 - 23;  // mantissa bits of f64 minus those of f32

bool is_float_kind(NumberKind kind) { return kind == NumberKind::F32 || kind == NumberKind::F64; }

std::size_t width_of(NumberKind kind) { return number_kind_bytes(kind); }

// The range of an integer kind.
Int128 smallest(NumberKind kind) {
  switch (kind) {
    case NumberKind::I8: return std::numeric_limits<std::int8_t>::min();
    case NumberKind::I16: return std::numeric_limits<std::int16_t>::min();
    case NumberKind::I32: return std::numeric_limits<std::int32_t>::min();
    case NumberKind::I64: return std::numeric_limits<std::int64_t>::min();
    // Right for the unsigned kinds. The float kinds would land here too, but encode_number handles
    // them before it asks for a range.
    default: return 0;
  }
}

Int128 largest(NumberKind kind) {
  switch (kind) {
    case NumberKind::U8: return std::numeric_limits<std::uint8_t>::max();
    case NumberKind::I8: return std::numeric_limits<std::int8_t>::max();
    case NumberKind::U16: return std::numeric_limits<std::uint16_t>::max();
    case NumberKind::I16: return std::numeric_limits<std::int16_t>::max();
    case NumberKind::U32: return std::numeric_limits<std::uint32_t>::max();
    case NumberKind::I32: return std::numeric_limits<std::int32_t>::max();
    case NumberKind::U64: return std::numeric_limits<std::uint64_t>::max();
    case NumberKind::I64: return std::numeric_limits<std::int64_t>::max();
    default: return 0;
  }
}

// Needs pos to be at most body.size(), or the subtraction would wrap to a huge number;
// decode_value checks this before it visits the kind.
std::optional<DecodedValue> decode_number(std::span<const std::uint8_t> body, std::size_t pos, NumberKind kind) {
  const std::size_t width = width_of(kind);
  if (body.size() - pos < width) return std::nullopt;
  const std::uint8_t* p = body.data() + pos;
  const std::size_t next = pos + width;
  switch (kind) {
    // Goes through widen_f32 and not a plain cast, so that the bits of a NaN survive.
    case NumberKind::F32: return DecodedValue{float_value(widen_f32(load_u32_le(p))), next};
    case NumberKind::F64: return DecodedValue{float_value(std::bit_cast<double>(load_u64_le(p))), next};
    case NumberKind::U8: return DecodedValue{int_value(p[0]), next};
    // The cast to the signed type of the same width brings in the sign before the value is widened
    // to Int128: byte 0xFF is -1 here and 255 as U8.
    case NumberKind::I8: return DecodedValue{int_value(static_cast<std::int8_t>(p[0])), next};
    case NumberKind::U16: return DecodedValue{int_value(load_u16_le(p)), next};
    case NumberKind::I16: return DecodedValue{int_value(static_cast<std::int16_t>(load_u16_le(p))), next};
    case NumberKind::U32: return DecodedValue{int_value(load_u32_le(p)), next};
    case NumberKind::I32: return DecodedValue{int_value(static_cast<std::int32_t>(load_u32_le(p))), next};
    case NumberKind::U64: return DecodedValue{int_value(load_u64_le(p)), next};
    case NumberKind::I64: return DecodedValue{int_value(static_cast<std::int64_t>(load_u64_le(p))), next};
  }
  return std::nullopt;
}

// What decoding and the property maps made from it may hold together per
// byte of the input, and at least. Well above what the game's own files
// need, whose fields take several bytes each, and well below what a file of
// one-byte fields could make them hold.
constexpr std::uint64_t kHeldPerInputByte = 15;
// This floor decides for inputs up to 17476 bytes; from 17477 on, 15 times the length is larger
// than 262144.
constexpr std::uint64_t kLeastHeldBytes = 256 * 1024;

// Past any body's length: element sizes saturate here rather than overflow.
constexpr std::uint64_t kPastAnyBody = std::numeric_limits<std::uint32_t>::max();

// The fewest bytes a value of the kind can take.
std::size_t smallest_encoding(const ValueKind& kind) {
  // Texts and lists count as their eight-byte prefix alone, since they may be empty. A Raw or
  // Floats of count 0 gives 0, which the caller must not divide by.
  struct Least {
    std::uint64_t operator()(const kind::Num& k) const { return width_of(k.number); }
    std::uint64_t operator()(const kind::Enum& k) const { return width_of(k.number); }
    std::uint64_t operator()(const kind::Bool&) const { return 1; }
    std::uint64_t operator()(const kind::Str&) const { return 8; }
    // The count is compared before it is multiplied, so 4 * k.count can't wrap.
    std::uint64_t operator()(const kind::Floats& k) const { return k.count > kPastAnyBody / 4 ? kPastAnyBody : 4 * k.count; }
    std::uint64_t operator()(const kind::Raw& k) const { return std::min(k.count, kPastAnyBody); }
    std::uint64_t operator()(const kind::Array&) const { return 8; }
  };
  return static_cast<std::size_t>(std::visit(Least{}, kind.value));
}

// Decodes one value at pos, with an overload for each kind. The budget is a reference, so what a
// nested value takes is gone for its siblings and parents as well. Numbers and Bools charge
// nothing because they sit inside the PropertyValue itself.
struct Decoder {
  std::span<const std::uint8_t> body;
  std::size_t pos;
  ValueBudget& budget;

  std::size_t left() const { return body.size() - pos; }

  std::optional<DecodedValue> operator()(const kind::Num& k) const { return decode_number(body, pos, k.number); }
  std::optional<DecodedValue> operator()(const kind::Enum& k) const { return decode_number(body, pos, k.number); }
  std::optional<DecodedValue> operator()(const kind::Bool&) const {
    // Only the bytes 0 and 1 are a Bool; another byte fails the decode instead of counting as
    // true.
    if (left() < 1 || body[pos] > 1) return std::nullopt;
    return DecodedValue{bool_value(body[pos] == 1), pos + 1};
  }
  std::optional<DecodedValue> operator()(const kind::Str&) const {
    if (left() < 8) return std::nullopt;
    const std::uint64_t len = load_u64_le(body.data() + pos);
    // The length is compared with what is left after the prefix, not added to pos, because a huge
    // stored length could wrap that sum.
    if (len > left() - 8) return std::nullopt;
    const auto text = body.subspan(pos + 8, static_cast<std::size_t>(len));
    // The budget is charged last, so a text that isn't valid UTF-8 takes nothing from it, and
    // still before the string is built.
    if (!is_valid_utf8(text) || !take_held(budget, text_held(text.size()))) return std::nullopt;
    return DecodedValue{str_value(std::string(text.begin(), text.end())), pos + 8 + text.size()};
  }
  std::optional<DecodedValue> operator()(const kind::Floats& k) const {
    // Dividing what is left avoids 4 * k.count, which could wrap for a large count: with 11 bytes
    // left, 2 floats pass and 3 don't.
    if (k.count > left() / 4) return std::nullopt;
    const auto n = static_cast<std::size_t>(k.count);
    if (!take_held(budget, held_size(4 * std::uint64_t{n}))) return std::nullopt;
    std::vector<float> floats(n);
    // Copied as bits: a signalling NaN stays as it was stored.
    for (std::size_t i = 0; i < n; ++i) floats[i] = std::bit_cast<float>(load_u32_le(body.data() + pos + 4 * i));
    return DecodedValue{floats_value(std::move(floats)), pos + 4 * n};
  }
  std::optional<DecodedValue> operator()(const kind::Raw& k) const {
    if (k.count > left()) return std::nullopt;
    const auto n = static_cast<std::size_t>(k.count);
    if (!take_held(budget, held_size(n))) return std::nullopt;
    const auto bytes = body.subspan(pos, n);
    return DecodedValue{raw_value(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), pos + n};
  }
  // Reads the element count and then the elements one after another, each starting where the one
  // before it ended. The list's array is charged as a whole first, and payloads inside the
  // elements charge themselves as they are decoded.
  std::optional<DecodedValue> operator()(const kind::Array& k) const {
    if (left() < 8 || !k.element) return std::nullopt;
    const std::uint64_t count = load_u64_le(body.data() + pos);
    // Refused before anything is reserved for it.
    if (count > left() - 8) return std::nullopt;
    // count is below the body's length, so its bytes can't wrap.
    const std::uint64_t list_held = held_size(count * sizeof(PropertyValue));
    // Two limits apply, the number of list elements and the bytes held. take_held sets ran_out
    // itself, but a count over the element limit skips that call, so the flag is set here for
    // both. It tells a spent budget from malformed bytes.
    if (count > budget.left || !take_held(budget, list_held)) {
      budget.ran_out = true;
      return std::nullopt;
    }
    // What the list takes, the lists inside it included, is given back if
    // it fails.
    const std::uint64_t before = budget.left;
    // The array was already taken above, so it is added back to get the state before this list:
    // with 1000 bytes left and 200 for the array, bytes_left is now 800 and 1000 is remembered.
    const std::uint64_t held_before = budget.bytes_left + list_held;
    // Taken before the elements are decoded, so that lists inside this one see the reduced
    // allowance.
    budget.left -= count;
    PropertyList elements;
    // A list element is far larger in memory than its smallest encoding, so
    // the count alone would reserve many times the body; reserve only what
    // the bytes left could hold. Elements that take none are bounded by the
    // budget alone, which the count has passed.
    const std::size_t least = smallest_encoding(*k.element);
    // With 100 bytes after the prefix and elements of at least 8, a count of 90 reserves only 12.
    // No more than 12 could decode, so the list never outgrows what was reserved.
    elements.reserve(static_cast<std::size_t>(least > 0 ? std::min<std::uint64_t>(count, (left() - 8) / least) : count));
    std::size_t at = pos + 8;
    for (std::uint64_t i = 0; i < count; ++i) {
      auto element = decode_value(body, at, *k.element, budget);
      if (!element) {
        // This also returns what the elements already decoded had taken, since they are dropped
        // along with the list. ran_out is left as it is, so the caller can still see why the
        // decode failed.
        budget.left = before;
        budget.bytes_left = held_before;
        return std::nullopt;
      }
      at = element->next;
      elements.push_back(std::move(element->value));
    }
    return DecodedValue{list_value(std::move(elements)), at};
  }
};

Error mismatch(const ValueKind& kind, const PropertyValue& value) {
  return error(fmt::format("expected {}, got {}", value_kind_text(kind), property_value_text(value)));
}

// A float kind takes an Int or a Float, while an integer kind takes only an Int: Float(2.0) is
// refused and not converted. Nothing is appended when the value is refused.
Status encode_number(std::vector<std::uint8_t>& out, const PropertyValue& value, NumberKind kind) {
  const Int128* integer = std::get_if<Int128>(&value.value);
  const double* real = std::get_if<double>(&value.value);
  if (is_float_kind(kind)) {
    if (!integer && !real) return error(fmt::format("expected a number, got {}", property_value_text(value)));
    // An Int beyond 2^53 may be rounded here: 2^53 + 1 is stored as 2^53.
    const double v = real ? *real : static_cast<double>(*integer);
    if (kind == NumberKind::F32) {
      append_u32_le(out, narrow_to_f32(v));
    } else {
      append_u64_le(out, std::bit_cast<std::uint64_t>(v));
    }
    return {};
  }
  if (!integer) return error(fmt::format("expected a number, got {}", property_value_text(value)));
  if (*integer < smallest(kind) || *integer > largest(kind))
    return error(fmt::format("{} doesn't fit {}", int128_text(*integer), number_kind_name(kind)));
  // Two's complement: the low bytes of the kind's width.
  const auto bits = static_cast<unsigned __int128>(*integer);
  // Lowest byte first: -2 as I16 is written as FE FF.
  for (std::size_t i = 0; i < width_of(kind); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return {};
}

// The kind picks the overload, which then checks that the value holds the matching variant. The
// overloads see only their own part of the kind, so whole is kept for the error message.
struct Encoder {
  std::vector<std::uint8_t>& out;
  const PropertyValue& value;
  const ValueKind& whole;

  Status operator()(const kind::Num& k) const { return encode_number(out, value, k.number); }
  Status operator()(const kind::Enum& k) const { return encode_number(out, value, k.number); }
  Status operator()(const kind::Bool&) const {
    const bool* b = std::get_if<bool>(&value.value);
    if (!b) return mismatch(whole, value);
    out.push_back(*b ? 1 : 0);
    return {};
  }
  Status operator()(const kind::Str&) const {
    const std::string* s = std::get_if<std::string>(&value.value);
    if (!s) return mismatch(whole, value);
    append_u64_le(out, s->size());
    out.insert(out.end(), s->begin(), s->end());
    return {};
  }
  Status operator()(const kind::Floats& k) const {
    const auto* floats = std::get_if<std::vector<float>>(&value.value);
    // The count belongs to the kind and isn't written, so a different number of floats would shift
    // everything the reader finds after them.
    if (!floats || floats->size() != k.count) return mismatch(whole, value);
    // Each float is written by its bits, as the decoder reads it, so a NaN keeps its payload.
    for (const float f : *floats) append_u32_le(out, std::bit_cast<std::uint32_t>(f));
    return {};
  }
  Status operator()(const kind::Raw& k) const {
    const auto* raw = std::get_if<std::vector<std::uint8_t>>(&value.value);
    if (!raw || raw->size() != k.count) return mismatch(whole, value);
    out.insert(out.end(), raw->begin(), raw->end());
    return {};
  }
  Status operator()(const kind::Array& k) const {
    const auto* list = std::get_if<PropertyList>(&value.value);
    if (!list || !k.element) return mismatch(whole, value);
    append_u64_le(out, list->size());
    for (const auto& element : *list) {
      // The first element that fails ends the encoding. By then out holds the list's count and
      // whatever the earlier elements wrote, and nothing here removes it.
      if (auto s = encode_value(out, element, *k.element); !s) return s;
    }
    return {};
  }
};

}  // namespace

// An ordinary conversion may turn a signalling NaN into a quiet one, so a NaN is rebuilt from its
// sign and payload: 0x7F800001 becomes 0x7FF0000020000000. The payload of a NaN is never 0, so the
// result stays a NaN. Other values convert exactly.
double widen_f32(std::uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  if (f != f) {
    const std::uint64_t sign = static_cast<std::uint64_t>(bits >> 31) << 63;
    const std::uint64_t mantissa = static_cast<std::uint64_t>(bits & 0x7FFFFF) << kNanPayloadShift;
    return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52) | mantissa);
  }
  return static_cast<double>(f);
}

// Undoes widen_f32 for a NaN, so one read from an f32 is written back with the same bits:
// 0x7FF0000020000000 gives 0x7F800001 again. Other values are rounded to an f32, 0.1 to
// 0x3DCCCCCD.
std::uint32_t narrow_to_f32(double value) {
  if (value != value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const auto sign = static_cast<std::uint32_t>(bits >> 63) << 31;
    auto mantissa = static_cast<std::uint32_t>((bits & 0xFFFFFFFFFFFFFull) >> kNanPayloadShift);
    // A payload only in the bits that don't fit would leave an infinity;
    // such a NaN becomes the quiet NaN of its sign.
    if (mantissa == 0) mantissa = 0x400000;
    return sign | 0x7F800000u | mantissa;
  }
  return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// Both limits grow with the input but have a floor, so small inputs aren't held to almost nothing:
// 20000 bytes allow 300000 held bytes, and 1000 bytes still allow 262144.
ValueBudget value_budget(std::size_t input_bytes) {
  const std::uint64_t bytes = input_bytes;
  return ValueBudget{std::max<std::uint64_t>(kLeastListElements, bytes / kBytesPerListElement),
                     std::max<std::uint64_t>(kLeastHeldBytes, bytes * kHeldPerInputByte)};
}

std::uint64_t held_size(std::uint64_t bytes) {
  if (bytes == 0) return 0;
  // Past any body's length the size only has to stay past the budget.
  if (bytes > kPastAnyBody) return bytes;
  // Rounds up to the next size that is 8 short of a multiple of 16, and to at least 24: 1 and 24
  // give 24, 25 gives 40, and 100 gives 104.
  return std::max<std::uint64_t>(24, ((bytes + 8 + 15) & ~std::uint64_t{15}) - 8);
}

// The capacity of an empty string is what fits inside the string object, so a text up to that
// length holds nothing extra. Beyond it, one byte is added for the terminator: where the capacity
// is 15, 15 letters cost 0 and 16 cost held_size(17) = 24.
std::uint64_t text_held(std::uint64_t length) {
  return length > std::string().capacity() ? held_size(length + 1) : 0;
}

// Takes the whole amount or nothing, and asking for exactly what is left succeeds. A refusal
// leaves bytes_left alone but sets ran_out, which nothing here clears again.
bool take_held(ValueBudget& budget, std::uint64_t bytes) {
  if (bytes > budget.bytes_left) {
    budget.ran_out = true;
    return false;
  }
  budget.bytes_left -= bytes;
  return true;
}

// There is no upper check, so a caller must return only what it took before; returning more would
// raise the limit.
void give_back_held(ValueBudget& budget, std::uint64_t bytes) { budget.bytes_left += bytes; }

std::optional<DecodedValue> decode_value(std::span<const std::uint8_t> body, std::size_t pos, const ValueKind& kind,
                                         ValueBudget& budget) {
  // Establishes what Decoder relies on, that body.size() - pos can't wrap. A pos right at the end
  // is allowed, since a Raw or Floats of count 0 takes no bytes.
  if (pos > body.size()) return std::nullopt;
  return std::visit(Decoder{body, pos, budget}, kind.value);
}

std::optional<DecodedValue> decode_value(std::span<const std::uint8_t> body, std::size_t pos, const ValueKind& kind) {
  // The budget is sized by the whole body, not by what follows pos, and each call starts a new
  // one. Its ran_out is lost on return, so a caller who needs to know the reason for a failure has
  // to pass a budget in.
  ValueBudget budget = value_budget(body.size());
  return decode_value(body, pos, kind, budget);
}

Status encode_value(std::vector<std::uint8_t>& out, const PropertyValue& value, const ValueKind& kind) {
  return std::visit(Encoder{out, value, kind}, kind.value);
}

}  // namespace tessaloom::game
