#include "common/json_text.h"

#include <array>
#include <utility>

namespace tessaloom {
namespace {

// What nlohmann expects after a token it couldn't read, by the context its
// text names; no context it quotes input in has more than one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kExpectations = {{
    {"while parsing value - ", "; expected end of input"},
    {"while parsing array - ", "; expected ']'"},
    {"while parsing object - ", "; expected '}'"},
    {"while parsing object key - ", "; expected string literal"},
    {"while parsing object separator - ", "; expected ':'"},
}};

}  // namespace

std::string dump_json(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string parse_failure_text(const nlohmann::detail::exception& failure) {
  std::string text = failure.what();
  constexpr std::string_view kQuote = "; last read: '";
  const std::size_t from = text.find(kQuote);
  if (from == std::string::npos) return text;
  // The quoted bytes can hold anything, "'; expected " too, so nothing after
  // them is copied: the expectation is the one its context allows, given
  // when the text ends with it (after the quote's closing "'").
  const std::string_view own(text.data(), from);
  std::string_view expectation;
  for (const auto& [context, expected] : kExpectations) {
    if (own.find(context) != std::string_view::npos) expectation = expected;
  }
  const std::string_view whole = text;
  const bool expected = !expectation.empty() && whole.size() >= from + kQuote.size() + 1 + expectation.size() &&
                        whole.ends_with(expectation) && whole[whole.size() - expectation.size() - 1] == '\'';
  text.resize(from);
  if (expected) text += expectation;
  return text;
}

}  // namespace tessaloom
