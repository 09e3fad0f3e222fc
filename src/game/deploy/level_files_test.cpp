/*
 * Checks the manifest and level set texts on their own, then runs build_slotted_levels on a tiny
 * level with the shared conversion context. The game's schema isn't loaded: built runs the
 * converter once, and game_build_for derives from its entities a schema and header that fit them
 * exactly. The success test compares the three files with that first run. The refusal test spoils
 * one input at a time and checks which error comes out, including which one wins when two apply.
 */
#include "game/deploy/level_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/objects/object_templates.h"
#include "testing/conversion_context.h"

namespace tessaloom::game::deploy {
namespace {

using levels::GameObjectKind;
using levels::HeroKind;
using levels::ObjectColor;
using levels::ObjectKind;
using tessaloom::testing::conversion_context;

// The place is fixed, so objects in the same level share one cell; these tests depend only on kind
// and color.
levels::LevelObject object(ObjectKind kind, std::optional<ObjectColor> color = std::nullopt) {
  return {.x = 0, .y = 0, .z = 1, .color = color, .kind = kind};
}

// The size of 3 by 2 has to agree with the block rows, two strings of three characters. The id a
// appears in the expected error texts.
levels::LevelContent yard(std::vector<levels::LevelObject> objects) {
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 2};
  level.blocks = {{1, {"ccc", "ccc"}}};
  level.objects = std::move(objects);
  return level;
}

const levels::LevelObject kWarrior = object(ObjectKind::hero(HeroKind::Warrior));
const std::string kName = "vqz_0190a3c27f1e7b3a9c4d5e6f7a8b9c0d_3fa8ad5f";

// The kind a value of the converter's would be stored as.
ValueKind kind_for(const PropertyValue& value) {
  // Numbers get the 64-bit kinds, so a converter's value isn't narrowed when it is stored.
  switch (variant_of(value)) {
    case PropertyVariant::Int:
      return num_kind(NumberKind::I64);
    case PropertyVariant::Float:
      return num_kind(NumberKind::F64);
    case PropertyVariant::Bool:
      return bool_kind();
    case PropertyVariant::Str:
      return str_kind();
    case PropertyVariant::Floats:
      // The kind includes the length, so the value it is taken from also fixes how many floats the
      // field holds; the raw bytes below work the same way.
      return floats_kind(std::get<std::vector<float>>(value.value).size());
    case PropertyVariant::Raw:
      return raw_kind(std::get<std::vector<std::uint8_t>>(value.value).size());
    case PropertyVariant::List: {
      const auto& list = std::get<PropertyList>(value.value);
      // The first element speaks for the whole list, through a recursive call that also handles
      // nested lists. An empty list has no element to go by and is taken as a list of strings.
      return array_kind(list.empty() ? str_kind() : kind_for(list.front()));
    }
  }
  return str_kind();
}

// A game build whose types have exactly the fields these entities use, and
// a template header listing every one of those types.
struct GameBuild {
  DeployContext deploy;
  DecodedEntities header;
};

// Entities of one type are merged into one set of fields. The schema and the header are filled in
// the same loop, so they list the same types, in name order because the map is sorted.
GameBuild game_build_for(const std::vector<GameEntity>& entities) {
  std::map<std::string, std::map<std::string, ValueKind>> fields;
  for (const GameEntity& e : entities) {
    auto& type = fields[e.type_name.str()];
    // The first kind seen for a name stays, as emplace doesn't overwrite. An entity's properties
    // are entered before its defaults and so take precedence over them.
    for (const auto& [name, value] : e.properties) type.emplace(name, kind_for(value));
    for (const auto& [name, value] : e.defaults) type.emplace(name, kind_for(value));
  }
  GameBuild build;
  build.header.header_u16 = 3;
  build.header.header_u64 = 99;
  for (const auto& [type_name, members] : fields) {
    EntityType type;
    for (const auto& [name, kind] : members) type.members.push_back(EntityMember{name, kind, -1});
    build.deploy.entity_types.types.emplace(type_name, std::move(type));
    build.header.types.push_back({type_name, 1});
  }
  return build;
}

// Gives the result to compare with, which assumes that the converter returns the same entities for
// the same level and context on a second run.
BuiltLevel built(const levels::LevelContent& level, const BuildContext& context) {
  auto outcome = build_level_entities(level, context);
  EXPECT_TRUE(std::holds_alternative<BuiltLevel>(outcome));
  return std::get<BuiltLevel>(std::move(outcome));
}

PackageIndex package_with(std::vector<std::string> names) {
  PackageIndex index;
  for (std::string& name : names) {
    // Comes before the push, so the current size is the position the entry is about to get. The
    // name is copied as the key here and moved away only on the next line.
    index.by_name.emplace(name, index.entries.size());
    index.entries.push_back(PackageEntry{std::move(name), 1, 0});
  }
  return index;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(LevelManifestText, SortsByBytesAndWritesEachNameOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> textures;
    std::vector<std::string> meshes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"three textures, two of them equal, and two meshes",
       {"stone", "grass", "stone"},
       {"WALL_B", "WALL_A"},
       "[1]\n\n;;;;; textures\ngrass\nstone\n\n;;;;; meshes\nWALL_A\nWALL_B\n"},
      {"upper case before lower", {"b", "a", "B"}, {}, "[1]\n\n;;;;; textures\nB\na\nb\n\n;;;;; meshes\n"},
      {"no textures", {}, {"m"}, "[1]\n\n;;;;; textures\n\n;;;;; meshes\nm\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(level_manifest_text(c.textures, c.meshes), c.expected) << c.what;
}

TEST(LevelSetText, IsTheVersionLineTheCommentAndTheName) {
  EXPECT_EQ(level_set_text("vqz_x"),
            "[1]     # Version number; do not delete!\n\n# Custom level, added by Tessaloom\n\nvqz_x\n");
}

TEST(BuildSlottedLevels, GivesTheEntitiesManifestAndLevelSet) {
  const BuildContext context = conversion_context();
  const BuiltLevel expected = built(yard({kWarrior}), context);
  const GameBuild game = game_build_for(expected.entities);

  // The index has an unrelated entry, because an empty one would skip the clash check altogether.
  const auto outcome = build_slotted_levels(game.deploy, game.header, context, package_with({"data/other.entities"}),
                                            yard({kWarrior}), kName);
  ASSERT_TRUE(std::holds_alternative<LevelFiles>(outcome));
  const LevelFiles& files = std::get<LevelFiles>(outcome);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].first, "data-common/" + kName + ".entities");
  EXPECT_EQ(files[1].first, "data-common/" + kName + ".level_manifest");
  EXPECT_EQ(files[2].first, "data/level_sets/" + kName + ".level_set");
  // The layout of the text has its own tests above, so this only checks that the converter's names
  // reach the manifest.
  EXPECT_EQ(text_of(files[1].second), level_manifest_text(expected.textures, expected.meshes));
  EXPECT_EQ(text_of(files[2].second), level_set_text(kName));

  auto decoded = read_entities(game.deploy.entity_types, files[0].second);
  ASSERT_TRUE(decoded) << decoded.error().text;
  EXPECT_EQ(decoded->header_u16, 3);
  EXPECT_EQ(decoded->header_u64, 99u);
  EXPECT_EQ(decoded->types, game.header.types);
  ASSERT_EQ(decoded->entities.size(), expected.entities.size());
  for (std::size_t i = 0; i < expected.entities.size(); ++i) {
    EXPECT_EQ(decoded->entities[i].type_name, expected.entities[i].type_name) << i;
    EXPECT_EQ(decoded->entities[i].id, expected.entities[i].id) << i;
    // The count is that of the properties alone, so a default without a property must not add a
    // field.
    EXPECT_EQ(decoded->entities[i].fields.size(), expected.entities[i].properties.size()) << i;
  }
}

TEST(BuildSlottedLevels, RefusesWithTheRightError) {
  const BuildContext context = conversion_context();
  const GameBuild game = game_build_for(built(yard({kWarrior}), context).entities);
  // Has no entries, so a case that uses it can't fail on a clash.
  const PackageIndex none;

  // No hero: the converter refuses before any typing, which this empty
  // game build would fail.
  const DeployContext empty;
  EXPECT_EQ(std::get<DeployError>(build_slotted_levels(empty, game.header, context, none, yard({}), kName)),
            DeployError{NoHero{"a"}});

  BuildContext without_goblin = conversion_context();
  // Only the build context loses the goblin. The object_template lookup still finds it, which is
  // why the longer message with type, mesh and level is expected.
  without_goblin.object_templates.erase({std::nullopt, GameObjectKind::Goblin});
  const auto goblin = object_template(std::nullopt, GameObjectKind::Goblin);
  // Needed before the expected text below reads the template's fields.
  ASSERT_TRUE(goblin);
  EXPECT_EQ(std::get<DeployError>(
                build_slotted_levels(game.deploy, game.header, without_goblin, none,
                                     yard({kWarrior, object(ObjectKind::game_object(GameObjectKind::Goblin))}), kName)),
            DeployError{Failed{fmt::format("the game's levels have changed: no {} {} in {} to copy",
                                           goblin->entity_type, goblin->mesh, goblin->level)}});

  BuildContext tiny = conversion_context();
  // With a limit of 0 even the smallest level has too many entities. The converter's own text
  // should arrive unchanged.
  tiny.entity_limit = 0;
  EXPECT_EQ(std::get<DeployError>(build_slotted_levels(game.deploy, game.header, tiny, none, yard({kWarrior}), kName)),
            DeployError{Failed{"a is too big for the game: more than 0 entities"}});

  // Each round adds just one of the three paths, after an unrelated entry, to show that any one of
  // them is enough for a refusal.
  for (const std::string& path : {"data-common/" + kName + ".entities", "data-common/" + kName + ".level_manifest",
                                  "data/level_sets/" + kName + ".level_set"}) {
    EXPECT_EQ(std::get<DeployError>(build_slotted_levels(
                  game.deploy, game.header, context, package_with({"data/x.entities", path}), yard({kWarrior}), kName)),
              DeployError{Failed{"a clashes with a level of the game"}})
        << path;
  }

  // A clashing level whose typing or encoding fails reports that failure.
  const PackageIndex clash = package_with({"data-common/" + kName + ".entities"});
  // The level converts, since it has a hero, but the empty schema knows none of its types. Only
  // the start of the message is compared, so the test doesn't depend on which type is met first.
  const auto untyped = build_slotted_levels(empty, game.header, context, clash, yard({kWarrior}), kName);
  ASSERT_TRUE(std::holds_alternative<DeployError>(untyped));
  EXPECT_TRUE(std::get<Failed>(std::get<DeployError>(untyped)).text.starts_with("unknown entity type "));

  // The schema still knows the removed type and only the header's table lacks it. Its name is
  // saved before the erase because the expected message needs it.
  DecodedEntities short_table = game.header;
  const std::string dropped = short_table.types.front().name;
  short_table.types.erase(short_table.types.begin());
  EXPECT_EQ(
      std::get<DeployError>(build_slotted_levels(game.deploy, short_table, context, clash, yard({kWarrior}), kName)),
      DeployError{Failed{dropped + " isn't in the type table"}});
}

}  // namespace
}  // namespace tessaloom::game::deploy
