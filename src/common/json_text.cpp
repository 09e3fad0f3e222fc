#include "common/json_text.h"

namespace tessaloom {

std::string dump_json(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string parse_failure_text(const nlohmann::detail::exception& failure) {
  std::string text = failure.what();
  constexpr std::string_view kQuote = "; last read: '";
  const std::size_t from = text.find(kQuote);
  if (from == std::string::npos) return text;
  // An expectation may follow the quote; the quoted bytes can hold anything,
  // so the last one is nlohmann's own.
  constexpr std::string_view kExpected = "'; expected ";
  const std::size_t expected = text.rfind(kExpected);
  const std::string rest = expected != std::string::npos && expected >= from + kQuote.size()
                               ? text.substr(expected + 1)
                               : std::string();
  text.resize(from);
  return text + rest;
}

}  // namespace tessaloom
