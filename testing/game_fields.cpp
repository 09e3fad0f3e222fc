/*
 * Turns a flat table of dotted field names into a synthetic executable, then reads that executable
 * back through the game's schema reader to get an entity schema. Each type's rows are gathered
 * into a tree of Nodes split at the dots; lay_out walks the tree depth first, gives the members
 * offsets and writes a struct record for each inner node. Leaf records come first, then Entity,
 * then the types that embed it, because a record stores the addresses of records made before it.
 * Row order in kInventory decides both member offsets and the order of the types.
 */
#include "testing/game_fields.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/sha256.h"
#include "game/schema/entity_types.h"
#include "game/schema/game_schema.h"
#include "testing/game_exe.h"

namespace tessaloom::testing {
namespace {

using S = FieldShape;

// clang-format off
const std::vector<InventoryField> kInventory = {
    {"Entity", "position", S::Vec3},
    {"Entity", "visual_position", S::Vec3},
    {"Entity", "pre_move_position", S::Vec3},
    {"Entity", "orientation", S::Vec4},
    {"Entity", "scale", S::Vec3},
    {"Entity", "theta_current", S::F32},
    {"Entity", "theta_target", S::F32},
    {"Entity", "entity_flags", S::U32},
    {"Entity", "mesh", S::Str},
    {"Entity", "materials", S::StrList},
    {"Entity", "entity_name", S::Str},
    {"Entity", "group_id", S::I64},
    {"Entity", "existence_group", S::I64},
    {"Entity", "attached_to_entity_id", S::I64},
    {"Entity", "riding_on_id", S::I64},
    {"Entity", "transmute_spawner_source_id", S::I64},
    {"Entity", "tint_color_a", S::Vec4},
    {"Entity", "tint_color_b", S::Vec4},
    {"Entity", "XXX_Deprecated_bounding_center", S::Vec3},
    {"Entity", "currently_disfavored", S::Bool},
    {"Entity", "currently_broken", S::Bool},
    {"Entity", "demo_phase", S::I64},
    {"Entity", "tower_flags", S::U32},
    {"Entity", "achievement", S::Str},
    {"Entity", "dropdown", S::I64},
    {"Entity", "context_type", S::I64},
    {"Entity", "context_details", S::Str},
    {"Settings", "grid.squares_x", S::I64},
    {"Settings", "grid.squares_y", S::I64},
    {"Settings", "grid.num_squares", S::I64},
    {"Settings", "grid.corner.x", S::I64},
    {"Settings", "grid.corner.y", S::I64},
    {"Settings", "grid.corner.z", S::I64},
    {"Settings", "squares_z", S::I64},
    {"Settings", "sound_level_name", S::Str},
    {"Settings", "special_level", S::I64},
    {"Settings", "ambient", S::F32},
    {"Camera_Control", "fov_vertical", S::F32},
    {"Camera_Control", "follow_speed", S::F32},
    {"Camera_Control", "saturation", S::F32},
    {"Camera_Control", "saturation_boost", S::F32},
    {"Camera_Control", "contrast", S::F32},
    {"Camera_Control", "contrastive", S::I64},
    {"Camera_Control", "color_filter", S::Vec3},
    {"Camera_Control", "shadow_color", S::Vec3},
    {"Camera_Control", "highlight_color", S::Vec3},
    {"Camera_Control", "vibrance_filter_scale", S::F32},
    {"Camera_Control", "scotopic_vision_strength", S::F32},
    {"Camera_Control", "bloom_strength", S::F32},
    {"Camera_Control", "bloom_threshold", S::F32},
    {"Camera_Control", "auto_exposure_min", S::F32},
    {"Camera_Control", "auto_exposure_max", S::F32},
    {"Camera_Control", "manual_exposure", S::F32},
    {"Camera_Control", "exposure_in_stops", S::F32},
    {"Camera_Control", "fog_blur", S::F32},
    {"Sun", "sun_brightness", S::F32},
    {"Sun", "sun_color", S::Vec3},
    {"Sun", "shadow_softness", S::F32},
    {"Sky", "sky_strength", S::F32},
    {"Wind", "wind_speed", S::F32},
    {"Fog", "height_fog_density", S::F32},
    {"Fog", "height_fog_end_height", S::F32},
    {"Fog", "height_fog_albedo", S::Vec3},
    {"Fog", "depth_fog_start", S::F32},
    {"Fog", "global_noise_scale", S::F32},
    {"Fog", "primary_color", S::Vec3},
    {"Fog", "secondary_color", S::Vec3},
    {"Fog", "fog_max_distance", S::F32},
    {"Fog", "fogginess", S::F32},
    {"Guy", "skill_flags", S::U32},
    {"Guy", "barks.count", S::I64},
    {"Guy", "initial_bark", S::Str},
    {"Guy", "initial_bark_delay", S::F32},
    {"Guy", "initial_bark_countdown", S::F32},
    {"Guy", "win_bark", S::Str},
    {"Guy", "silhouette_intensity", S::F32},
    {"Door", "special_door_type", S::I64},
    {"Door", "target_level", S::Str},
    {"Door", "target_link", S::I64},
    {"Door", "switch_to_level_set", S::Str},
    {"Wall_Set", "wall_data.dimensions.x", S::I64},
    {"Wall_Set", "wall_data.dimensions.y", S::I64},
    {"Wall_Set", "wall_data.dimensions.z", S::I64},
    {"Wall_Set", "wall_data.bits.count", S::I64},
    {"Wall_Set", "wall_data.bits.slots", S::IntList},
    {"Ocean_Map", "ocean_data.width", S::I64},
    {"Ocean_Map", "grid.squares_x", S::I64},
    {"Ocean_Map", "grid.squares_y", S::I64},
    {"Ocean_Map", "grid.num_squares", S::I64},
    {"Ocean_Map", "grid.corner.x", S::I64},
    {"Ocean_Map", "grid.corner.y", S::I64},
    {"Ocean_Map", "ocean_values", S::IntList},
    {"Level_Entry", "level_name", S::Str},
    {"Level_Entry", "unlocked_by_id", S::I64},
    {"Level_Entry", "unlocked_by_id2", S::I64},
    {"Level_Entry", "unlocked_by_id3", S::I64},
    {"Level_Entry", "unlock_is_or_gate", S::Bool},
    {"Level_Entry", "style", S::I64},
    {"Level_Entry", "size", S::F32},
    {"Rock", "properties", S::I64},
    {"Tree", "sway", S::F32},
    {"Lily", "bob", S::F32},
    {"Mirror", "is_magic", S::Bool},
    {"Monster", "constant_flags", S::I64},
    {"Gem", "value", S::I64},
    {"Gem_Slot", "filled", S::Bool},
    {"Gate", "flavor", S::I64},
    {"Gate", "is_monster_gate", S::Bool},
    {"Gate", "notted", S::Bool},
    {"Switch", "flavor", S::I64},
    {"Switch", "special_type", S::I64},
    {"Inanimate", "piece_kind", S::I64},
};
// clang-format on

struct Leaves {
  std::uint64_t f32, i64, u32, u8, boolean, text, text_list, vec3_list, int_list;
};

// One node of a type's member tree: a leaf with its type record, or a struct
// of members in the order their names first appear.
struct Node {
  std::string name;
  // Address of the leaf's type record. lay_out uses it only when children is empty, so a name that
  // is both a field and a prefix of others, such as grid beside grid.corner, would lose its own
  // record.
  std::uint64_t leaf = 0;
  std::uint64_t leaf_size = 0;
  std::vector<Node> children;

  // Finds a child by name or appends it, which merges rows with a common prefix into one struct.
  // The reference holds only until the next append to this same vector, since growth may move the
  // nodes.
  Node& child(const std::string& part) {
    for (Node& c : children)
      if (c.name == part) return c;
    children.push_back(Node{part, 0, 0, {}});
    return children.back();
  }
};

// Rounds up to a multiple of 8: 12 becomes 16, 16 stays 16 and 0 stays 0.
std::uint64_t aligned(std::uint64_t n) { return (n + 7) / 8 * 8; }

// Goes one level down for each part between dots, creating nodes as needed: grid.corner.x passes
// through grid and corner and puts the type on x. The node pointer stays valid because a step
// appends only to the children of the node it points at, not to the vector holding that node. The
// same path given twice overwrites the first leaf.
void add_leaf(Node& root, std::string_view dotted, std::uint64_t type, std::uint64_t size) {
  Node* node = &root;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    node = &node->child(std::string(dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  node->leaf = type;
  node->leaf_size = size;
}

void add_field(Node& root, const InventoryField& field, const Leaves& leaves) {
  // Vector components become dotted leaves, from which lay_out later makes a nested struct:
  // Entity's scale turns into scale.x, scale.y and scale.z.
  const auto components = [&](std::initializer_list<const char*> parts) {
    for (const char* part : parts) add_leaf(root, std::string(field.name) + "." + part, leaves.f32, 4);
  };
  // The sizes have to agree with the records made in synthetic_game_exe, such as 24 for the lists,
  // because lay_out advances by the size given here and doesn't look at the record.
  switch (field.shape) {
    case S::F32: return add_leaf(root, field.name, leaves.f32, 4);
    case S::Vec3: return components({"x", "y", "z"});
    case S::Vec4: return components({"x", "y", "z", "w"});
    case S::I64: return add_leaf(root, field.name, leaves.i64, 8);
    case S::U32: return add_leaf(root, field.name, leaves.u32, 4);
    case S::U8: return add_leaf(root, field.name, leaves.u8, 1);
    case S::Bool: return add_leaf(root, field.name, leaves.boolean, 1);
    case S::Str: return add_leaf(root, field.name, leaves.text, 16);
    case S::StrList: return add_leaf(root, field.name, leaves.text_list, 24);
    case S::Vec3List: return add_leaf(root, field.name, leaves.vec3_list, 24);
    case S::IntList: return add_leaf(root, field.name, leaves.int_list, 24);
  }
}

// Lays a struct node's members out one after the other; answers its size.
std::uint64_t lay_out(GameExeBuilder& b, const std::string& type_name, const Node& node,
                      std::vector<ExeMember>& members, std::uint64_t offset) {
  // The incoming offset is where the first member goes: 0 for Entity and for nested structs, the
  // end of the base for derived types, whose returned size therefore includes the base.
  for (const Node& c : node.children) {
    if (c.children.empty()) {
      members.push_back({c.name, c.leaf, offset});
      // A leaf takes up a multiple of 8 bytes, so a Vec3 has its components at 0, 8 and 16 in a
      // 24-byte struct.
      offset += aligned(c.leaf_size);
      continue;
    }
    std::vector<ExeMember> inner;
    // The name carries the whole path, which keeps structs apart when types use the same field
    // name: Settings_grid_corner has x, y and z, while Ocean_Map_grid_corner has only x and y.
    const std::string name = type_name + "_" + c.name;
    // The inner struct is written first, as the outer member needs its address. In Settings, grid
    // has three I64 at 0, 8 and 16 and the 24-byte corner at 24, so its size is 48.
    const std::uint64_t size = lay_out(b, name, c, inner, 0);
    members.push_back({c.name, b.struct_type({name, size, std::move(inner)}), offset});
    offset += aligned(size);
  }
  return offset;
}

}  // namespace

// The table is filled during dynamic initialization, so another file's static initializers can't
// rely on it being ready.
const std::vector<InventoryField>& field_inventory() { return kInventory; }

// Keeps the first appearance of each type, so the rows of a type need not be adjacent. The views
// refer to string literals and outlive the returned vector.
std::vector<std::string_view> inventory_types() {
  std::vector<std::string_view> types;
  for (const InventoryField& f : kInventory) {
    if (f.type != "Entity" && std::find(types.begin(), types.end(), f.type) == types.end()) types.push_back(f.type);
  }
  return types;
}

std::vector<std::uint8_t> synthetic_game_exe() {
  GameExeBuilder b;
  Leaves leaves{};
  leaves.f32 = b.float_type(4);
  leaves.i64 = b.int_type(8, true);
  leaves.u32 = b.int_type(4, false);
  leaves.u8 = b.int_type(1, false);
  leaves.boolean = b.bool_type();
  leaves.text = b.string_type();
  leaves.text_list = b.array_of(leaves.text, 2, 0, 24);
  const auto vector3 = b.struct_type({"Vector3", 12, {{"x", leaves.f32, 0}, {"y", leaves.f32, 4},
                                                      {"z", leaves.f32, 8}}});
  leaves.vec3_list = b.array_of(vector3, 2, 0, 24);
  leaves.int_list = b.array_of(leaves.i64, 2, 0, 24);

  // The map sorts its keys, so the structs below are written in the order of inventory_types and
  // not by walking the map.
  std::map<std::string_view, Node> trees;
  for (const InventoryField& f : kInventory) add_field(trees[f.type], f, leaves);

  std::vector<ExeMember> base_members;
  const std::uint64_t base_size = lay_out(b, "Entity", trees["Entity"], base_members, 0);
  const auto entity = b.struct_type({"Entity", base_size, std::move(base_members)});
  for (const std::string_view type : inventory_types()) {
    std::vector<ExeMember> members{{"base", entity, 0}};
    const std::string name(type);
    const std::uint64_t size = lay_out(b, name, trees[type], members, aligned(base_size));
    b.struct_type({name, size, std::move(members)});
  }
  return b.build();
}

const game::EntitySchema& synthetic_entity_schema() {
  // Set up on the first call, and only once even with several threads. If reading fails, the
  // exception leaves the static unset and the next call tries again.
  static const game::EntitySchema schema = [] {
    const auto exe = synthetic_game_exe();
    const auto document = game::read_game_schema(exe, "synthetic");
    if (!document) throw std::runtime_error("the synthetic game's types: " + document.error().text);
    auto types = game::entity_types(*document);
    if (!types) throw std::runtime_error("the synthetic game's entity types: " + types.error().text);
    return std::move(*types);
  }();
  return schema;
}

game::DecodedEntities synthetic_entities_header() {
  game::DecodedEntities header;
  // The bytes of each of these two numbers all differ, so a swapped or shifted byte changes the
  // value.
  header.header_u16 = 0x0102;
  header.header_u64 = 0x1122334455667788;
  for (const std::string_view type : inventory_types()) header.types.push_back({std::string(type), 1});
  return header;
}

}  // namespace tessaloom::testing
