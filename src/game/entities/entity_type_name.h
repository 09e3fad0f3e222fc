// An entity's type name, shared by every entity of that type: a file read
// names its types once, and its entities hold the same text instead of a
// copy each (a file with one long type name and many records would
// otherwise hold that name once per record). It still behaves as text:
// built from any string, compared and printed by its characters.
#pragma once

#include <fmt/format.h>

#include <compare>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaloom::game {

class EntityTypeName {
 public:
  EntityTypeName() = default;
  EntityTypeName(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  EntityTypeName(std::string_view text) : EntityTypeName(std::string(text)) {}
  EntityTypeName(const char* text) : EntityTypeName(std::string(text)) {}

  const std::string& str() const { return text_ ? *text_ : empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }

  friend bool operator==(const EntityTypeName& a, const EntityTypeName& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }
  friend bool operator==(const EntityTypeName& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const EntityTypeName& a, const char* b) { return a.str() == b; }
  friend bool operator==(const EntityTypeName& a, const std::string& b) { return a.str() == b; }
  friend std::strong_ordering operator<=>(const EntityTypeName& a, const EntityTypeName& b) {
    return a.str() <=> b.str();
  }
  friend std::ostream& operator<<(std::ostream& out, const EntityTypeName& name) { return out << name.str(); }

 private:
  static const std::string& empty() {
    static const std::string none;
    return none;
  }

  std::shared_ptr<const std::string> text_;
};

}  // namespace tessaloom::game

template <>
struct fmt::formatter<tessaloom::game::EntityTypeName> : fmt::formatter<std::string_view> {
  auto format(const tessaloom::game::EntityTypeName& name, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(name.str(), ctx);
  }
};
