/*
 * Builds small executables in memory, reads them with read_game_schema and checks the document or
 * the error text. Tests place records with a GameExeBuilder, which returns each record's address
 * for members and later overwrites to use; some then overwrite one field to damage a record. Most
 * go through read_ok or error_of. read_ok reports a failure but still returns an empty object, so
 * the checks after it go on against an empty document.
 */
#include "game/schema/game_schema.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/allocation_meter.h"
#include "testing/game_exe.h"
#include "testing/game_exe_sample.h"

namespace tessaloom::game {
namespace {

using testing::ExeLayout;
using testing::ExeMember;
using testing::ExeSection;
using testing::ExeStruct;
using testing::GameExeBuilder;

// Any text would do, since the reader copies it without comparing it to the file.
constexpr const char* kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The error texts are written out again here, so a change of wording in the reader makes these
// tests fail.
constexpr const char* kNotWindows = "gloamreach.exe isn't a 64-bit Windows program";
constexpr const char* kNoRdata = "gloamreach.exe has no .rdata section";
constexpr const char* kUnreadable = "couldn't read the game's types from gloamreach.exe";

Result<GameSchema> read(const std::vector<std::uint8_t>& exe) { return read_game_schema(exe, kSha); }

GameSchema read_ok(const GameExeBuilder& b, const ExeLayout& layout = {}) {
  auto r = read(b.build(layout));
  EXPECT_TRUE(r) << (r ? "" : r.error().text);
  return r ? *r : Json::object();
}

// A builder holding one struct Thing with an int member, so a test can see
// whether the records it places are found.
struct OneStruct {
  GameExeBuilder b;
  std::uint64_t thing = 0;
  // The int record is placed while the argument is being built, so Thing comes after it and is the
  // last record in the section.
  OneStruct() { thing = b.struct_type({"Thing", 4, {{"n", b.int_type(4, false), 0}}}); }
};

std::string error_of(const std::vector<std::uint8_t>& exe) {
  auto r = read(exe);
  return r ? "no error" : r.error().text;
}

TEST(ReadGameSchema, RefusesFilesThatAreNotSixtyFourBitWindowsPrograms) {
  OneStruct s;
  const auto good = s.b.build();
  auto no_mz = good;
  no_mz[0] = 'X';
  auto bad_pe = good;
  // The signature starts at 0x80, so this turns its second letter from E into X.
  bad_pe[0x81] = 'X';
  auto short_e = good;  // e points past the end
  // The offset is little-endian, so these two bytes change it from 0x80 to 0xFFF0.
  short_e[0x3C] = 0xF0;
  short_e[0x3D] = 0xFF;
  // One byte short of the 64 that the DOS header needs; its MZ is intact, so only the length can
  // refuse it.
  std::vector<std::uint8_t> tiny(good.begin(), good.begin() + 63);
  std::vector<std::uint8_t> one(good.begin(), good.begin() + 1);

  EXPECT_EQ(error_of(tiny), kNotWindows);
  EXPECT_EQ(error_of(one), kNotWindows);
  EXPECT_EQ(error_of({}), kNotWindows);
  EXPECT_EQ(error_of(no_mz), kNotWindows);
  EXPECT_EQ(error_of(bad_pe), kNotWindows);
  EXPECT_EQ(error_of(short_e), kNotWindows);
  // 0x10B marks the optional header of a 32-bit program, which is refused even though the rest is
  // well formed.
  EXPECT_EQ(error_of(s.b.build({.optional_magic = 0x10B})), kNotWindows);
  // The section table starts at 0x80 + 0x18 + 0xF0 = 0x188; two headers of 40.
  EXPECT_EQ(error_of(s.b.build({.truncate_to = 0x188 + 40 + 20})), kNotWindows);
  // The second header is cut after 16 bytes here, which leaves its name and two of four fields;
  // the cut at 20 above leaves three. Either way a field can't be read.
  EXPECT_EQ(error_of(s.b.build({.truncate_to = 0x188 + 40 + 8 + 8})), kNotWindows);
  // Both headers are whole, but the section data is gone. That is no error: there is just nothing
  // to scan.
  EXPECT_EQ(error_of(s.b.build({.truncate_to = 0x188 + 40 + 40})), "no error");
}

TEST(ReadGameSchema, ScansOnlyASectionNamedExactlyRdata) {
  OneStruct s;
  // One name differs only in case, one is a character too long, one a character too short, and one
  // is empty.
  for (const char* name : {".RDATA", ".rdata1", ".rdat", ""}) {
    EXPECT_EQ(error_of(s.b.build({.rdata_name = name})), kNoRdata) << name;
  }
  // The name field holds ".rdata" and two zero bytes.
  EXPECT_TRUE(read_ok(s.b)["structs"].contains("Thing"));
  // Of two sections named .rdata the first in the table is scanned; the
  // other still serves reads at its addresses.
  ExeLayout two;
  // The extra section is 256 zero bytes placed ahead of the real one. An empty result, not an
  // error, shows that the scan looked there and did not go on to the second .rdata.
  two.sections_first.push_back(ExeSection{".rdata", std::vector<std::uint8_t>(256), {}, {}, {}});
  EXPECT_EQ(read_ok(s.b, two)["structs"], Json::object());
}

TEST(ReadGameSchema, SectionSizeIsTheSmallerOfVirtualAndRawSize) {
  OneStruct s;
  // A virtual size of zero falls back to the raw size, so the whole section is still scanned.
  EXPECT_TRUE(read_ok(s.b, {.rdata_virtual_size = 0})["structs"].contains("Thing"));
  // Thing is the last record placed; a section that ends before it hides it.
  const auto before_thing = static_cast<std::uint32_t>(s.thing - s.b.rdata_address());
  EXPECT_FALSE(read_ok(s.b, {.rdata_virtual_size = before_thing})["structs"].contains("Thing"));
  // Raw data beyond the end of the file: nothing to scan, and no error.
  const auto empty = read_ok(s.b, {.rdata_raw_offset = 0x7FFFFFF0});
  EXPECT_EQ(empty["structs"], Json::object());
  EXPECT_EQ(empty["enums"], Json::object());
}

TEST(ReadGameSchema, KeepsOnlyRecordsThatPassEveryScanTest) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  // The limits are tested in pairs, the last value kept and the first one dropped: 63 and 64
  // characters, sizes 0xFFFFFF and 0x1000000, 19,999 and 20,000 members.
  const std::string longest(63, 'N');
  b.struct_type({longest, 1, {}});
  b.struct_type({std::string(64, 'L'), 1, {}});
  // The scan drops names like these instead of cleaning them; cleaning is for types that members
  // lead to.
  b.struct_type({"Has-Dash", 1, {}});
  b.struct_type({"Caf\xC3\xA9", 1, {}});
  b.struct_type({"3DView", 1, {}});
  b.struct_type({"_Under", 1, {}});
  b.struct_type({"Largest", 0xFFFFFF, {}});
  b.struct_type({"TooLarge", 0x1000000, {}});
  b.struct_type({"ManyMembers", 1, std::vector<ExeMember>(19'999, ExeMember{"", u8, 0})});
  b.struct_type({"TooManyMembers", 1, std::vector<ExeMember>(20'000, ExeMember{"", u8, 0})});
  const auto outside = b.struct_type({"MembersOutside", 1, {{"a", u8, 0}}});
  // The field at offset 72 holds the address of the member array. With it pointing nowhere the
  // record is no candidate at all, so the read still succeeds without it.
  b.write_u64(outside + 72, 0x10);  // member array in no section
  const auto enum_outside = b.enum_type("Seen_Enum", u8, {{"A", 1}});
  (void)enum_outside;

  const auto schema = read_ok(b);
  const auto& structs = schema["structs"];
  for (const std::string& found : {longest, std::string("_Under"), std::string("Largest"),
                                   std::string("ManyMembers")}) {
    EXPECT_TRUE(structs.contains(found)) << found;
  }
  // Has_Dash and anon_3DView are what cleaning would have made of two of the names, so their
  // absence shows that the records were dropped, not renamed.
  for (const char* missing : {"Has-Dash", "Has_Dash", "Caf\xC3\xA9", "3DView", "anon_3DView",
                              "TooLarge", "TooManyMembers", "MembersOutside"}) {
    EXPECT_FALSE(structs.contains(missing)) << missing;
  }
  EXPECT_FALSE(structs.contains(std::string(64, 'L')));
  EXPECT_TRUE(schema["enums"].contains("Seen_Enum"));
}

TEST(ReadGameSchema, DescribesEveryKindOfType) {
  GameExeBuilder b;
  const auto s16 = b.int_type(2, true);
  const auto u32 = b.int_type(4, false);
  const auto other = b.struct_type({"Other", 8, {{"v", u32, 0}}});
  const auto e = b.enum_type("Mode", s16, {{"A", 0}});
  auto alias_chain = u32;
  // After 32 links the int is still reached. One link more is too many, and the expected text then
  // shows an unknown type with tag 18 and size 0, not null.
  for (int i = 0; i < 32; ++i) alias_chain = b.alias_of(alias_chain);
  const auto too_long_alias = b.alias_of(alias_chain);  // 33 links
  // The element address 0x10 lies in no section, so the array as a whole becomes null.
  const auto bad_element = b.array_of(0x10, 1, 3, 24);
  // Its own address is known only once it is placed, so it starts with a null target, and the
  // target at offset 16 is then overwritten.
  const auto self_pointer = b.pointer_to(0);
  b.write_u64(self_pointer + 16, self_pointer);

  const std::vector<std::pair<std::string, std::uint64_t>> members = {
      {"i", s16},
      {"f", b.float_type(4)},
      {"b", b.bool_type()},
      {"s", b.string_type()},
      {"p_null", b.pointer_to(0)},
      {"p_int", b.pointer_to(u32)},
      {"proc", b.proc_type()},
      {"any", b.any_type()},
      {"type", b.type_type()},
      {"unknown6", b.plain_record(6, 3)},
      {"unknown14", b.plain_record(14, 5)},
      {"aliased", alias_chain},
      {"alias33", too_long_alias},
      {"arr", b.array_of(u32, 2, 7, 24)},
      {"bad_arr", bad_element},
      {"st", other},
      {"en", e},
      {"self_ptr", self_pointer},
      {"nothing", 0},
  };
  // Members and expected texts are matched by position, so an entry added to one list needs its
  // partner at the same place in the other.
  ExeStruct holder{"Holder", 200, {}};
  for (std::size_t i = 0; i < members.size(); ++i) {
    holder.members.push_back({members[i].first, members[i].second, 8 * i});
  }
  b.struct_type(holder);
  const auto schema = read_ok(b);
  const auto& got = schema["structs"]["Holder"]["members"];
  ASSERT_EQ(got.size(), members.size());
  // The three nulls belong to bad_arr, self_ptr and nothing. Mode has size 4 over a two-byte int
  // because the size comes from the enum's own record.
  const std::vector<std::string> expected = {
      R"({"k":"int","signed":true,"size":2,"tag":0})",
      R"({"k":"float","size":4,"tag":1})",
      R"({"k":"bool","size":1,"tag":2})",
      R"({"k":"string","size":16,"tag":3})",
      R"({"k":"ptr","size":8,"tag":4,"to":null})",
      R"({"k":"ptr","size":8,"tag":4,"to":{"k":"int","signed":false,"size":4,"tag":0}})",
      R"({"k":"proc","size":8,"tag":5})",
      R"({"k":"any","size":16,"tag":10})",
      R"({"k":"type","size":8,"tag":13})",
      R"({"k":"unknown","size":3,"tag":6})",
      R"({"k":"unknown","size":5,"tag":14})",
      R"({"k":"int","signed":false,"size":4,"tag":0})",
      R"({"k":"unknown","size":0,"tag":18})",
      R"({"count":7,"k":"array","kind":2,"of":{"k":"int","signed":false,"size":4,"tag":0},"size":24,"tag":8})",
      "null",
      R"({"k":"struct","name":"Other","size":8,"tag":7})",
      R"({"int":"s16","k":"enum","name":"Mode","size":4,"tag":11})",
      "null",
      "null",
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(got[i]["type"].dump(), expected[i]) << members[i].first;
  }
  EXPECT_EQ(schema["enums"]["Mode"]["int"], "s16");
}

TEST(ReadGameSchema, CapsPointerChainsAtSixtyFourLevels) {
  GameExeBuilder b;
  auto at_cap = b.int_type(4, false);
  // Wraps the int in 64 pointers: the outermost is described at depth 0 and the int at depth 64,
  // the last one allowed. One more pointer pushes the int to 65.
  for (int i = 0; i < kMaxTypeDepth; ++i) at_cap = b.pointer_to(at_cap);
  const auto past_cap = b.pointer_to(at_cap);
  b.struct_type({"Chains", 16, {{"deep", at_cap, 0}, {"deeper", past_cap, 8}}});
  const auto members = read_ok(b)["structs"]["Chains"]["members"];
  EXPECT_TRUE(members[0]["type"].is_object());
  // Only the type of the deeper member is lost; the struct and its other member are still emitted.
  EXPECT_TRUE(members[1]["type"].is_null());
}

TEST(ReadGameSchema, NamesVariantsOfOneNameByVersionThenSizeThenAddress) {
  const auto build = [](bool version_on_small) {
    GameExeBuilder b;
    const auto u32 = b.int_type(4, false);
    ExeStruct small{"Foo", 12, {{"a", u32, 0}, {"b", u32, 4}, {"c", u32, 8}}};
    ExeStruct large{"Foo", 20, {{"a", u32, 0}, {"b", u32, 4}, {"c", u32, 8}, {"d", u32, 12},
                                {"e", u32, 16}}};
    // The version member is added to the smaller struct, so version and size now favour different
    // variants.
    if (version_on_small) small.members.push_back(testing::version_member(3));
    b.struct_type(small);
    b.struct_type(large);
    b.struct_type({"Bar", 4, {{"x", u32, 0}}});
    b.struct_type({"Bar", 4, {{"x", u32, 0}}});  // the same layout again
    return read_ok(b)["structs"];
  };
  // Without versions the larger Foo, 20 bytes against 12, takes the plain name. The two Bars have
  // the same layout and share one entry, so no Bar__2 appears.
  const auto plain = build(false);
  EXPECT_EQ(plain["Foo"]["members"].size(), 5u);
  EXPECT_EQ(plain["Foo__2"]["members"].size(), 3u);
  EXPECT_EQ(plain["Foo__2"]["name"], "Foo");
  EXPECT_FALSE(plain.contains("Foo__3"));
  EXPECT_TRUE(plain.contains("Bar"));
  EXPECT_FALSE(plain.contains("Bar__2"));

  // Version 3 now outranks the larger size, so the 12-byte struct gets the plain name and the
  // 20-byte one the suffix.
  const auto versioned = build(true);
  EXPECT_EQ(versioned["Foo"]["members"].size(), 4u);  // three and VERSION
  EXPECT_EQ(versioned["Foo"]["version"], 3);
  EXPECT_EQ(versioned["Foo__2"]["members"].size(), 5u);
}

TEST(ReadGameSchema, CleansNamesOfTypesReachedOnlyThroughMembers) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  // Pairs of raw and cleaned name. None of the raw names passes the scan, so each type appears
  // only because Holder has a member of it. Some literals are split after an escape because the e
  // or b that follows would be read as another hex digit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"3DView", "anon_3DView"},
      {"a-b", "a_b"},
      {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e"},  // Unicode letters stay
      {"\xD9\xA3x", "\xD9\xA3x"},  // a digit, but not an ASCII one
      {"a\xFF\xFE" "b", "a__b"},   // two stray bytes: two replacements
      {"a\xE2\x82" "b", "a_b"},    // one cut-short sequence: one replacement
      {"x y.z", "x_y_z"},
  };
  ExeStruct holder{"Holder", 64, {}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    holder.members.push_back({fmt::format("m{}", i), b.struct_type({cases[i].first, 1, {{"v", u8, 0}}}),
                              i});
  }
  // With no name to clean, the key is built from the record's address in lower-case hex, as
  // formatted below.
  const auto anonymous = b.struct_type({"", 1, {{"v", u8, 0}}});
  holder.members.push_back({"anon", anonymous, 60});
  b.struct_type(holder);
  const auto structs = read_ok(b)["structs"];
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(structs.contains(cases[i].second)) << cases[i].second;
    EXPECT_EQ(structs["Holder"]["members"][i]["type"]["name"], cases[i].second);
  }
  char hex[32];
  std::snprintf(hex, sizeof hex, "anon_%llx", static_cast<unsigned long long>(anonymous));
  EXPECT_TRUE(structs.contains(hex));
  // The key is made up, but "name" still shows the empty text from the record.
  EXPECT_EQ(structs[hex]["name"], "");
}

TEST(ReadGameSchema, ReadsEnumFlagsIntTypesAndValues) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  const auto s64 = b.int_type(8, true);
  // Bits is a flags enum through the 0x4 in its record, Door_Flags through the ending of its name.
  // Flags has neither: the word alone, without an underscore before it, is not enough.
  b.enum_type("Bits", u8, {{"A", 1}}, 0x4);
  b.enum_type("Door_Flags", u8, {{"A", 1}}, 0);
  b.enum_type("Flags", u8, {{"A", 1}}, 0);
  // All 64 bits set must come out as -1, because values are written as signed numbers.
  b.enum_type("Big", s64, {{"ALL", ~0ull}, {"ONE", 1}});
  // The int type is looked up through the alias, and an enum without values is still kept.
  b.enum_type("Aliased", b.alias_of(u8), {});
  const auto enums = read_ok(b)["enums"];
  EXPECT_EQ(enums["Bits"]["flags"], true);
  EXPECT_EQ(enums["Door_Flags"]["flags"], true);
  EXPECT_EQ(enums["Flags"]["flags"], false);
  EXPECT_EQ(enums["Big"].dump(), R"({"flags":false,"int":"s64","name":"Big","values":[["ALL",-1],["ONE",1]]})");
  EXPECT_EQ(enums["Aliased"]["int"], "u8");
}

TEST(ReadGameSchema, ReadsTheVersionFromStaticData) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  b.struct_type({"Versioned", 1, {{"a", u8, 0}, testing::version_member(9, 8)}});
  ExeStruct no_static{"NoStatic", 1, {{"a", u8, 0}, testing::version_member(9)}};
  // Without static data there is nowhere to read the 9 from, so the version is null and the struct
  // is still emitted.
  no_static.static_data = 0;
  b.struct_type(no_static);
  ExeStruct not_static{"NotStatic", 1, {{"a", u8, 0}, testing::version_member(9)}};
  // With its flags cleared, the member is an ordinary one that happens to have the name, and it
  // gives no version.
  not_static.members[1].flags = 0;
  b.struct_type(not_static);
  // Both members give a version, and the later one wins: 5, not 4.
  ExeStruct twice{"Twice", 1, {testing::version_member(4, 0), testing::version_member(5, 8)}};
  b.struct_type(twice);
  const auto structs = read_ok(b)["structs"];
  EXPECT_EQ(structs["Versioned"]["version"], 9);
  EXPECT_TRUE(structs["NoStatic"]["version"].is_null());
  EXPECT_TRUE(structs["NotStatic"]["version"].is_null());
  EXPECT_EQ(structs["Twice"]["version"], 5);
}

TEST(ReadGameSchema, FailsWhenAFoundRecordCantBeReadInFull) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  const auto broken = b.struct_type({"Broken", 1, {{"name", u8, 0}}});
  // The member's name points outside every section.
  b.write_string_record(b.read_u64(broken + 72), 4, 0x10);
  EXPECT_EQ(error_of(b.build()), kUnreadable);
}

// Many records pointing at one shared array, each of which the reader would
// otherwise read and keep on its own: memory as records x array, not file.
TEST(ReadGameSchema, RecordsSharingOneArrayCantMakeItHoldManyTimesTheFile) {
  for (const bool enums : {false, true}) {
    // 400 records share one array of 400 entries. Kept separately that would be 160,000 entries
    // from a file that holds 400.
    const auto exe = testing::records_sharing_one_array(enums, 400, 400);
    // Created after the file is built, so that work comes before the measurement.
    const testing::AllocationPeak peak;
    const auto schema = read(exe);
    // Past what the file could hold unshared, a record is unreadable.
    if (schema) {
      ADD_FAILURE() << (enums ? "enums" : "structs") << " read in full";
    }
    EXPECT_EQ(schema ? "" : schema.error().text, kUnreadable);
    // The bound is a multiple of the file size, so it stays meaningful if the sample's dimensions
    // change.
    EXPECT_LE(peak.bytes(), 32 * exe.size()) << (enums ? "enums" : "structs") << ", file " << exe.size();
  }
  // Sharing within that bound still reads: a type defined twice, say.
  for (const bool enums : {false, true}) {
    // Three records over 40 entries stay within the limit, and each one is emitted under its own
    // name.
    const auto schema = read(testing::records_sharing_one_array(enums, 3, 40));
    ASSERT_TRUE(schema) << schema.error().text;
    EXPECT_EQ((*schema)[enums ? "enums" : "structs"].size(), 3u);
  }
}

TEST(ReadGameSchema, ReadsTextsInAnySectionThroughTheSectionTable) {
  GameExeBuilder b;
  const auto u8 = b.int_type(1, false);
  const auto s = b.struct_type({"Placed", 1, {{"a", u8, 0, 0, {"note"}}}});
  // Move the name's text to .text: it is still read through its address.
  b.write_string_record(s + 16, 6, b.put_in_text("Placed"));
  const auto schema = read_ok(b);
  EXPECT_EQ(schema["structs"]["Placed"]["members"][0]["notes"], Json::array({"note"}));
}

}  // namespace
}  // namespace tessaloom::game
