/*
 * Tests how level files are read out of a package: the text manifest by itself, a whole level by
 * name, and the header that comes from the smallest entities file. Test levels are encoded with
 * the sample schema and written to a package in a scratch folder, whose index is then handed to
 * the readers. A mark in each file's header shows afterwards which file a header was taken from.
 */
#include "game/deploy/game_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

using tessaloom::testing::bytes_of;
using tessaloom::testing::ByteVector;
using tessaloom::testing::sample_entity_schema;
using tessaloom::testing::ScratchFolder;
using tessaloom::testing::TestPackage;
using tessaloom::testing::TestPackageEntry;

TestPackageEntry entry(std::string name, ByteVector data) {
  TestPackageEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

// A file of sample-schema Doors, told apart by its first header value.
ByteVector doors(std::uint16_t mark, std::vector<std::string> meshes) {
  const EntitySchema schema = sample_entity_schema();
  DecodedEntities document;
  document.header_u16 = mark;
  // This value and the type table are the same in every file, so the header test can expect them
  // whichever file is picked.
  document.header_u64 = 5;
  document.types = {{"Door", 1}, {"Guy", 12}};
  std::uint32_t id = 1;
  for (std::string& mesh : meshes) {
    DecodedEntity door;
    door.type_name = "Door";
    door.id = id++;
    // The mesh is the field's last value; read back through the schema it is the property
    // mesh_name.
    door.fields.emplace_back(DecodedField{0x0004, str_value(""), str_value(std::move(mesh))});
    document.entities.push_back(std::move(door));
  }
  auto bytes = encode_entities(schema, document);
  EXPECT_TRUE(bytes) << bytes.error().text;
  return *bytes;
}

// The path is the same at every call with one folder, so be done with the earlier package before
// making the next.
PackageIndex package(const ScratchFolder& scratch, std::vector<TestPackageEntry> entries) {
  TestPackage p;
  p.entries = std::move(entries);
  const auto path = tessaloom::testing::write_test_package(scratch / "levels.package", p);
  auto index = read_package_index(path);
  EXPECT_TRUE(index) << index.error().text;
  return *index;
}

TEST(ParseLevelManifest, ReadsOnlyTheTextureAndMeshSections) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> textures;
    std::vector<std::string> meshes;
  };
  // Order and repeats are kept: b, a, b comes back as it stands. Lines outside the two sections
  // are dropped, and so is the [x] after a texture. The text with the byte ff is split in two
  // literals because b is a hex digit and would otherwise be read as part of the escape.
  const std::vector<Case> cases = {
      {"as the level files write it", "[1]\n\n;;;;; textures\nb\na\nb\n\n;;;;; meshes\nm\n", {"b", "a", "b"}, {"m"}},
      {"CRLF, blank lines, padding and a last line without a break",
       "[1]\r\n\r\n;;;;;  textures \r\n  grass\t\r\n\r\n\r\n;;;;;meshes\r\nWALL_A\r\nWALL_B",
       {"grass"},
       {"WALL_A", "WALL_B"}},
      {"a third section and lines before the first",
       "loose\n;;;;; sounds\nbang\n;;;;; meshes\nm1\n;;;;; other\nm2\n;;;;; textures\nt\n[x]\n",
       {"t"},
       {"m1"}},
      {"Unicode white space trims", ";;;;; textures\n\u00a0t\u2003\n", {"t"}, {}},
      {"bytes that aren't UTF-8",
       ";;;;; textures\na\xff"
       "b\n",
       {"a\uFFFDb"},
       {}},
      {"a section may be given twice", ";;;;; meshes\na\n;;;;; textures\nt\n;;;;; meshes\nb\n", {"t"}, {"a", "b"}},
      {"nothing", "", {}, {}},
  };
  for (const Case& c : cases) {
    const LevelManifest manifest = parse_level_manifest(bytes_of(c.text));
    EXPECT_EQ(manifest.textures, c.textures) << c.what;
    EXPECT_EQ(manifest.meshes, c.meshes) << c.what;
  }
}

TEST(ReadGameLevel, ReadsEntitiesAndManifest) {
  ScratchFolder scratch;
  const EntitySchema schema = sample_entity_schema();
  // One package serves every outcome: lvl has both files, bare has only its entities, the entities
  // of bad can't be decoded, and gone isn't there.
  const PackageIndex index =
      package(scratch, {entry("data-common/lvl.entities", doors(1, {"DOOR_A", "DOOR_B"})),
                        entry("data-common/lvl.level_manifest", bytes_of(";;;;; textures\nt\n;;;;; meshes\nDOOR_A\n")),
                        entry("data-common/bare.entities", doors(2, {"X"})),
                        entry("data-common/bad.entities", bytes_of("enty-cut"))});

  auto level = read_game_level(schema, index, "lvl");
  ASSERT_TRUE(level) << level.error().text;
  ASSERT_EQ(level->entities.size(), 2u);
  EXPECT_EQ(level->entities[1].type_name, "Door");
  EXPECT_EQ(level->entities[1].properties.at("mesh_name"), str_value("DOOR_B"));
  EXPECT_EQ(level->textures, std::vector<std::string>{"t"});
  // The entities use DOOR_B too, so this list can only come from the manifest.
  EXPECT_EQ(level->meshes, std::vector<std::string>{"DOOR_A"});

  // No manifest: empty lists, no error.
  auto bare = read_game_level(schema, index, "bare");
  ASSERT_TRUE(bare) << bare.error().text;
  EXPECT_EQ(bare->entities.size(), 1u);
  EXPECT_TRUE(bare->textures.empty());
  EXPECT_TRUE(bare->meshes.empty());

  auto missing = read_game_level(schema, index, "gone");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "can't read the game's gone: no data-common/gone.entities in the package");
  auto bad = read_game_level(schema, index, "bad");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().text.starts_with("can't read the game's bad: ")) << bad.error().text;
}

TEST(ReadTemplateHeader, TakesTheSmallestEntitiesFile) {
  ScratchFolder scratch;
  const EntitySchema schema = sample_entity_schema();
  const ByteVector one = doors(1, {"AB"});
  const ByteVector same_size = doors(2, {"CD"});
  // The tie case needs files of equal size, hence the two-letter mesh in each.
  ASSERT_EQ(one.size(), same_size.size());
  struct Case {
    const char* what;
    std::vector<TestPackageEntry> entries;
    std::optional<std::uint16_t> mark;  // none: "the game has no levels"
  };
  // The one-byte manifest is smaller than any entities file here and still doesn't count. In the
  // tie, B (0x42) comes before b (0x62), so the expected mark is 2.
  const std::vector<Case> cases = {
      {"by size, in any folder, other files aside",
       {entry("data-common/big.entities", doors(3, {"A", "B", "C"})), entry("x/small.entities", doors(4, {})),
        entry("data-common/tiny.level_manifest", bytes_of("t"))},
       4},
      {"of equal sizes the bytewise smaller name",
       {entry("data-common/b.entities", one), entry("data-common/B.entities", same_size)},
       2},
      {"no entities file", {entry("data-common/a.level_manifest", bytes_of("t"))}, std::nullopt},
      {"no entries at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const PackageIndex index = package(scratch, c.entries);
    auto header = read_template_header(schema, index);
    if (!c.mark) {
      ASSERT_FALSE(header) << c.what;
      EXPECT_EQ(header.error().text, "the game has no levels") << c.what;
      continue;
    }
    ASSERT_TRUE(header) << c.what << ": " << header.error().text;
    EXPECT_EQ(header->header_u16, *c.mark) << c.what;
    EXPECT_EQ(header->header_u64, 5u) << c.what;
    EXPECT_EQ(header->types, (std::vector<TypeEntry>{{"Door", 1}, {"Guy", 12}})) << c.what;
    // The file with mark 2 holds a door, so the empty list shows that entities are taken out of
    // the header.
    EXPECT_TRUE(header->entities.empty()) << c.what;
  }

  // The smallest file's reading error passes up as it is.
  const PackageIndex broken = package(scratch, {entry("a.entities", bytes_of("enty")), entry("b.entities", one)});
  // With four bytes a.entities is the smaller file, and the readable b.entities isn't tried in its
  // place.
  auto header = read_template_header(schema, broken);
  ASSERT_FALSE(header);
  EXPECT_EQ(header.error().text, read_entities(schema, bytes_of("enty")).error().text);
}

}  // namespace
}  // namespace tessaloom::game::deploy
