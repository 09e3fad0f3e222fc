/*
 * Feeds nlohmann's SAX parser into a builder that grows the document in place. Opening an object
 * or array stores an empty one in its parent and pushes a pointer to it; later values go into the
 * container on top until it closes. A callback that returns false stops the parse and leaves its
 * reason in `failure_`, which becomes the error.
 */
#include "common/json.h"

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "common/json_text.h"

namespace tessaloom {
namespace {

// Builds the document like nlohmann's own DOM parser, remembering the keys of
// each open object so a repeated key stops the parse.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  StrictBuilder(std::size_t max_depth, bool big_integers_as_digits)
      : max_depth_(max_depth), big_integers_as_digits_(big_integers_as_digits) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  // nlohmann also reports integers beyond 64 bits here, with their source text. With the option
  // on, 18446744073709551616 keeps its digits; -18446744073709551616, 2.5 and 1e30 hold other
  // characters and stay doubles.
  bool number_float(number_float_t v, const string_t& text) override {
    if (big_integers_as_digits_ && !text.empty() &&
        text.find_first_not_of("0123456789") == string_t::npos) {
      return put(Json::binary(Json::binary_t::container_type(text.begin(), text.end())));
    }
    return put(Json(v));
  }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t& v) override { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) override {
    if (!open(Json::object())) return false;
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    // The set takes a copy, so `k` can still be moved from below.
    if (!keys_.back().insert(k).second) {
      failure_ = fmt::format("duplicate field `{}`", k);
      return false;
    }
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (!open(Json::array())) return false;
    // Arrays have no keys, but an empty set keeps `keys_` as deep as `stack_`, so both ends can
    // pop the two together.
    keys_.emplace_back();
    return true;
  }
  bool end_array() override {
    keys_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    failure_ = parse_failure_text(ex);
    return false;
  }

  Json take() { return std::move(root_); }
  const std::string& failure() const { return failure_; }

 private:
  bool put(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Json& parent = *stack_.back();
    if (parent.is_object()) {
      parent[pending_key_] = std::move(value);
    } else {
      parent.push_back(std::move(value));
    }
    return true;
  }
  bool open(Json empty) {
    // The depth counts open containers: a limit of 1 accepts [] and refuses [[]].
    if (stack_.size() >= max_depth_) {
      failure_ = "recursion limit exceeded";
      return false;
    }
    if (stack_.empty()) {
      root_ = std::move(empty);
      stack_.push_back(&root_);
      return true;
    }
    Json& parent = *stack_.back();
    Json* slot;
    if (parent.is_object()) {
      slot = &(parent[pending_key_] = std::move(empty));
    } else {
      parent.push_back(std::move(empty));
      slot = &parent.back();
    }
    stack_.push_back(slot);
    return true;
  }

  std::size_t max_depth_;
  bool big_integers_as_digits_;
  Json root_;
  // The open containers, outermost first. The pointers stay valid because only the innermost one
  // grows: a parent gets no new element until its child has closed.
  std::vector<Json*> stack_;
  std::vector<std::set<std::string>> keys_;
  // Used as soon as the key's value arrives or opens, before a nested object's keys overwrite it.
  std::string pending_key_;
  std::string failure_;
};

}  // namespace

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth, bool big_integers_as_digits) {
  StrictBuilder builder(max_depth, big_integers_as_digits);
  bool ok = false;
  try {
    // The final `true` makes the parser refuse anything but whitespace after the document.
    ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& ex) {
    return error(ex.what());
  }
  if (!ok) return error(builder.failure().empty() ? "invalid JSON" : builder.failure());
  return builder.take();
}

}  // namespace tessaloom
