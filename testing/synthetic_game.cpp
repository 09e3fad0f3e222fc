/*
 * Turns the converter's test templates into a list of named levels, encodes each as an entities
 * file with an optional manifest, and writes the resulting package and the game program to a
 * folder. Data runs from synthetic_game_levels through synthetic_levels_package, which calls
 * synthetic_entities_bytes for each level, to write_synthetic_game. The order of entities inside a
 * level matters, because hidden or second candidates are placed to test which one gets picked as a
 * template. Entities may carry id 0 until they are encoded, when they are numbered by place.
 */
#include "testing/synthetic_game.h"

#include <stdexcept>

#include "game/conversion/level_build.h"
#include "game/deploy/level_files.h"
#include "game/deploy/typed_entities.h"
#include "game/objects/object_templates.h"
#include "testing/conversion_context.h"
#include "testing/entity_literal.h"
#include "testing/game_exe.h"
#include "testing/game_fields.h"
#include "testing/level_generator.h"
#include "testing/theme_levels.h"

namespace tessaloom::testing {
namespace fs = std::filesystem;
using game::GameEntity;
using levels::GameObjectKind;
using levels::ObjectColor;

namespace {

// Takes the entity by value and returns it, so calls can be nested to set several properties. A
// property that is already there is overwritten.
GameEntity with(GameEntity e, const std::string& name, Literal value) {
  e.properties.insert_or_assign(name, std::move(value.value));
  return e;
}

// The tint a door of `color` is told apart by.
void tint_door(GameEntity& door, std::optional<ObjectColor> color) {
  struct Tint {
    double x, y, z;
  };
  Tint t{0.938, 0.648, 0.327};  // purple, gold, rose, red, brown, grey
  // No colour counts as Gold, which has no case of its own and so keeps the tint set above.
  switch (color.value_or(ObjectColor::Gold)) {
    case ObjectColor::Green: t = {0.0, 1.0, 0.206}; break;
    case ObjectColor::Blue: t = {0.0, 0.324, 0.974}; break;
    case ObjectColor::Orange: t = {1.0, 0.462, 0.0}; break;
    case ObjectColor::Yellow: t = {1.0, 0.806, 0.145}; break;
    case ObjectColor::Lime: t = {0.871, 1.0, 0.145}; break;
    case ObjectColor::Cyan: t = {0.0, 0.806, 1.0}; break;
    case ObjectColor::Magenta: t = {0.903, 0.083, 0.939}; break;
    default: break;
  }
  door = with(with(with(std::move(door), "tint_color_a.x", t.x), "tint_color_a.y", t.y), "tint_color_a.z", t.z);
}

// A gate's or switch's colour as its flavour; none for colours gates lack.
long long flavor_of(std::optional<ObjectColor> color) {
  // No colour counts as Green. Green and the colours without a case give 0, so the results are 0,
  // 1, 2 and 4.
  switch (color.value_or(ObjectColor::Green)) {
    case ObjectColor::Blue: return 1;
    case ObjectColor::Purple: return 2;
    case ObjectColor::Orange: return 4;
    default: return 0;
  }
}

// The converter's test template of a key with the fields the game's own
// entity carries for that kind and colour, so that the template test picks it.
GameEntity object_entity(const game::TemplateKey& key, const GameEntity& source) {
  GameEntity e = source;
  // A kind without a case keeps the source entity's properties unchanged.
  switch (key.kind) {
    case GameObjectKind::Door: tint_door(e, key.color); break;
    case GameObjectKind::Crystal: e = with(std::move(e), "properties", 1); break;
    case GameObjectKind::SkipStone: e = with(std::move(e), "properties", 2); break;
    // 3 combines the 1 of Crystal and the 2 of SkipStone.
    case GameObjectKind::CrystalSkipStone: e = with(std::move(e), "properties", 3); break;
    case GameObjectKind::PlainMirror: e = with(std::move(e), "is_magic", false); break;
    case GameObjectKind::Goblin: e = with(std::move(e), "constant_flags", 1); break;
    case GameObjectKind::Dragon: e = with(std::move(e), "constant_flags", 2); break;
    case GameObjectKind::Gate:
    case GameObjectKind::InvertedGate:
    case GameObjectKind::Switch: e = with(std::move(e), "flavor", flavor_of(key.color)); break;
    // The fixed flavours 3 here and 9 below are values flavor_of doesn't return, so these gates
    // also differ from the coloured ones by flavour.
    case GameObjectKind::MonsterGate: e = with(with(std::move(e), "flavor", 3), "is_monster_gate", true); break;
    case GameObjectKind::GemGate: e = with(std::move(e), "flavor", 9); break;
    default: break;
  }
  return e;
}

// Finds a level by name or appends an empty one that gets a manifest. The reference points into
// the vector, so it is good only until the next level is added.
SyntheticLevel& level_named(std::vector<SyntheticLevel>& levels, std::string_view name) {
  for (SyntheticLevel& l : levels)
    if (l.name == name) return l;
  levels.push_back(SyntheticLevel{std::string(name), {}, {}, {}, true});
  return levels.back();
}

GameEntity piece(std::string mesh, double x) {
  return entity("Inanimate").set("mesh", std::move(mesh)).set("entity_flags", 0).at(x, 2.0, 0.5);
}

}  // namespace

std::vector<SyntheticLevel> synthetic_game_levels() {
  // The two references below point into this context, so it has to stay alive and unchanged while
  // the levels are built.
  const game::BuildContext context = conversion_context();
  const auto& level = context.level_templates;
  const auto& named = context.named_templates;
  std::vector<SyntheticLevel> levels;

  SyntheticLevel heroes1_1{"heroes1_1", {}, context.base_textures, context.base_meshes, true};
  for (const char* type : {"Settings", "Camera_Control"}) heroes1_1.entities.push_back(level.at(type));
  for (const char* type : {"Sun", "Sky", "Wind"}) heroes1_1.entities.push_back(named.at(type));
  heroes1_1.entities.push_back(level.at("Fog"));
  heroes1_1.entities.push_back(level.at("Guy"));
  heroes1_1.entities.push_back(entity("Door").set("mesh", "GAME_SOKO_Exit_A").at(3.0, 1.0, 1.0));
  // A second hero, which the templates pass over.
  heroes1_1.entities.push_back(with(level.at("Guy"), "mesh", "HERO_Thief_A"));
  levels.push_back(std::move(heroes1_1));

  // The grid templates carry the tint and depth the template test reads; a
  // hidden Wall_Set comes first and is never taken.
  SyntheticLevel ocean{"catching_up_v0", {}, context.ocean_textures, {"OCEAN_Plane_A"}, true};
  // Flags of 5 have bit 0 set, the bit that marks an entity as hidden.
  ocean.entities.push_back(with(with(level.at("floor"), "entity_flags", 5), "wall_data.dimensions.z", 1));
  ocean.entities.push_back(with(level.at("wall"), "tint_color_a.x", 0.5));
  // Changes the wall just added, which now has tint 0.5 and depth 3, against depth 1 for the
  // floors.
  ocean.entities.back() = with(ocean.entities.back(), "wall_data.dimensions.z", 3);
  // Built like the first floor but with the template's own flags, so entity_flags is all that
  // tells the two apart.
  ocean.entities.push_back(with(level.at("floor"), "wall_data.dimensions.z", 1));
  ocean.entities.push_back(level.at("Ocean_Map"));
  levels.push_back(std::move(ocean));

  // heroes1_18 holds the lighting templates and the garden the garden
  // catalogue is read from; buff_explorer the planters, double_the_fun the
  // quarry.
  const game::GameLevel garden = garden_template_level();
  SyntheticLevel lighting{"heroes1_18", {}, garden.textures, garden.meshes, true};
  // There is no Fog among these, so gathering finds four named templates in this level.
  for (const char* type : {"Camera_Control", "Sun", "Sky", "Wind"}) lighting.entities.push_back(named.at(type));
  lighting.entities.insert(lighting.entities.end(), garden.entities.begin(), garden.entities.end());
  levels.push_back(std::move(lighting));

  const game::GameLevel planters = planter_level(kPlanterMap);
  levels.push_back({"buff_explorer", planters.entities, planters.textures, planters.meshes, true});
  const game::GameLevel quarry = quarry_template_level();
  levels.push_back({"double_the_fun", quarry.entities, quarry.textures, quarry.meshes, true});
  for (const char* island : {"mundane_mirror", "mirror_3", "mirror_12", "ricochet_v2", "mirror_4"}) {
    // Each island level holds a single piece whose mesh is named after the level, such as
    // ISLAND_mirror_3. Its manifest lists one texture and no meshes.
    levels.push_back({island, {piece(std::string("ISLAND_") + island, 2.0)}, {"island-sand"}, {}, true});
  }

  // One entity per key, unless an earlier one of the level already matches
  // (a gate and an inverted gate share theirs).
  for (const game::TemplateKey& key : game::template_keys()) {
    const auto look = game::object_template(key.color, key.kind);
    const auto source = context.object_templates.find(key);
    // A key that has no template description, or no entity in the test context, is passed over.
    if (!look || source == context.object_templates.end()) continue;
    // The holder may be a level built above, which then gains object entities after its own, or a
    // new one. It is looked up again for each key because adding a level can move the others in
    // memory.
    SyntheticLevel& holder = level_named(levels, look->level);
    // A key skipped here adds no textures or mesh to the manifest either. The outcome depends on
    // the order of the keys: the first of two matching keys supplies the entity for both.
    if (game::entity_matches_template(key.color, key.kind, holder.entities) != nullptr) continue;
    holder.entities.push_back(object_entity(key, source->second));
    // Cleared so that synthetic_entities_bytes numbers the entity by its place; the source's own
    // id could repeat within the level.
    holder.entities.back().id = 0;
    for (const std::string_view t : look->textures) holder.textures.emplace_back(t);
    holder.meshes.emplace_back(look->mesh);
  }
  return levels;
}

ByteVector synthetic_entities_bytes(std::vector<GameEntity> entities) {
  for (std::size_t i = 0; i < entities.size(); ++i) {
    // Ids 0, 7, 0 become 1, 7, 3. Ids that are already set are kept and not compared with the new
    // ones, so a set id must not equal the place of an entity that has none.
    if (entities[i].id == 0) entities[i].id = static_cast<std::uint32_t>(i + 1);
  }
  const auto& schema = synthetic_entity_schema();
  // The shared header supplies the type table, so even a level with one entity lists every type.
  const auto typed = game::deploy::merge_level_entities(schema, entities, synthetic_entities_header());
  if (!typed) throw std::runtime_error("a synthetic entities file: " + typed.error().text);
  auto bytes = game::encode_entities(schema, *typed);
  if (!bytes) throw std::runtime_error("a synthetic entities file: " + bytes.error().text);
  return *bytes;
}

// The ids are set by hand because the second entrance names the first through unlocked_by_id 1;
// numbering by place must not change them.
std::vector<GameEntity> synthetic_overworld() {
  return {
      entity("Level_Entry")
          .id(1)
          .set("level_name", "heroes1_1")
          .set("style", 1)
          .set("size", 1.0, 0.75)
          .set("group_id", 4)
          .set("entity_name", "entry_heroes1_1")
          .set("mesh", "OW_Entrance_A")
          .at(70.0, 60.0, 2.0),
      entity("Level_Entry")
          .id(2)
          .set("level_name", "heroes1_2")
          .set("unlocked_by_id", 1)
          .set("size", 0.75, 0.75)
          .set("mesh", "OW_Entrance_A")
          .at(72.0, 60.0, 2.0),
      entity("Inanimate").id(3).set("mesh", "OW_Tree_A").at(75.0, 84.0, 1.0),
  };
}

TestPackage synthetic_levels_package(const std::vector<SyntheticLevel>& levels) {
  using game::deploy::level_entities_path;
  // The entries are deliberately out of name order, with filler at both ends, so a reader has to
  // find them by name and not by position.
  TestPackage package;
  package.entries.push_back(package_entry("data/filler_b.bin", std::string(1500, 'b')));
  TestPackageEntry overworld;
  overworld.name = "data-common/overworld.entities";
  overworld.data = synthetic_entities_bytes(synthetic_overworld());
  package.entries.push_back(std::move(overworld));
  for (const SyntheticLevel& l : levels) {
    TestPackageEntry entities;
    entities.name = level_entities_path(l.name);
    entities.data = synthetic_entities_bytes(l.entities);
    package.entries.push_back(std::move(entities));
    // A level with with_manifest off still gets its entities file, which gives a test a package
    // that lacks just that manifest.
    if (l.with_manifest) {
      package.entries.push_back(package_entry(game::deploy::level_manifest_path(l.name),
                                              game::deploy::level_manifest_text(l.textures, l.meshes)));
    }
  }
  // Only these three levels get a level set file; its text is "[1]", an empty line and the level's
  // name.
  for (const char* name : {"heroes1_1", "catching_up_v0", "heroes1_18"}) {
    package.entries.push_back(package_entry(game::deploy::level_set_path(name), std::string("[1]\n\n") + name + "\n"));
  }
  package.entries.push_back(package_entry("data/filler_a.bin", std::string(2500, 'a')));
  return package;
}

std::vector<levels::SlottedLevel> synthetic_sample_levels() {
  const LevelShape shape{.max_columns = 9, .max_rows = 7, .max_slabs = 3, .themed = false, .object_chance = 0.4};
  levels::LevelContent first = generated_level(18, shape);
  // Fixed ids let separate processes produce levels with the same ids. The last two digits are the
  // slot in hexadecimal: 01 for slot 1 and 0c for slot 12.
  first.id = "0191e5a2-7c3b-7d40-8e21-5a17e0000001";
  levels::LevelContent twelfth = generated_level(12, shape);
  twelfth.id = "0191e5a2-7c3b-7d40-8e21-5a17e000000c";
  return {{1, std::move(first)}, {12, std::move(twelfth)}};
}

void write_synthetic_game(const fs::path& game_folder, const TestPackage& package) {
  fs::create_directories(game_folder / "data");
  // Nothing is written into this folder here: the overworld is an entry inside levels.package
  // whose name merely starts with data-common.
  fs::create_directories(game_folder / "data-common");
  write_file_bytes(game_folder / "gloamreach.exe", synthetic_game_exe());
  write_test_package(game_folder / "data" / "levels.package", package);
}

}  // namespace tessaloom::testing
