/*
 * Tests the gathering of templates against small made-up games. good_levels gives a set of levels
 * that is accepted, each test changes what it needs, and package encodes the levels and writes
 * them out for gather_templates to read. Entities carry a tag, and since the templates are copies,
 * tag_of can tell which entity of which level was chosen. The refusals are checked by their exact
 * error text.
 */
#include "game/deploy/gather_templates.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/deploy/typed_entities.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"
#include "testing/theme_levels.h"

namespace tessaloom::game::deploy {
namespace {

using tessaloom::testing::bytes_of;
using tessaloom::testing::ByteVector;
using tessaloom::testing::entity_member;
using tessaloom::testing::ScratchFolder;
using tessaloom::testing::TestPackage;
using tessaloom::testing::TestPackageEntry;

// Every test level declares all of these in its header, whether or not it has such entities.
const char* const kTypes[] = {"Settings", "Camera_Control", "Sun",       "Sky",  "Wind",     "Fog",
                              "Guy",      "Door",           "Wall_Set",  "Ocean_Map", "Rock", "Inanimate"};

// The theme levels' types (the base with flags, place and tints, Inanimate
// and Wall_Set), and every type a tag telling its entities apart.
EntitySchema schema() {
  EntitySchema s = tessaloom::testing::theme_entity_schema();
  for (const char* name : kTypes) {
    // The lookup adds the type when the theme schema doesn't have it, so each name in kTypes ends
    // up with an entry.
    EntityType& type = s.types[name];
    type.members.push_back(entity_member("tag", str_kind()));
  }
  return s;
}

GameEntity make(const char* type, std::string tag, std::map<std::string, PropertyValue> more = {}) {
  GameEntity e;
  e.type_name = type;
  e.properties = std::move(more);
  // A tag already given in more would stay, as emplace doesn't replace it.
  e.properties.emplace("tag", str_value(std::move(tag)));
  return e;
}

// With the default flags and tint this makes a valid grid template, a floor at depth 1 and a wall
// at other depths. Setting bit 0 of the flags or leaving out the tint makes one that must be
// passed over.
GameEntity wall_set(std::string tag, std::int64_t depth, std::int64_t flags = 0, bool tinted = true) {
  std::map<std::string, PropertyValue> fields = {{"wall_data.dimensions.z", int_value(depth)},
                                                 {"entity_flags", int_value(flags)}};
  if (tinted) fields.emplace("tint_color_a.x", float_value(0.5));
  return make("Wall_Set", std::move(tag), std::move(fields));
}

// Goes through the same steps as a real file: the entities are merged into typed form under a
// header, then encoded. The mark becomes the header's first value, by which a test can recognise
// the file.
ByteVector level_bytes(std::vector<GameEntity> entities, std::uint16_t mark = 0) {
  DecodedEntities header;
  header.header_u16 = mark;
  const EntitySchema types = schema();
  // A type without a version in the schema is declared as version 1.
  for (const char* name : kTypes) header.types.push_back({name, types.types.at(name).version.value_or(1)});
  // Ids are given here, counting from 1 in list order, so tests can insert and remove entities
  // without minding them.
  for (std::size_t i = 0; i < entities.size(); ++i) entities[i].id = static_cast<std::uint32_t>(i + 1);
  auto typed = merge_level_entities(schema(), entities, header);
  EXPECT_TRUE(typed) << typed.error().text;
  auto bytes = encode_entities(schema(), *typed);
  EXPECT_TRUE(bytes) << bytes.error().text;
  return *bytes;
}

using Levels = std::map<std::string, std::vector<GameEntity>>;

// Has the five required levels but none of the object template or island levels, which shows that
// those may be missing. It returns a new map at each call, so a test may edit its own freely.
Levels good_levels() {
  std::vector<GameEntity> lighting;
  // The tag 18 marks the lighting of heroes1_18, since heroes1_1 has entities of the same types
  // tagged first.
  for (const char* type : {"Camera_Control", "Sun", "Sky", "Wind", "Fog"}) lighting.push_back(make(type, "18"));
  std::vector<GameEntity> heroes1_1;
  for (const char* type : {"Settings", "Camera_Control", "Sun", "Sky", "Wind", "Fog", "Guy", "Door"})
    heroes1_1.push_back(make(type, "first"));
  // A second Guy, which must not replace the one before it.
  heroes1_1.push_back(make("Guy", "second"));
  const std::vector<GameEntity> garden = tessaloom::testing::garden_template_level().entities;
  // heroes1_18 supplies both the lighting and the garden, so the two lists share one level.
  lighting.insert(lighting.end(), garden.begin(), garden.end());
  std::vector<GameEntity> quarry = tessaloom::testing::quarry_template_level().entities;
  quarry.insert(quarry.begin(), make("Rock", "d"));
  std::vector<GameEntity> planters = tessaloom::testing::planter_level(tessaloom::testing::kPlanterMap).entities;
  planters.insert(planters.begin(), make("Rock", "b"));
  return {
      {"heroes1_1", heroes1_1},
      {"catching_up_v0", {make("Rock", "r"), wall_set("wall", 3), wall_set("floor", 1), make("Ocean_Map", "o")}},
      {"heroes1_18", lighting},
      {"buff_explorer", planters},
      {"double_the_fun", quarry},
  };
}

// Level names are turned into entry paths here, while the extra entries bring their full paths.
// This lets a test add manifests or put an entities file in another folder.
PackageIndex package(const ScratchFolder& scratch, const Levels& levels, std::vector<TestPackageEntry> extra = {}) {
  TestPackage p;
  for (const auto& [name, entities] : levels) {
    TestPackageEntry entry;
    entry.name = "data-common/" + name + ".entities";
    entry.data = level_bytes(entities);
    p.entries.push_back(std::move(entry));
  }
  for (auto& e : extra) p.entries.push_back(std::move(e));
  auto index = read_package_index(tessaloom::testing::write_test_package(scratch / "levels.package", p));
  EXPECT_TRUE(index) << index.error().text;
  return *index;
}

// An absent template and one without a tag each give a word of their own, so a failed comparison
// shows which it was.
std::string tag_of(const EntityTemplates& templates, const char* key) {
  const auto it = templates.find(key);
  if (it == templates.end()) return "none";
  const PropertyValue* tag = entity_property(it->second, "tag");
  return tag ? std::get<std::string>(tag->value) : "untagged";
}

TEST(GatherTemplates, TakesTheFirstEntityOfEachTemplate) {
  ScratchFolder scratch;
  TestPackageEntry manifest;
  manifest.name = "data-common/heroes1_1.level_manifest";
  // The repeated t1 must come through, since the lists are taken over as they stand.
  manifest.data = bytes_of(";;;;; textures\nt1\nt1\n;;;;; meshes\nm1\n");
  TestPackageEntry ocean;
  ocean.name = "data-common/catching_up_v0.level_manifest";
  // The mesh is there to be ignored: base_meshes has to stay at m1 alone.
  ocean.data = bytes_of(";;;;; textures\nwater\n;;;;; meshes\nnot_kept\n");
  TestPackageEntry tiny;
  // With no entities this is the smallest entities file, so the header must come from it. The
  // other levels are written with mark 0, and 77 can't be mistaken for theirs.
  tiny.name = "data/tiny.entities";
  tiny.data = level_bytes({}, 77);

  auto gathered = gather_templates(schema(), package(scratch, good_levels(), {manifest, ocean, tiny}));
  ASSERT_TRUE(gathered) << gathered.error().text;
  EXPECT_EQ(gathered->header.header_u16, 77);
  EXPECT_TRUE(gathered->header.entities.empty());
  const BuildContext& build = gathered->build;
  EXPECT_EQ(build.base_textures, (std::vector<std::string>{"t1", "t1"}));
  EXPECT_EQ(build.base_meshes, std::vector<std::string>{"m1"});
  EXPECT_EQ(build.ocean_textures, std::vector<std::string>{"water"});
  // One for each lighting type; the garden entities in the same level add nothing to this map.
  EXPECT_EQ(build.named_templates.size(), 5u);
  EXPECT_EQ(tag_of(build.named_templates, "Sky"), "18");
  EXPECT_EQ(tag_of(build.level_templates, "Sky"), "first");
  EXPECT_EQ(tag_of(build.level_templates, "Guy"), "first");
  EXPECT_EQ(tag_of(build.level_templates, "Door"), "first");
  EXPECT_EQ(tag_of(build.level_templates, "floor"), "floor");
  EXPECT_EQ(tag_of(build.level_templates, "wall"), "wall");
  EXPECT_EQ(tag_of(build.level_templates, "Ocean_Map"), "o");
  // The eight types of heroes1_1, Door included, plus the floor, the wall and Ocean_Map.
  EXPECT_EQ(build.level_templates.size(), 11u);
  // None of the object template levels is in this game: no error.
  EXPECT_TRUE(build.object_templates.empty());
}

TEST(GatherTemplates, PicksGridTemplatesByDepthWhateverTheirOrder) {
  ScratchFolder scratch;
  Levels levels = good_levels();
  // The first two have a floor's depth but fail on the tint and on bit 0 of the flags. Then wall
  // A, at depth 0, takes the wall and floor A, at depth 1, takes the floor; floor B and wall B
  // come too late for either.
  levels["catching_up_v0"] = {wall_set("untinted floor", 1, 0, false),
                              wall_set("hidden floor", 1, 1),
                              wall_set("wall A", 0),
                              wall_set("floor A", 1),
                              wall_set("floor B", 1),
                              wall_set("wall B", 2),
                              make("Ocean_Map", "o")};
  auto gathered = gather_templates(schema(), package(scratch, levels));
  ASSERT_TRUE(gathered) << gathered.error().text;
  EXPECT_EQ(tag_of(gathered->build.level_templates, "floor"), "floor A");
  EXPECT_EQ(tag_of(gathered->build.level_templates, "wall"), "wall A");
}

TEST(GatherTemplates, RefusesWhatTheLevelsLack) {
  using Edit = std::function<void(Levels&)>;
  // Removes every entity of the type, including those that belong to a theme in the same level.
  const auto drop = [](std::vector<GameEntity>& entities, const char* type) {
    std::erase_if(entities, [&](const GameEntity& e) { return e.type_name == type; });
  };
  struct Case {
    const char* what;
    Edit edit;
    std::string expected;
  };
  // The required levels are all read before any template is looked for, so a missing one is named
  // first. Among the later cases, the lighting is checked before the level templates and those
  // before the garden, planter and quarry catalogues.
  const std::vector<Case> cases = {
      {"heroes1_1 missing", [](Levels& l) { l.erase("heroes1_1"); },
       "can't read the game's heroes1_1: no data-common/heroes1_1.entities in the package"},
      {"catching_up_v0 missing", [](Levels& l) { l.erase("catching_up_v0"); },
       "can't read the game's catching_up_v0: no data-common/catching_up_v0.entities in the package"},
      {"heroes1_18 missing", [](Levels& l) { l.erase("heroes1_18"); },
       "can't read the game's heroes1_18: no data-common/heroes1_18.entities in the package"},
      {"buff_explorer missing", [](Levels& l) { l.erase("buff_explorer"); },
       "can't read the game's buff_explorer: no data-common/buff_explorer.entities in the package"},
      {"double_the_fun missing", [](Levels& l) { l.erase("double_the_fun"); },
       "can't read the game's double_the_fun: no data-common/double_the_fun.entities in the package"},
      {"heroes1_18 without Sky, though heroes1_1 has one", [&](Levels& l) { drop(l["heroes1_18"], "Sky"); },
       "the game's levels have changed: no Sky to light levels with"},
      {"heroes1_18 without Wind and Fog is fine, but without Sun",
       [&](Levels& l) {
         // Wind and Fog go as well, yet the error names Sun, because only Camera_Control, Sun and
         // Sky are required for the lighting.
         drop(l["heroes1_18"], "Wind");
         drop(l["heroes1_18"], "Fog");
         drop(l["heroes1_18"], "Sun");
       },
       "the game's levels have changed: no Sun to light levels with"},
      {"heroes1_1 without Guy", [&](Levels& l) { drop(l["heroes1_1"], "Guy"); },
       "the game's levels have changed: no Guy to build levels from"},
      {"no Wall_Set one cell deep",
       [](Levels& l) {
         // Depth 3 still fills the wall, which leaves the floor as the only grid template not
         // found.
         l["catching_up_v0"] = {wall_set("wall", 3), make("Ocean_Map", "o")};
       },
       "the game's levels have changed: no floor to build levels from"},
      {"no ocean", [&](Levels& l) { drop(l["catching_up_v0"], "Ocean_Map"); },
       "the game's levels have changed: no Ocean_Map to build levels from"},
      {"no levels at all", [](Levels& l) { l.clear(); }, "the game has no levels"},
      {"heroes1_18 without its garden", [&](Levels& l) { drop(l["heroes1_18"], "Wall_Set"); },
       "the game's levels have changed: heroes1_18 has no floor"},
      {"buff_explorer without its planter cells", [&](Levels& l) { drop(l["buff_explorer"], "Wall_Set"); },
       "the game's levels have changed: buff_explorer has no planters"},
      {"double_the_fun without blocks",
       [&](Levels& l) {
         // The Rock that good_levels puts in front has no mesh, so the pointer must be tested
         // before its value is read.
         std::erase_if(l["double_the_fun"], [](const GameEntity& e) {
           const PropertyValue* mesh = entity_property(e, "mesh");
           return mesh && std::get<std::string>(mesh->value).starts_with("TER_MTN_Quarry_Block");
         });
       },
       "the game's levels have changed: double_the_fun has no quarry walls"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    // A new set for each case, so one edit can't carry over into the next.
    Levels levels = good_levels();
    c.edit(levels);
    auto gathered = gather_templates(schema(), package(scratch, levels));
    ASSERT_FALSE(gathered) << c.what;
    EXPECT_EQ(gathered.error().text, c.expected) << c.what;
  }
  // Without Door the levels still build.
  ScratchFolder scratch;
  Levels levels = good_levels();
  drop(levels["heroes1_1"], "Door");
  auto gathered = gather_templates(schema(), package(scratch, levels));
  ASSERT_TRUE(gathered) << gathered.error().text;
  EXPECT_FALSE(gathered->build.level_templates.count("Door"));
}

TEST(GatherTemplates, CollectsTheThemeCatalogues) {
  ScratchFolder scratch;
  Levels levels = good_levels();
  auto gathered = gather_templates(schema(), package(scratch, levels));
  ASSERT_TRUE(gathered) << gathered.error().text;
  ASSERT_NE(gathered->build.themes, nullptr);
  // build.themes is a plain pointer and has to point at the very object that gathered->themes
  // keeps alive.
  EXPECT_EQ(gathered->build.themes, gathered->themes.get());
  // Without the island levels only beaches are refused, later.
  EXPECT_EQ(gathered->build.themes->island_error(), "the game's levels have changed: no mundane_mirror");

  // The island levels join the five that are already there, so the second gathering differs from
  // the first only by them.
  for (const auto& [name, level] : tessaloom::testing::island_template_levels()) levels[name] = level.entities;
  // A folder of its own keeps the second package from being written over the first.
  ScratchFolder again;
  auto with_islands = gather_templates(schema(), package(again, levels));
  ASSERT_TRUE(with_islands) << with_islands.error().text;
  EXPECT_EQ(with_islands->build.themes->island_error(), std::nullopt);
  // The garden's marble tile stands on every marble cell.
  std::vector<Placement> out;
  const std::set<PlanCell> none;
  // The cell set is empty and the callback says yes to every cell it is asked about, so the tile
  // has to appear from that answer alone.
  with_islands->build.themes->decorate_garden(0, 0, 0, 0, 0, 0, LayerCellSet(none),
                                              [](std::int64_t, std::int64_t) { return true; }, out);
  // Stops the test before out[0] is read from an empty list.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(std::get<std::string>(entity_property(*out[0].template_entity, "mesh")->value),
            "TER_TILE_Marble_Pattern_1x1m_A");
}

}  // namespace
}  // namespace tessaloom::game::deploy
