/*
 * Gives a name to the address of each struct or enum record among the candidates. The records
 * under one raw name are grouped into variants of equal layout, and the variants are ranked. The
 * first takes the cleaned name and the others get a number after it, so different layouts of one
 * name stay apart while copies of one layout share a name.
 */
#include "game/schema/type_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/schema/unicode_alnum.h"
#include "game/schema/utf8_lossy.h"

namespace tessaloom::game {
namespace {

// One distinct layout found under a candidate's name. The address list is never empty once the
// grouping is done, which the ranking relies on when it takes the front.
struct Variant {
  std::vector<std::uint64_t> addresses;  // in the order met
  bool has_version = false;
  std::size_t entries = 0;  // members or values of the first record
};

// Members must agree in order as well as in content. The version isn't compared, so a versioned
// and an unversioned copy of one layout fall into the same variant.
bool same_struct(TypeRecordReader& reader, const StructRecord& a, const StructRecord& b) {
  if (a.size != b.size || a.members.size() != b.members.size()) return false;
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    const MemberRecord& x = a.members[i];
    const MemberRecord& y = b.members[i];
    if (x.name != y.name || x.offset != y.offset || x.flags != y.flags) return false;
    // Two unreadable member types count as the same; one readable one not.
    if (reader.type_shape(x.type_address) != reader.type_shape(y.type_address)) return false;
  }
  return true;
}

// The same values in another order make a different enum.
bool same_enum(const EnumRecord& a, const EnumRecord& b) {
  if (a.int_type != b.int_type || a.values.size() != b.values.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (a.values[i].name != b.values[i].name || a.values[i].value != b.values[i].value) return false;
  }
  return true;
}

}  // namespace

// Each character that isn't a letter or digit becomes one underscore: "a::b<int>" gives
// "a__b_int_". A leading ASCII digit gets a prefix, so "3d" gives "anon_3d", and an empty name at
// address 0x1f gives "anon_1f".
std::string clean_type_name(std::string_view name, std::uint64_t address) {
  std::u32string cleaned = decode_utf8_lossy(name);
  for (char32_t& c : cleaned) {
    if (!is_unicode_alnum(c)) c = U'_';
  }
  if (cleaned.empty()) return fmt::format("anon_{:x}", address);
  std::string text = encode_utf8(cleaned);
  if (text[0] >= '0' && text[0] <= '9') text.insert(0, "anon_");
  return text;
}

// Stops with false at the first record that can't be read; names given to earlier candidates stay
// in the map.
bool name_records(TypeRecordReader& reader, RecordKind kind,
                  const std::vector<TypeCandidate>& candidates, NameMap& names) {
  for (const TypeCandidate& candidate : candidates) {
    std::vector<Variant> variants;
    if (kind == RecordKind::Struct) {
      // Runs parallel to variants: firsts[v] is the record that opened variants[v]. The pointers
      // are used across later reader calls, so the reader must keep its records in place.
      std::vector<const StructRecord*> firsts;
      for (const std::uint64_t address : candidate.addresses) {
        const StructRecord* record = reader.struct_record(address);
        if (!record) return false;
        std::size_t v = 0;
        while (v < variants.size() && !same_struct(reader, *firsts[v], *record)) ++v;
        if (v == variants.size()) {
          variants.push_back({{}, false, record->members.size()});
          firsts.push_back(record);
        }
        variants[v].addresses.push_back(address);
        // One versioned record marks the whole variant, even when the first one met had no
        // version.
        variants[v].has_version |= record->version.has_value();
      }
    } else {
      // Enum variants keep has_version false, so the number of values and then the address rank
      // them.
      std::vector<const EnumRecord*> firsts;
      for (const std::uint64_t address : candidate.addresses) {
        const EnumRecord* record = reader.enum_record(address);
        if (!record) return false;
        std::size_t v = 0;
        while (v < variants.size() && !same_enum(*firsts[v], *record)) ++v;
        if (v == variants.size()) {
          variants.push_back({{}, false, record->values.size()});
          firsts.push_back(record);
        }
        variants[v].addresses.push_back(address);
      }
    }
    // A versioned variant is the one the game's files are written with, so it
    // takes the plain name; then the richest layout; then the first met.
    std::stable_sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) {
      // A versioned layout with 3 members goes before an unversioned one with 5.
      if (a.has_version != b.has_version) return a.has_version;
      if (a.entries != b.entries) return a.entries > b.entries;
      return a.addresses.front() < b.addresses.front();
    });
    const std::string base = clean_type_name(candidate.name, variants.front().addresses.front());
    for (std::size_t i = 0; i < variants.size(); ++i) {
      // Numbering starts at 2 for the second variant: "Item", "Item__2", "Item__3".
      const std::string name = i == 0 ? base : fmt::format("{}__{}", base, i + 1);
      for (const std::uint64_t address : variants[i].addresses) names[address] = name;
    }
  }
  return true;
}

}  // namespace tessaloom::game
