// Strict UTF-8 validation that says where and how a byte run goes wrong, for
// file formats whose error messages name the failing byte position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaloom {

struct Utf8Fault {
  // Bytes before the fault that form valid UTF-8.
  std::size_t valid_up_to = 0;
  // Length of the bad sequence as its maximal subpart (1 to 3 bytes), or 0
  // when the input ends inside a sequence that could still have been valid.
  std::size_t error_len = 0;
};

// The first fault in `bytes`, or none when they are well-formed UTF-8
// (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<Utf8Fault> find_utf8_fault(std::span<const std::uint8_t> bytes);

inline bool is_valid_utf8(std::span<const std::uint8_t> bytes) { return !find_utf8_fault(bytes); }
bool is_valid_utf8(std::string_view text);

// The character whose well-formed UTF-8 form starts at byte `at`, with its
// length in bytes; none (length 1) when no well-formed sequence starts there.
std::optional<char32_t> utf8_char_at(std::string_view text, std::size_t at, std::size_t& length);

// "invalid utf-8 sequence of {} bytes from index {}" or
// "incomplete utf-8 byte sequence from index {}".
std::string utf8_fault_message(const Utf8Fault& fault);

}  // namespace tessaloom
