/*
 * Builds a level's JSON by appending text straight to one string, with no document tree in
 * between. serialize_level_content fixes the order of the keys and hands nested values to the
 * record and field writers, which rest on the small helpers at the top. Free text such as a
 * level's name goes through write_json_string, while fixed names and keys skip escaping. The
 * writers add to what `out` already holds, so a caller can compose them, as the commas and braces
 * between the calls show.
 */
#include "levels/content_write.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tessaloom::levels {
namespace {

// A 32-bit value has at most 10 digits, so 16 bytes are enough and the error code needs no look.
// to_chars ignores the locale, so no digit grouping can slip into the stored text.
void write_u32(std::string& out, std::uint32_t value) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// The key isn't escaped: it must hold no quote, backslash or control character. A key that comes
// from a caller takes write_json_string instead, as in serialize_empty_field.
void write_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

void write_name(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += '"';
}

}  // namespace

// Copies unescaped runs whole and breaks them only at a byte that needs an escape. For `ab"c` the
// loop stops at index 2, appends "ab", sets `plain` to 3 and writes the escaped quote; the append
// after the loop adds "c".
void write_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative
    // and escape them as control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

void write_json_double(std::string& out, double value) {
  // JSON has no form for these; the reader never produces them.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Fixed notation, never scientific: 100000 is "100000.0", as every other
  // whole number, and 1e-4 is "0.0001". The digits stay the fewest that read
  // back (a whole number past 2^53 keeps its exact digits). The longest
  // finite double in this form is the smallest subnormal's 327 characters:
  // "-0.", 323 zeros, "5".
  char buffer[330];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  // Keeps whole numbers recognizable as doubles: "18" becomes "18.0" and "-0" becomes "-0.0".
  if (text.find('.') == std::string_view::npos) out += ".0";
}

void serialize_size(std::string& out, const Size& size) {
  out += "{\"columns\":";
  write_u32(out, size.columns);
  out += ",\"rows\":";
  write_u32(out, size.rows);
  out += '}';
}

void serialize_slab(std::string& out, const Slab& slab) {
  out += "{\"top\":";
  write_u32(out, slab.top);
  out += ",\"rows\":[";
  for (std::size_t i = 0; i < slab.rows.size(); ++i) {
    if (i) out += ',';
    write_json_string(out, slab.rows[i]);
  }
  out += "]}";
}

void serialize_level_object(std::string& out, const LevelObject& object) {
  out += "{\"kind\":";
  write_name(out, object_kind_name(object.kind));
  out += ",\"x\":";
  write_u32(out, object.x);
  out += ",\"y\":";
  write_u32(out, object.y);
  out += ",\"z\":";
  write_u32(out, object.z);
  out += ",\"facing\":";
  write_name(out, facing_name(object.facing));
  if (object.color) {
    out += ",\"color\":";
    write_name(out, object_color_name(*object.color));
  }
  out += '}';
}

void serialize_objects_field(std::string& out, std::span<const LevelObject> objects) {
  write_key(out, "objects");
  out += '[';
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i) out += ',';
    serialize_level_object(out, objects[i]);
  }
  out += ']';
}

void serialize_empty_field(std::string& out, std::string_view key, EmptyLook empty) {
  write_json_string(out, key);
  out += ':';
  write_name(out, empty_look_name(empty));
}

std::string serialize_level_content(const LevelContent& content) {
  std::string out;
  // A guess at the final length, to spare regrowth on large levels. The 3 for a row is its two
  // quotes and a comma. Escapes can exceed the guess, and then the string simply grows.
  std::size_t estimate = 256 + content.name.size() + content.objects.size() * 64;
  for (const auto& slab : content.blocks) {
    for (const auto& row : slab.rows) estimate += row.size() + 3;
  }
  if (content.screenshot) estimate += content.screenshot->size();
  out.reserve(estimate);

  out += "{\"format\":";
  write_u32(out, content.format);
  out += ",\"id\":";
  write_json_string(out, content.id);
  out += ",\"name\":";
  write_json_string(out, content.name);
  out += ",\"size\":";
  serialize_size(out, content.size);
  out += ',';
  serialize_empty_field(out, "empty", content.empty);
  // This tests whether a value is set, not what it is: a sun of 0 is still written, as "0.0".
  if (content.sun) {
    out += ",\"sun\":";
    write_json_double(out, *content.sun);
  }
  if (content.fog) {
    out += ",\"fog\":";
    write_u32(out, *content.fog);
  }
  if (content.camera) {
    out += ",\"camera\":";
    write_u32(out, *content.camera);
  }
  if (content.fill) {
    out += ",\"fill\":";
    write_name(out, floor_kind_name(*content.fill));
  }
  out += ",\"blocks\":[";
  for (std::size_t i = 0; i < content.blocks.size(); ++i) {
    if (i) out += ',';
    serialize_slab(out, content.blocks[i]);
  }
  out += "],";
  serialize_objects_field(out, content.objects);
  if (content.screenshot_auto) out += ",\"screenshotAuto\":true";
  if (content.screenshot) {
    out += ",\"screenshot\":";
    write_json_string(out, *content.screenshot);
  }
  out += '}';
  return out;
}

}  // namespace tessaloom::levels
