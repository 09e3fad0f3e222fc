// Little-endian numbers in byte buffers, as the game's binary files store
// them. Readers take a pointer the caller has already bounds-checked, so the
// checks sit once at the place that knows the record's layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaloom {

template <class T>
inline T load_le(const std::uint8_t* p) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return value;
}

inline std::uint16_t load_u16_le(const std::uint8_t* p) { return load_le<std::uint16_t>(p); }
inline std::uint32_t load_u32_le(const std::uint8_t* p) { return load_le<std::uint32_t>(p); }
inline std::uint64_t load_u64_le(const std::uint8_t* p) { return load_le<std::uint64_t>(p); }

template <class T>
inline void store_le(std::uint8_t* p, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class T>
inline void append_le(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) { append_le(out, v); }
inline void append_u32_le(std::vector<std::uint8_t>& out, std::uint32_t v) { append_le(out, v); }
inline void append_u64_le(std::vector<std::uint8_t>& out, std::uint64_t v) { append_le(out, v); }

}  // namespace tessaloom
