/*
 * Checks the synthetic game with the real readers, from the field schema through the decoding of
 * each entities file to the gathering of templates. The two package tests write the package to a
 * scratch folder, index it and read it back, so they cover the encoder and the decoder together.
 * Steps whose result is used next are asserted, which ends the test before an empty result is
 * dereferenced.
 */
#include "testing/synthetic_game.h"

#include <gtest/gtest.h>

#include "game/deploy/gather_templates.h"
#include "game/entities/game_entity.h"
#include "game/objects/object_templates.h"
#include "game/package/package_index.h"
#include "game/schema/entity_type_check.h"
#include "testing/game_fields.h"
#include "testing/scratch_folder.h"

namespace tessaloom::testing {
namespace {

TEST(SyntheticGame, ItsBuildHasTheRequiredTypesAndEveryInventoryField) {
  const game::EntitySchema& schema = synthetic_entity_schema();
  EXPECT_TRUE(game::check_entity_types(schema));
  for (const InventoryField& field : field_inventory()) {
    if (field.type == "Entity") continue;
    const auto table = game::entity_field_table(schema, field.type, true, 1);
    ASSERT_TRUE(table) << field.type << ": " << table.error().text;
    std::string name(field.name);
    // A vector field is in the table by its components, so its x component stands for the whole
    // field.
    if (field.shape == FieldShape::Vec3 || field.shape == FieldShape::Vec4) name += ".x";
    EXPECT_TRUE(table->count(name)) << field.type << " " << name;
  }
}

TEST(SyntheticGame, EveryLevelDecodesWithTheWholeTypeTable) {
  // Declared before the index, so the package file is still there for as long as the index is
  // used.
  ScratchFolder scratch;
  const auto index = game::read_package_index(write_test_package(scratch / "levels.package",
                                                                 synthetic_levels_package()));
  ASSERT_TRUE(index) << index.error().text;
  const auto header = synthetic_entities_header();
  int files = 0;
  for (const auto& entry : index->entries) {
    if (!entry.name.ends_with(".entities")) continue;
    ++files;
    const auto bytes = game::read_package_entry(*index, entry.name);
    ASSERT_TRUE(bytes) << bytes.error().text;
    auto decoded = game::read_entities(synthetic_entity_schema(), *bytes);
    ASSERT_TRUE(decoded) << entry.name << ": " << decoded.error().text;
    // Has to come before the decoded file is moved from below.
    EXPECT_EQ(decoded->types, header.types) << entry.name;
    const auto entities = game::read_entities_file(synthetic_entity_schema(), std::move(*decoded));
    ASSERT_TRUE(entities) << entry.name << ": " << entities.error().text;
    EXPECT_FALSE(entities->empty()) << entry.name;
  }
  // Keeps the loop from passing on too few files. The ten levels named in the builder and the
  // overworld make 11, so at least two separate object template levels must be there as well.
  EXPECT_GT(files, 12);
}

TEST(SyntheticGame, GatheringFindsEveryTemplateAndEveryObjectKindAndColour) {
  ScratchFolder scratch;
  const auto index = game::read_package_index(write_test_package(scratch / "levels.package",
                                                                 synthetic_levels_package()));
  ASSERT_TRUE(index) << index.error().text;
  const auto gathered = game::deploy::gather_templates(synthetic_entity_schema(), *index);
  ASSERT_TRUE(gathered) << gathered.error().text;
  EXPECT_EQ(gathered->header.types, synthetic_entities_header().types);
  EXPECT_EQ(gathered->build.level_templates.size(), 11u);
  EXPECT_EQ(gathered->build.named_templates.size(), 4u);  // no Fog in heroes1_18
  // The builder leaves out entities for keys that an earlier one already matches, yet the count is
  // still that of all keys, because one entity can serve several.
  EXPECT_EQ(gathered->build.object_templates.size(), game::template_keys().size());
  // The hidden floor that comes first isn't the floor template.
  EXPECT_EQ(game::entity_property_int(gathered->build.level_templates.at("floor"), "entity_flags") & 1, 0);
}

}  // namespace
}  // namespace tessaloom::testing
