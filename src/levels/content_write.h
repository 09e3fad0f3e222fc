// The level writer: compact JSON with keys in declaration order and unset
// optional keys left out. The database stores this text and deployment hashes
// what the record and field writers produce, so every byte is part of a
// format: change nothing here without a new format number.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "levels/content.h"

namespace tessaloom::levels {

std::string serialize_level_content(const LevelContent& content);

// Record writers: each appends one JSON value to `out`.
void serialize_size(std::string& out, const Size& size);
void serialize_slab(std::string& out, const Slab& slab);
void serialize_level_object(std::string& out, const LevelObject& object);

// Entry writers: each appends one `"key":value` member (no comma, no braces;
// the caller writes the surrounding object).
void serialize_objects_field(std::string& out, std::span<const LevelObject> objects);
void serialize_empty_field(std::string& out, std::string_view key, EmptyLook empty);

// A JSON string in which only `"`, `\` and U+0000..U+001F are escaped;
// everything else is copied byte for byte.
void write_json_string(std::string& out, std::string_view text);

// The shortest decimal that reads back as the same double, with ".0" added
// to a whole number written without a fraction or exponent (18 -> 18.0).
void write_json_double(std::string& out, double value);

}  // namespace tessaloom::levels
