/*
 * Builds the schema document in a fixed order: parse the image, find .rdata, scan it for struct
 * and enum candidates, name them, then emit them. The Emitter works through a stack of pending
 * records, and describing a member's type can push the struct or enum it ends in, so types the
 * scan did not find reach the output too. Naming and emission share one map from address to name,
 * which is why naming has to finish first. Output entries are keyed by name, and the first record
 * emitted under a name keeps it.
 */
#include "game/schema/game_schema.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/schema/exe_image.h"
#include "game/schema/schema_json.h"
#include "game/schema/type_names.h"
#include "game/schema/type_records.h"
#include "game/schema/type_scan.h"

namespace tessaloom::game {
namespace {

constexpr const char* kNoRdata = "gloamreach.exe has no .rdata section";
constexpr const char* kUnreadableTypes = "couldn't read the game's types from gloamreach.exe";

// A record waiting to be emitted. The kind must match what lies at the address, since it alone
// decides how the record is read.
struct Pending {
  RecordKind kind;
  std::uint64_t address;
};

// Sum of a record address and a field offset, or none if it would wrap. The test comes before the
// addition: UINT64_MAX - 7 plus 8 would give 0.
std::optional<std::uint64_t> add(std::uint64_t a, std::uint64_t b) {
  if (a > UINT64_MAX - b) return std::nullopt;
  return a + b;
}

// Emits the struct and enum objects, following the types that members name.
class Emitter {
 public:
  Emitter(TypeRecordReader& reader, NameMap& names) : reader_(reader), names_(names) {}

  void run(std::vector<Pending> pending) {
    pending_ = std::move(pending);
    // Ends even when structs refer to each other: a struct whose name is already emitted returns
    // before its members are described, so it pushes nothing.
    while (!pending_.empty()) {
      // Copied out before the pop, because emitting can push to the same vector and move its
      // storage.
      const Pending next = pending_.back();
      pending_.pop_back();
      if (next.kind == RecordKind::Enum) {
        emit_enum(next.address);
      } else {
        emit_struct(next.address);
      }
    }
  }

  Json take_structs() { return sorted_object(structs_); }
  Json take_enums() { return sorted_object(enums_); }

 private:
  // The cached outcome for one type address. No descriptor means the type was unreadable, which
  // the document shows as null.
  struct Described {
    std::optional<Json> descriptor;
    std::optional<Pending> named;  // the struct or enum the chain ends in
  };

  // Moves the values out and empties the map, so a second call gives an empty object. Entries are
  // appended without looking for an equal key, which works because the map has already made the
  // keys unique and put them in byte order.
  static Json sorted_object(std::map<std::string, Json>& entries) {
    Json out = Json::object();
    auto& object = out.get_ref<Json::object_t&>();
    object.reserve(entries.size());
    for (auto& [key, value] : entries) object.push_back({key, std::move(value)});
    entries.clear();
    return out;
  }

  // A name given to a scanned record wins. A struct reached only through a member gets its cleaned
  // name here, and storing it makes later lookups of that address agree.
  std::optional<std::string> struct_name_at(std::uint64_t address) {
    if (const auto it = names_.find(address); it != names_.end()) return it->second;
    const StructRecord* record = reader_.struct_record(address);
    if (!record) return std::nullopt;
    std::string name = clean_type_name(record->name, address);
    names_.emplace(address, name);
    return name;
  }

  // An empty stored name counts as none here, and a name cleaned from the record is not stored,
  // unlike in struct_name_at.
  std::optional<std::string> enum_name_at(std::uint64_t address) {
    if (const auto it = names_.find(address); it != names_.end() && !it->second.empty()) {
      return it->second;
    }
    const EnumRecord* record = reader_.enum_record(address);
    if (!record) return std::nullopt;
    return clean_type_name(record->name, address);
  }

  void emit_enum(std::uint64_t address) {
    const auto name = enum_name_at(address);
    if (!name || enums_.count(*name)) return;
    const EnumRecord* record = reader_.enum_record(address);
    if (!record) return;
    Json values = Json::array();
    for (const EnumValue& v : record->values) {
      // Values go out as signed 64-bit numbers: all 64 bits set becomes -1, while 0xFFFFFFFF stays
      // 4294967295.
      values.push_back(Json::array({v.name, static_cast<std::int64_t>(v.value)}));
    }
    Json object = Json::object();
    // Keys are assigned in ascending order, here and for structs, because the document is not
    // sorted again afterwards.
    object["flags"] = record->is_flags;
    object["int"] = record->int_type;
    // The record's own name, which can differ from the key: the entry Foo__2 still says Foo.
    object["name"] = record->name;
    object["values"] = std::move(values);
    enums_.emplace(*name, std::move(object));
  }

  void emit_struct(std::uint64_t address) {
    const auto name = struct_name_at(address);
    if (!name || structs_.count(*name)) return;
    const StructRecord* record = reader_.struct_record(address);
    if (!record) return;
    Json members = Json::array();
    for (const MemberRecord& m : record->members) {
      Json notes = Json::array();
      for (const std::string& note : m.notes) notes.push_back(note);
      Json member = Json::object();
      member["flags"] = m.flags;
      member["name"] = m.name;
      member["notes"] = std::move(notes);
      member["off"] = static_cast<std::int64_t>(m.offset);
      // The record is still in use while this call may ask the reader for other records, so the
      // reader's pointers have to stay valid across such calls.
      member["type"] = member_type(m.type_address);
      members.push_back(std::move(member));
    }
    Json object = Json::object();
    object["members"] = std::move(members);
    object["name"] = record->name;
    object["size"] = static_cast<std::int64_t>(record->size);
    object["version"] = record->version ? Json(*record->version) : Json(nullptr);
    structs_.emplace(*name, std::move(object));
  }

  // A member's type descriptor, or null. Thousands of members name the same
  // few types, so each address is described once; the struct or enum it ends
  // in is queued again on every use, exactly as describing it anew would.
  Json member_type(std::uint64_t address) {
    auto it = described_.find(address);
    if (it == described_.end()) {
      Described d;
      std::vector<std::uint64_t> chain;
      d.descriptor = type_descriptor(address, 0, chain, d.named);
      // An unreadable type queues nothing, so a null descriptor never brings a struct or enum with
      // it.
      if (!d.descriptor) d.named.reset();
      // The descriptor is filled with k first and the rest as it is learned, so its keys are put
      // in order once, before it is cached.
      if (d.descriptor) *d.descriptor = with_sorted_keys(*d.descriptor);
      it = described_.emplace(address, std::move(d)).first;
    }
    if (it->second.named) pending_.push_back(*it->second.named);
    return it->second.descriptor ? *it->second.descriptor : Json(nullptr);
  }

  // Describes the record at an address and recurses into what a pointer or array refers to. Any
  // failed read gives none, and that passes up through every level, so one bad element makes the
  // whole member type null. Depth counts pointer and array steps: an int behind 64 pointers is
  // reached at depth 64 and passes, behind 65 it fails. The last parameter receives the struct or
  // enum at the end of the chain, if there is one.
  std::optional<Json> type_descriptor(std::uint64_t address, int depth,
                                      std::vector<std::uint64_t>& chain,
                                      std::optional<Pending>& named) {
    if (depth > kMaxTypeDepth) return std::nullopt;
    const auto resolved = reader_.resolve_alias(address);
    if (!resolved) return std::nullopt;
    // A pointer or array that reaches itself again has no end: unreadable.
    if (std::find(chain.begin(), chain.end(), *resolved) != chain.end()) return std::nullopt;
    // The address after aliases are followed. The chain holds these too, so a loop that passes
    // through an alias is still noticed.
    const std::uint64_t at = *resolved;
    const auto tag = read_u32(reader_.image(), at);
    const auto size_at = add(at, kRecordSize);
    const auto size = size_at ? read_u64(reader_.image(), *size_at) : std::nullopt;
    if (!tag || !size) return std::nullopt;
    const auto field = [&](std::uint64_t offset) { return add(at, offset); };

    Json d = Json::object();
    // Stays in place for a tag with no case below, so such a type still appears with its tag and
    // size instead of as null.
    d["k"] = "unknown";
    d["tag"] = *tag;
    d["size"] = static_cast<std::int64_t>(*size);
    switch (*tag) {
      case kTagInt: {
        const auto a = field(kIntSigned);
        const auto is_signed = a ? read_u8(reader_.image(), *a) : std::nullopt;
        if (!is_signed) return std::nullopt;
        d["k"] = "int";
        d["signed"] = *is_signed != 0;
        break;
      }
      case kTagFloat: d["k"] = "float"; break;
      case kTagBool: d["k"] = "bool"; break;
      case kTagString: d["k"] = "string"; break;
      case kTagProc: d["k"] = "proc"; break;
      case kTagAny: d["k"] = "any"; break;
      case kTagType: d["k"] = "type"; break;
      case kTagPointer: {
        const auto a = field(kPointerTo);
        const auto to = a ? read_u64(reader_.image(), *a) : std::nullopt;
        if (!to) return std::nullopt;
        d["k"] = "ptr";
        // A zero target is a readable pointer to nothing stated, so it gets a null "to" and does
        // not fail like a bad address.
        if (*to == 0) {
          d["to"] = nullptr;
        } else {
          chain.push_back(at);
          auto inner = type_descriptor(*to, depth + 1, chain, named);
          // Popped before the result is tested, so the chain holds just the records above the
          // current one on success and failure alike.
          chain.pop_back();
          if (!inner) return std::nullopt;
          d["to"] = std::move(*inner);
        }
        break;
      }
      case kTagStruct: {
        const auto name = struct_name_at(at);
        if (!name) return std::nullopt;
        d["k"] = "struct";
        d["name"] = *name;
        // Only the name goes into the descriptor; the members follow when the queued record is
        // emitted. That is why a struct with a pointer to itself does not recurse here.
        named = Pending{RecordKind::Struct, at};
        break;
      }
      case kTagArray: {
        const auto kind_at = field(kArrayKind);
        const auto count_at = field(kArrayCount);
        const auto of_at = field(kArrayOf);
        const auto kind = kind_at ? read_u16(reader_.image(), *kind_at) : std::nullopt;
        const auto count = count_at ? read_u64(reader_.image(), *count_at) : std::nullopt;
        const auto of = of_at ? read_u64(reader_.image(), *of_at) : std::nullopt;
        if (!kind || !count || !of) return std::nullopt;
        chain.push_back(at);
        auto element = type_descriptor(*of, depth + 1, chain, named);
        chain.pop_back();
        if (!element) return std::nullopt;
        d["k"] = "array";
        d["kind"] = *kind;
        d["count"] = static_cast<std::int64_t>(*count);
        d["of"] = std::move(*element);
        break;
      }
      case kTagEnum: {
        const auto name = enum_name_at(at);
        const auto int_at = field(kEnumIntType);
        const auto int_address = int_at ? read_u64(reader_.image(), *int_at) : std::nullopt;
        const auto int_type = int_address ? reader_.int_type_text(*int_address) : std::nullopt;
        if (!name || !int_type) return std::nullopt;
        d["k"] = "enum";
        d["name"] = *name;
        d["int"] = *int_type;
        named = Pending{RecordKind::Enum, at};
        break;
      }
      default: break;
    }
    return d;
  }

  TypeRecordReader& reader_;
  NameMap& names_;
  std::vector<Pending> pending_;
  // Ordered maps, because sorted_object relies on their key order.
  std::map<std::string, Json> structs_;
  std::map<std::string, Json> enums_;
  // Keyed by the address the member gives, before aliases are followed, so an alias and its target
  // have separate entries.
  std::unordered_map<std::uint64_t, Described> described_;
};

Result<GameSchema> read_schema(std::span<const std::uint8_t> exe, std::string_view exe_sha256) {
  auto image = read_exe_image(exe);
  if (!image) return image.error();
  // Takes the first match in header order. The exact comparison works because the section name has
  // lost its padding zeros.
  const auto rdata = std::find_if(image->sections.begin(), image->sections.end(),
                                  [](const ImageSection& s) { return s.name == ".rdata"; });
  if (rdata == image->sections.end()) return Error{kNoRdata};

  const auto struct_candidates = scan_type_records(*image, *rdata, kTagStruct);
  const auto enum_candidates = scan_type_records(*image, *rdata, kTagEnum);

  // The reader works on this image, which stays in this frame until emission is done.
  TypeRecordReader reader(*image);
  NameMap names;
  // A candidate that can't be named fails the whole read, whereas an unreadable type that a member
  // refers to only becomes null.
  if (!name_records(reader, RecordKind::Struct, struct_candidates, names) ||
      !name_records(reader, RecordKind::Enum, enum_candidates, names)) {
    return Error{kUnreadableTypes};
  }

  // Emission takes pairs from the end, so the last enum candidate goes first.
  std::vector<Pending> pending;
  for (const auto& c : struct_candidates) {
    for (const auto a : c.addresses) pending.push_back({RecordKind::Struct, a});
  }
  for (const auto& c : enum_candidates) {
    for (const auto a : c.addresses) pending.push_back({RecordKind::Enum, a});
  }
  // Types pushed during emission are taken before the candidates still waiting, and that order
  // decides which record gets a name that two of them share.
  Emitter emitter(reader, names);
  emitter.run(std::move(pending));

  GameSchema schema = Json::object();
  schema["enums"] = emitter.take_enums();
  schema["exe_sha256"] = std::string(exe_sha256);
  schema["format"] = kGameSchemaFormat;
  schema["structs"] = emitter.take_structs();
  return schema;
}

}  // namespace

Result<GameSchema> read_game_schema(std::span<const std::uint8_t> exe, std::string_view exe_sha256) {
  // The budgets bound what a file can make the reader keep, but the output
  // itself still grows with the file; running out of memory is this file's
  // types being unreadable here, not a failure that may end the pool thread.
  try {
    return read_schema(exe, exe_sha256);
  } catch (const std::bad_alloc&) {
    return Error{kUnreadableTypes};
  }
}

}  // namespace tessaloom::game
