// One command call as a body sees it: who called, the body, and readers for
// its arguments that fail with the table's own words.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/app_handle.h"

namespace tessaloom {

struct CommandRequest {
  std::string name;
  // Label of the window whose web view called; the shell sets it from the
  // request's web view, never from anything the page says.
  std::string window_label;
  bool is_bytes = false;  // raw bytes (application/octet-stream) rather than JSON
  Bytes body;
};

// JSON text a body has already written, sent to the page as it is (as
// application/json, unlike bytes): a large answer whose parts are text
// already need not be parsed into a value only to be written out again.
struct JsonText {
  std::string text;
};

// A command's success: a JSON value, JSON text, or raw bytes for the
// commands that answer with bytes.
struct Answer {
  std::variant<Json, Bytes, JsonText> body;
  Answer() : body(Json(nullptr)) {}
  Answer(Json value) : body(std::move(value)) {}
  Answer(Bytes bytes) : body(std::move(bytes)) {}
  Answer(JsonText text) : body(std::move(text)) {}
  bool is_bytes() const { return body.index() == 1; }
  // The answer as a value; JSON text is parsed for it.
  Json json() const;
  // The answer's JSON as the page receives it.
  std::string json_text() const;
  const Bytes& bytes() const { return std::get<1>(body); }
};

// Takes exactly one answer for the call.
using Responder = std::function<void(Result<Answer>)>;

class Call {
 public:
  Call(AppHandle& app, CommandRequest request);

  AppHandle& app() { return app_; }
  const std::string& name() const { return request_.name; }
  const CommandRequest& request() const { return request_; }

  // The calling window's label (the `window` source).
  Result<std::string> window();

  // A managed state by its key; fails while it isn't managed yet.
  template <class T>
  Result<std::shared_ptr<T>> state(std::string_view key) {
    auto value = app_.states().get<T>();
    if (!value) return state_missing(key);
    return value;
  }

  // Named members. Required readers fail on a missing member; optional ones
  // take absence and null alike as none.
  Result<Json> member(std::string_view key);
  Result<std::optional<Json>> optional_member(std::string_view key);
  Result<std::string> text(std::string_view key);
  Result<std::optional<std::string>> optional_text(std::string_view key);
  Result<std::int64_t> integer(std::string_view key, std::int64_t min, std::int64_t max, std::string_view type_name);
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key, std::int64_t min, std::int64_t max,
                                                       std::string_view type_name);
  Result<std::vector<std::string>> optional_text_list(std::string_view key);
  Result<Channel> channel(std::string_view key);

  // The table's rejection for argument `key` with `reason`.
  Error invalid(std::string_view key, std::string_view reason) const;

 private:
  Error state_missing(std::string_view key) const;
  // The parsed body object, or the reason every member read fails.
  const Json* object(std::string_view key, Error& failure);

  AppHandle& app_;
  CommandRequest request_;
  bool parsed_ = false;
  std::optional<Json> object_;
  std::string parse_failure_;
};

// How a JSON value is named in a type mismatch: "integer `5`", "a string".
std::string describe_json_value(const Json& value);

}  // namespace tessaloom
