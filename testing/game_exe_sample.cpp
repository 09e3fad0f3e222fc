/*
 * Builds synthetic executables in memory with GameExeBuilder and returns their bytes. Type records
 * are written bottom up, because the address returned for one record is what later members,
 * aliases, pointers and arrays store; a type that refers to itself has its record declared first
 * and defined afterwards. The results are a small hand-written type table, a struct pattern
 * repeated for bulk, and many records tied to a single array by copying raw fields between them.
 */
#include "testing/game_exe_sample.h"

#include <string>

#include "testing/game_exe.h"

namespace tessaloom::testing {

std::vector<std::uint8_t> sample_game_exe() {
  GameExeBuilder b;
  const auto f32 = b.float_type(4);
  const auto f64 = b.float_type(8);
  const auto u8 = b.int_type(1, false);
  const auto s16 = b.int_type(2, true);
  const auto u32 = b.int_type(4, false);
  const auto s32 = b.alias_of(b.alias_of(b.int_type(4, true)));  // an alias chain
  const auto u64 = b.int_type(8, false);
  const auto boolean = b.bool_type();
  const auto text = b.string_type();

  const auto vector3 = b.struct_type({"Vector3", 12, {{"x", f32, 0}, {"y", f32, 4}, {"z", f32, 8}}});
  const auto color = b.struct_type({"Color", 16, {{"r", f32, 0}, {"g", f32, 4}, {"b", f32, 8},
                                                  {"a", f32, 12}}});
  const auto allocator = b.struct_type({"Allocator", 16, {{"proc", b.proc_type(), 0},
                                                          {"data", b.pointer_to(0), 8}}});
  const auto entity_flags = b.enum_type("Entity_Flags", u32, {{"NONE", 0}, {"HIDDEN", 1},
                                                              {"ALL", 0xFFFFFFFF}});
  // The last two arguments are flags and size. A size of 1 lets Guy put facing at 64 and alive
  // right behind it at 65; the default of 4 would make them overlap.
  const auto facing = b.enum_type("Facing", u8, {{"NORTH", 0}, {"EAST", 1}, {"SOUTH", 2},
                                                 {"WEST", 3}}, 0, 1);

  // Entity refers to itself through a pointer, so it is declared first.
  const auto entity = b.declare_struct();
  // The types below that embed Entity place their own members from offset 64, this size, so a
  // change here means moving those offsets too.
  b.define_struct(entity, {"Entity", 64, {
      {"position", vector3, 0},
      {"entity_flags", entity_flags, 12},
      {"id", u32, 16, 0, {"stable across saves"}},
      {"parent", b.pointer_to(entity), 24},
      {"mesh_name", text, 32},
      {"scale", f32, 48, 0, {"added in 3"}},
      version_member(4),
  }});

  b.struct_type({"Settings", 120, {
      {"base", entity, 0},
      {"sun_hour", f64, 64},
      {"fog_color", color, 72, 0x10},
      {"allocator", allocator, 88},
      {"grid", b.array_of(u8, 1, 0, 24), 104, 0, {"r2.5"}},
      version_member(2),
  }});
  b.struct_type({"Wall_Set", 96, {
      {"base", entity, 0},
      {"corners", b.array_of(vector3, 2, 0, 24), 64},
      {"height", s16, 88, 0, {"added in 12", "see 7"}},
  }});
  b.struct_type({"Guy", 72, {
      {"base", entity, 0},
      {"facing", facing, 64},
      {"alive", boolean, 65},
      {"mood", s32, 68},
  }});
  b.struct_type({"Level_Entry", 88, {
      {"base", entity, 0},
      {"level_name", text, 64},
      {"counter", u64, 80},
  }});
  // The game defines Ocean_Map twice; the versioned layout keeps the name.
  b.struct_type({"Ocean_Map", 72, {{"base", entity, 0}, {"depth", f32, 64}}});
  b.struct_type({"Ocean_Map", 80, {{"base", entity, 0}, {"depth", f32, 64}, {"waves", u32, 68},
                                   version_member(6)}});
  // A type whose stored name needs cleaning, reached only through a member.
  const auto odd = b.struct_type({"3D-Box", 4, {{"w", f32, 0}}});
  b.struct_type({"Crate", 72, {{"base", entity, 0}, {"box", odd, 64},
                               {"lid", b.plain_record(9, 4), 68}}});
  b.enum_type("Door_Flags", u8, {{"OPEN", 1}, {"LOCKED", 2}}, 0, 1);
  return b.build();
}

namespace {

// large_game_exe runs this twice with the same count, so both runs have to write the same records;
// otherwise the size measured by the first wouldn't fit the second.
void add_large_types(GameExeBuilder& b, std::size_t struct_count) {
  const auto f32 = b.float_type(4);
  const auto u32 = b.int_type(4, false);
  const auto text = b.string_type();
  const auto vector3 = b.struct_type({"Vector3", 12, {{"x", f32, 0}, {"y", f32, 4}, {"z", f32, 8}}});
  const auto flags = b.enum_type("Entity_Flags", u32, {{"NONE", 0}, {"HIDDEN", 1}});
  const auto entity = b.struct_type({"Entity", 40, {{"position", vector3, 0},
                                                    {"entity_flags", flags, 12},
                                                    {"mesh_name", text, 16}, version_member(1)}});
  for (std::size_t i = 0; i < struct_count; ++i) {
    const std::string n = std::to_string(i);
    b.struct_type({"Thing_" + n, 96, {
        {"base", entity, 0},
        {"offset_" + n, vector3, 40, 0, {"added in " + n}},
        {"count", u32, 52},
        {"label", text, 56},
        {"points", b.array_of(vector3, 2, 0, 24), 72},
        version_member(i % 7),
    }});
  }
}

}  // namespace

std::vector<std::uint8_t> large_game_exe(std::size_t struct_count, std::size_t file_bytes) {
  // Lay the records out once to learn their size; .text takes the rest.
  GameExeBuilder probe;
  add_large_types(probe, struct_count);
  // A further 0x2000 bytes are held back, so the length comes out near file_bytes, not exact. A
  // request of 0x100000 with 0x30000 bytes of records gives .text 0xCE000. The comparison guards
  // the unsigned subtraction against wrapping; a request too small for the records gets 0x1000
  // bytes of .text.
  const std::size_t rest = file_bytes > probe.rdata_size() + 0x2000
                               ? file_bytes - probe.rdata_size() - 0x2000
                               : 0x1000;
  GameExeBuilder b(static_cast<std::uint32_t>(rest));
  add_large_types(b, struct_count);
  return b.build();
}

// The first record is written whatever `records` is, and it owns the array, so both loops over the
// others start at 1.
std::vector<std::uint8_t> records_sharing_one_array(bool enums, int records, int shared) {
  GameExeBuilder b;
  const auto u32 = b.int_type(4, false);
  if (enums) {
    std::vector<ExeEnumValue> values;
    for (int i = 0; i < shared; ++i) values.push_back({"", static_cast<std::uint64_t>(i)});
    const auto first = b.enum_type("E0", u32, values);
    for (int i = 1; i < records; ++i) {
      const auto e = b.enum_type("E" + std::to_string(i), u32, {});
      // Copies the raw words that tie a record to its array, which is thereby stored once: 3
      // records sharing 1000 values hold 1000 in the file but read as 3000. The offsets must match
      // the layout enum_type writes.
      for (const std::uint64_t field : {40, 48, 64}) b.write_u64(e + field, b.read_u64(first + field));
    }
  } else {
    std::vector<ExeMember> members;
    for (int i = 0; i < shared; ++i) members.push_back({"", u32, static_cast<std::uint64_t>(4 * i)});
    const auto first = b.struct_type({"S0", 4, members});
    for (int i = 1; i < records; ++i) {
      const auto s = b.struct_type({"S" + std::to_string(i), 4});
      // The same step for struct records, whose array fields sit at other offsets.
      for (const std::uint64_t field : {64, 72}) b.write_u64(s + field, b.read_u64(first + field));
    }
  }
  return b.build();
}

}  // namespace tessaloom::testing
