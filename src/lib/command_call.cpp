/*
 * Turns the body of one command call into typed arguments, and an answer into JSON. Every argument
 * read goes through member or optional_member, which both ask object() for the body; it parses on
 * the first read and keeps either the value or the failure text for later ones. The typed readers
 * then check the JSON type before converting, so a wrong argument comes back as an error instead
 * of an exception. Reads change this cached state without a lock, so a Call belongs to one thread
 * at a time.
 */
#include "lib/command_call.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "common/json_text.h"
#include "common/utf8_lossy.h"

namespace tessaloom {
namespace {

constexpr std::string_view kChannelPrefix = "__channel__:";

// Written as JSON so that quotes and control characters inside the value arrive escaped in the
// message.
std::string quoted(const std::string& s) { return dump_json(Json(s)); }

}  // namespace

// Must not be called on a bytes answer: std::get throws when the variant holds Bytes. Malformed
// JsonText makes Json::parse throw as well.
Json Answer::json() const {
  if (const auto* text = std::get_if<JsonText>(&body)) return Json::parse(text->text);
  return std::get<Json>(body);
}

std::string Answer::json_text() const {
  // Text written elsewhere gets the same replacement as a value: strings
  // only, the JSON around them is ASCII.
  if (const auto* text = std::get_if<JsonText>(&body)) return utf8_lossy(text->text);
  return dump_json(std::get<Json>(body));
}

// The parser stores non-negative integers as unsigned and negative ones as signed, so 5 and -1
// take different cases but read alike. A float goes through dump() to appear as JSON writes it,
// e.g. `1.5`.
std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", value.dump());
    case Json::value_t::string: return fmt::format("string {}", quoted(value.get<std::string>()));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

Call::Call(AppHandle& app, CommandRequest request) : app_(app), request_(std::move(request)) {}

Result<std::string> Call::window() { return request_.window_label; }

// For key "url", command "text" and reason "r" this gives "invalid args `url` for command `text`:
// r".
Error Call::invalid(std::string_view key, std::string_view reason) const {
  return error(fmt::format("invalid args `{}` for command `{}`: {}", key, request_.name, reason));
}

Error Call::state_missing(std::string_view key) const {
  return error(fmt::format("state for `{}` of command `{}` isn't managed yet", key, request_.name));
}

// On success the pointer leads into object_ and stays good as long as this Call does; failure is
// written only when null is returned. The value may be any JSON type, so callers check is_object()
// themselves.
const Json* Call::object(std::string_view key, Error& failure) {
  if (request_.is_bytes) {
    failure = invalid(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                       request_.name, key));
    return nullptr;
  }
  if (!parsed_) {
    // Set before parsing, so a body that fails is not parsed again and later reads report the same
    // text.
    parsed_ = true;
    std::string_view text(reinterpret_cast<const char*>(request_.body.data()), request_.body.size());
    // A blank body counts as an empty object: optional readers then find nothing and required ones
    // name the missing key, rather than both reporting a parse error.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) text = "{}";
    auto parsed = parse_json_strict(text);
    if (parsed) {
      object_ = std::move(*parsed);
    } else {
      parse_failure_ = parsed.error().text;
    }
  }
  // An empty text stands for a successful parse, so this relies on parse errors carrying some
  // text; object_ is filled only on success.
  if (!parse_failure_.empty()) {
    failure = invalid(key, parse_failure_);
    return nullptr;
  }
  return &*object_;
}

// A body that is valid JSON but no object, such as [1,2], also yields none. Byte payloads and
// unparsable bodies still fail, even though the argument is optional.
Result<std::optional<Json>> Call::optional_member(std::string_view key) {
  Error failure;
  const Json* body = object(key, failure);
  if (!body) return failure;
  if (!body->is_object()) return std::optional<Json>();
  auto it = body->find(key);
  if (it == body->end() || it->is_null()) return std::optional<Json>();
  return std::optional<Json>(*it);
}

// A null member is returned as it is, so text() rejects {"url":null} as a type mismatch and not as
// a missing key.
Result<Json> Call::member(std::string_view key) {
  Error failure;
  const Json* body = object(key, failure);
  if (!body) return failure;
  if (body->is_object()) {
    auto it = body->find(key);
    if (it != body->end()) return *it;
  }
  return invalid(key, fmt::format("command {} missing required key {}", request_.name, key));
}

Result<std::string> Call::text(std::string_view key) {
  auto value = member(key);
  if (!value) return value.error();
  // Checked first because get<std::string>() throws on any other type.
  if (!value->is_string()) {
    return invalid(key, fmt::format("invalid type: {}, expected a string", describe_json_value(*value)));
  }
  return value->get<std::string>();
}

Result<std::optional<std::string>> Call::optional_text(std::string_view key) {
  auto value = optional_member(key);
  if (!value) return value.error();
  if (!*value) return std::optional<std::string>();
  if (!(*value)->is_string()) {
    return invalid(key, fmt::format("invalid type: {}, expected a string", describe_json_value(**value)));
  }
  return std::optional<std::string>((*value)->get<std::string>());
}

namespace {

// Expects min to be at most 0 and max at least 0, since the unsigned branch compares with max
// alone. The caller adds the key and command name to the error.
Result<std::int64_t> integer_in(const Json& value, std::int64_t min, std::int64_t max, std::string_view type_name) {
  // Has to come before is_number_integer(), which is true for unsigned values too. Comparing as
  // unsigned stops a number above the signed range from wrapping to a negative one and slipping
  // under max.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(max)) {
      return error(fmt::format("invalid value: integer `{}`, expected {}", n, type_name));
    }
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < min || n > max) return error(fmt::format("invalid value: integer `{}`, expected {}", n, type_name));
    return n;
  }
  return error(fmt::format("invalid type: {}, expected {}", describe_json_value(value), type_name));
}

}  // namespace

// The bounds decide and type_name only appears in the message: with 0, 255 and "u8", 256 gives
// "invalid value: integer `256`, expected u8".
Result<std::int64_t> Call::integer(std::string_view key, std::int64_t min, std::int64_t max,
                                   std::string_view type_name) {
  auto value = member(key);
  if (!value) return value.error();
  auto n = integer_in(*value, min, max, type_name);
  if (!n) return invalid(key, n.error().text);
  return *n;
}

Result<std::optional<std::int64_t>> Call::optional_integer(std::string_view key, std::int64_t min, std::int64_t max,
                                                           std::string_view type_name) {
  auto value = optional_member(key);
  if (!value) return value.error();
  if (!*value) return std::optional<std::int64_t>();
  auto n = integer_in(**value, min, max, type_name);
  if (!n) return invalid(key, n.error().text);
  return std::optional<std::int64_t>(*n);
}

// Absent, null and [] all give an empty list, so a caller can't tell them apart. One item that is
// no string rejects the whole list.
Result<std::vector<std::string>> Call::optional_text_list(std::string_view key) {
  auto value = optional_member(key);
  if (!value) return value.error();
  std::vector<std::string> out;
  if (!*value) return out;
  const Json& list = **value;
  if (!list.is_array()) {
    return invalid(key, fmt::format("invalid type: {}, expected a sequence", describe_json_value(list)));
  }
  out.reserve(list.size());
  for (const auto& item : list) {
    if (!item.is_string()) {
      return invalid(key, fmt::format("invalid type: {}, expected a string", describe_json_value(item)));
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<Channel> Call::channel(std::string_view key) {
  auto value = member(key);
  if (!value) return value.error();
  auto bad = [&] { return invalid(key, "expected a channel reference"); };
  if (!value->is_string()) return bad();
  // A reference into value, which digits goes on viewing, so value must stay alive until the
  // number is read.
  const auto& ref = value->get_ref<const std::string&>();
  if (ref.rfind(kChannelPrefix, 0) != 0) return bad();
  std::string_view digits(ref);
  digits.remove_prefix(kChannelPrefix.size());
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The whole rest must be a decimal number: "__channel__:42" gives 42, while "42x" stops early,
  // "-1" has no digits to start with and a number beyond 64 bits sets ec.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return bad();
  // The label comes from the request, so an argument can't name a channel of another window.
  return Channel{request_.window_label, id};
}

}  // namespace tessaloom
