/*
 * Turns the schema document into entity types by walking struct members and flattening nested
 * structs into leaves with dotted names. entity_types copies the structs, collects the enums'
 * number kinds, then runs one Flattener over Entity and over the structs that hold Entity directly
 * at offset 0. The Flattener recurses between members, structs and array elements, and that
 * recursion shares one path set, depth and visit count, so cyclic or multiplying documents still
 * end. The free functions each build their own Flattener and so start with fresh budgets.
 */
#include "game/schema/entity_types.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tessaloom::game {
namespace {

// An offset and a size can each reach 2^63 - 1, so their sum may not fit 64 signed bits.
__extension__ typedef __int128 i128;

constexpr std::uint64_t kStaticMember = 0x1;
constexpr std::uint64_t kInlineMember = 0x10;

// Gives null for a non-object as well as for an absent key, and the readers here accept null, so
// malformed input falls to defaults instead of throwing.
const Json* member_of(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The view points into the Json's own string, so it must not outlive that value.
std::optional<std::string_view> text_of(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return std::string_view(value->get_ref<const std::string&>());
}

std::string_view text_or_empty(const Json* value) { return text_of(value).value_or(""); }

// Stricter than read_signed_amount, which turns absent and non-integer values into 0: only a real
// integer 0 passes, so a member without an offset, or at 0.0, isn't taken for the base.
bool is_integer_zero(const Json* value) {
  if (!value || !value->is_number_integer()) return false;
  return value->is_number_unsigned() ? value->get<std::uint64_t>() == 0
                                     : value->get<std::int64_t>() == 0;
}

std::string join_path(const std::vector<std::string>& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i) out.push_back('.');
    out += path[i];
  }
  return out;
}

// One flattening: the structs by name (the document's ordered object looks
// keys up linearly), the structs on the current path, and the budgets.
class Flattener {
 public:
  // The index keeps views and pointers into schema.structs, so the structs must be filled in
  // before this runs and stay unchanged while the Flattener lives.
  explicit Flattener(const EntitySchema& schema) : schema_(schema) {
    if (schema.structs.is_object()) {
      for (const auto& [name, object] : schema.structs.get_ref<const Json::object_t&>()) {
        index_.emplace(name, &object);
      }
    }
  }

  // Resolves by the key in the structs object, not by the struct's own "name" field. Null also
  // means a struct the document doesn't define, which callers then treat as plain bytes.
  const Json* struct_named(const Json& descriptor) const {
    if (text_or_empty(member_of(descriptor, "k")) != "struct") return nullptr;
    const auto name = text_of(member_of(descriptor, "name"));
    if (!name) return nullptr;
    const auto it = index_.find(*name);
    return it == index_.end() ? nullptr : it->second;
  }

  // Struct descriptors end in the raw fallback here; only element_kind and flatten_member look
  // inside them.
  ValueKind value_kind(const Json& d) {
    const std::int64_t size = read_signed_amount(member_of(d, "size"));
    // Whatever can't be read keeps its byte count; a negative size becomes 0 so the cast can't
    // wrap to a huge one.
    const ValueKind fallback = raw_kind(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
    const std::string_view k = text_or_empty(member_of(d, "k"));
    if (k == "int") {
      const Json* is_signed = member_of(d, "signed");
      // Only a boolean true makes it signed; a number such as 1 counts as unsigned.
      return int_kind(is_signed && is_signed->is_boolean() && is_signed->get<bool>(), size);
    }
    if (k == "float") {
      if (size == 4) return num_kind(NumberKind::F32);
      if (size == 8) return num_kind(NumberKind::F64);
      return fallback;
    }
    if (k == "bool") return size == 1 ? bool_kind() : fallback;
    if (k == "string" || k == "ptr") return str_kind();
    if (k == "enum") {
      const auto name = text_of(member_of(d, "name"));
      if (name) {
        const auto it = schema_.enum_kinds.find(std::string(*name));
        // The enum's own number kind wins here, and the descriptor's size isn't compared with it.
        if (it != schema_.enum_kinds.end()) return enum_kind(it->second, std::string(*name));
      }
      return int_kind(false, size);
    }
    if (k == "array") {
      const Json* kind = member_of(d, "kind");
      const auto kind_number = read_version(kind);  // a non-negative integer
      const bool counted = kind_number && (*kind_number == 1 || *kind_number == 2);
      if (!counted) return fallback;
      // Array elements nest like structs do: past the depth cap the element
      // is unreadable and its bytes are kept as they are.
      if (depth_ >= kMaxTypeDepth) return fallback;
      const Json* of = member_of(d, "of");
      ++depth_;
      // Without an "of" the element is a null descriptor, which has no kind or size and so gives
      // Array(Raw(0)).
      ValueKind element = element_kind(of ? *of : Json(nullptr));
      --depth_;
      return array_kind(std::move(element));
    }
    return fallback;
  }

  // A struct element becomes Floats(n) when it flattens to n F32 leaves and nothing else, so three
  // floats give Floats(3). One leaf of another kind makes the whole element raw bytes of the
  // descriptor's size.
  ValueKind element_kind(const Json& d) {
    if (const Json* object = struct_named(d)) {
      const std::int64_t size = read_signed_amount(member_of(d, "size"));
      const ValueKind raw = raw_kind(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
      std::vector<EntityMember> leaves;
      if (!enter(d, object)) return raw;
      // Only the leaves' kinds are looked at, so the "_" path and the version -1 are placeholders
      // that never leave this method.
      flatten_struct(*object, {"_"}, std::nullopt, -1, leaves);
      leave(object);
      const bool all_floats =
          !leaves.empty() && std::all_of(leaves.begin(), leaves.end(), [](const EntityMember& m) {
            return m.kind == num_kind(NumberKind::F32);
          });
      return all_floats ? floats_kind(leaves.size()) : raw;
    }
    return value_kind(d);
  }

  void flatten_member(const Json& d, const std::vector<std::string>& path,
                      std::int64_t first_version, std::vector<EntityMember>& out) {
    if (out.size() >= kMaxFlattenedLeaves) return;
    if (const Json* object = struct_named(d)) {
      if (enter(d, object)) {
        flatten_struct(*object, path, std::nullopt, first_version, out);
        leave(object);
        return;
      }
      // A struct that holds itself, or one nested past the depth cap: its
      // bytes become one leaf instead of an endless expansion.
      const std::int64_t size = read_signed_amount(member_of(d, "size"));
      out.push_back({join_path(path),
                     raw_kind(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0))),
                     first_version});
      return;
    }
    out.push_back({join_path(path), value_kind(d), first_version});
  }

  // Members must come in offset order, since one that starts before the end of the last accepted
  // member is dropped as an overlap. The given version passes down to members whose notes hold no
  // number.
  void flatten_members(const Json& members, const std::vector<std::string>& path,
                       std::optional<std::size_t> left_out, std::int64_t first_version,
                       std::vector<EntityMember>& out) {
    if (!members.is_array()) return;
    i128 end = 0;
    std::size_t index = 0;
    for (const Json& member : members) {
      // Counted before any skip, so left_out means the position in the document's array, not among
      // the kept members.
      const std::size_t i = index++;
      // The leaf cap alone isn't enough: nested structs that yield no leaves can multiply without
      // out ever growing, so visits are bounded too.
      if (out.size() >= kMaxFlattenedLeaves || ++visits_ > kMaxFlattenVisits) return;
      const Json* type = member_of(member, "type");
      if (type && type->is_null()) type = nullptr;
      const std::int64_t off = read_signed_amount(member_of(member, "off"));
      const std::uint64_t flags = read_flags(member_of(member, "flags"));
      const std::int64_t size = type ? read_signed_amount(member_of(*type, "size")) : 0;
      // Skipped members leave end alone, so the left-out base or a static member can't push out a
      // real member at the same offset.
      if ((left_out && *left_out == i) || (flags & kStaticMember) || size == 0 ||
          i128{off} < end || !type) {
        continue;
      }
      // Exact: a sum past 64 bits still compares correctly with later offsets.
      end = i128{off} + size;
      // Tested after end has moved: an Allocator gives no leaves but still covers its bytes. One
      // at 20 with size 16 drops a member at 30.
      if (text_or_empty(member_of(*type, "k")) == "struct" &&
          text_or_empty(member_of(*type, "name")) == "Allocator") {
        continue;
      }
      const std::int64_t version =
          first_version_in_notes(member_of(member, "notes")).value_or(first_version);
      const std::string_view name = text_or_empty(member_of(member, "name"));
      // These members add no name of their own, so a field r inside one under path p becomes "p.r"
      // rather than "p.name.r".
      if ((flags & kInlineMember) || name == "undoable_data") {
        flatten_member(*type, path, version, out);
      } else {
        std::vector<std::string> inner = path;
        inner.emplace_back(name);
        flatten_member(*type, inner, version, out);
      }
    }
  }

  void reset_budget() { visits_ = 0; }

 private:
  // Builds the schema text from sign and width and looks it up: 2 bytes unsigned gives "u16",
  // while 3 bytes gives "u24", which is no kind and stays Raw(3).
  ValueKind int_kind(bool is_signed, std::int64_t size) {
    const ValueKind fallback = raw_kind(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
    if (size <= 0 || size > 8) return fallback;  // size * 8 is then no kind's width
    std::string text(is_signed ? "s" : "u");
    text += std::to_string(size * 8);
    const auto kind = number_kind_from_text(text);
    return kind ? num_kind(*kind) : fallback;
  }

  void flatten_struct(const Json& object, const std::vector<std::string>& path,
                      std::optional<std::size_t> left_out, std::int64_t first_version,
                      std::vector<EntityMember>& out) {
    const Json* members = member_of(object, "members");
    if (members) flatten_members(*members, path, left_out, first_version, out);
  }

  // Call leave only after this returns true; a refusal changes neither the path nor the depth.
  bool enter(const Json&, const Json* object) {
    if (depth_ >= kMaxTypeDepth || on_path_.count(object)) return false;
    on_path_.insert(object);
    ++depth_;
    return true;
  }
  void leave(const Json* object) {
    // Taking the struct off the path lets siblings of the same type expand too; only a struct
    // inside itself is refused.
    on_path_.erase(object);
    --depth_;
  }

  const EntitySchema& schema_;
  std::unordered_map<std::string_view, const Json*> index_;
  std::unordered_set<const Json*> on_path_;
  int depth_ = 0;
  std::size_t visits_ = 0;
};

}  // namespace

// Absent, non-integer and too large values all read as 0. For a size that means the member is
// dropped, for an offset that it sits at the start.
std::int64_t read_signed_amount(const Json* value) {
  if (!value || !value->is_number_integer()) return 0;
  if (value->is_number_unsigned()) {
    const std::uint64_t v = value->get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? 0
               : static_cast<std::int64_t>(v);
  }
  return value->get<std::int64_t>();
}

// Unlike read_signed_amount this keeps the full unsigned range, so a set top bit survives;
// negative values read as no flags.
std::uint64_t read_flags(const Json* value) {
  if (!value || !value->is_number_integer()) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const std::int64_t v = value->get<std::int64_t>();
  return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

// Keeps "no version" apart from version 0: null, fractional and negative values give none.
std::optional<std::uint64_t> read_version(const Json* value) {
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const std::int64_t v = value->get<std::int64_t>();
  if (v < 0) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

std::optional<std::int64_t> first_version_in_notes(const Json* notes) {
  if (!notes || !notes->is_array()) return std::nullopt;
  std::string text;
  bool first = true;
  for (const Json& note : *notes) {
    if (!note.is_string()) continue;
    // The space keeps digits of neighbouring notes apart: "1" and "2" read as 1, not 12.
    if (!first) text.push_back(' ');
    first = false;
    text += note.get_ref<const std::string&>();
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto start = std::find_if(text.begin(), text.end(), digit);
  if (start == text.end()) return std::nullopt;
  std::int64_t value = 0;
  for (auto it = start; it != text.end() && digit(*it); ++it) {
    const int d = *it - '0';
    // Checked before multiplying, since signed overflow is undefined. At 922337203685477580 a next
    // digit 7 still fits and gives the maximum, while 8 is refused.
    if (value > (std::numeric_limits<std::int64_t>::max() - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

ValueKind value_kind(const EntitySchema& schema, const Json& descriptor) {
  return Flattener(schema).value_kind(descriptor);
}

ValueKind element_kind(const EntitySchema& schema, const Json& descriptor) {
  return Flattener(schema).element_kind(descriptor);
}

std::vector<EntityMember> flatten_member(const EntitySchema& schema, const Json& descriptor,
                                         const std::vector<std::string>& path,
                                         std::int64_t first_version) {
  std::vector<EntityMember> out;
  Flattener(schema).flatten_member(descriptor, path, first_version, out);
  return out;
}

std::vector<EntityMember> flatten_members(const EntitySchema& schema, const Json& members,
                                          const std::vector<std::string>& path,
                                          std::optional<std::size_t> left_out,
                                          std::int64_t first_version) {
  std::vector<EntityMember> out;
  Flattener(schema).flatten_members(members, path, left_out, first_version, out);
  return out;
}

Result<EntitySchema> entity_types(const GameSchema& document) {
  const Json* structs = member_of(document, "structs");
  if (!structs || !structs->is_object()) return Error{"the schema has no structs"};
  EntitySchema schema;
  schema.structs = *structs;
  if (const Json* enums = member_of(document, "enums"); enums && enums->is_object()) {
    for (const auto& [name, object] : enums->items()) {
      const auto text = text_of(member_of(object, "int"));
      if (!text) continue;
      // An enum with an unknown number text isn't stored, so value_kind later treats it like a
      // missing one and uses the descriptor's size as an unsigned integer.
      if (const auto kind = number_kind_from_text(*text)) schema.enum_kinds.emplace(name, *kind);
    }
  }

  // Built only now because its index points into schema.structs, which must not be reassigned from
  // here on. Adding to schema.types below doesn't disturb it.
  Flattener flattener(schema);
  const Json* entity = member_of(schema.structs, "Entity");
  if (!entity) return Error{"the game's Entity type wasn't found"};
  {
    EntityType base;
    base.version = read_version(member_of(*entity, "version"));
    if (const Json* members = member_of(*entity, "members")) {
      flattener.flatten_members(*members, {}, std::nullopt, -1, base.members);
    }
    schema.types.emplace("", std::move(base));
  }

  // Keys in byte order, so of two variants named alike the first key wins.
  std::vector<std::pair<std::string_view, const Json*>> keyed;
  keyed.reserve(schema.structs.size());
  for (const auto& [key, value] : schema.structs.get_ref<const Json::object_t&>()) {
    keyed.emplace_back(key, &value);
  }
  std::sort(keyed.begin(), keyed.end());
  for (const auto& [key, object_pointer] : keyed) {
    if (key == "Entity") continue;
    const Json& object = *object_pointer;
    const Json* members = member_of(object, "members");
    if (!members || !members->is_array()) continue;
    std::optional<std::size_t> base_member;
    for (std::size_t i = 0; i < members->size(); ++i) {
      const Json& m = (*members)[i];
      const Json* type = member_of(m, "type");
      // Only a direct Entity at offset 0 counts, so a struct whose first member is itself derived
      // from Entity isn't listed.
      if (is_integer_zero(member_of(m, "off")) && type &&
          text_or_empty(member_of(*type, "k")) == "struct" &&
          text_or_empty(member_of(*type, "name")) == "Entity") {
        base_member = i;
        break;
      }
    }
    if (!base_member) continue;
    const std::string name(text_or_empty(member_of(object, "name")));
    // Also skips structs without a name, because the empty name is already taken by the base type.
    if (schema.types.count(name)) continue;
    EntityType type;
    type.version = read_version(member_of(object, "version"));
    // The visit count runs on across calls, so without this reset earlier types would use up the
    // budget of later ones.
    flattener.reset_budget();
    // The base member is left out, so a type lists only its own members and Entity's stay under
    // the empty name.
    flattener.flatten_members(*members, {}, base_member, -1, type.members);
    schema.types.emplace(name, std::move(type));
  }
  return schema;
}

}  // namespace tessaloom::game
