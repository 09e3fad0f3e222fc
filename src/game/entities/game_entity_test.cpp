/*
 * Checks how decoded entities become maps of named values and how those values are looked up. The
 * tests build small documents by hand with entity() and field(), pass them to read_entities_file
 * with the sample schema, and compare the maps or the exact refusal text. Reading is tried both by
 * copying from the document and by moving out of it, since the two must give the same maps but
 * need different room. least_room measures that room by searching for the smallest limit that
 * succeeds.
 */
#include "game/entities/game_entity.h"

#include <gtest/gtest.h>

#include "testing/game_files.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::sample_entity_schema;

DecodedEntity entity(std::string type, std::uint32_t id, std::vector<EntityField> fields) {
  DecodedEntity e;
  e.type_name = std::move(type);
  e.id = id;
  e.fields = std::move(fields);
  return e;
}

// The default comes before the value, and swapping two of the same variant would still compile:
// field(0x0000, int_value(0), int_value(5)) is the value 5 with the default 0.
EntityField field(std::uint16_t index, PropertyValue d, PropertyValue v) {
  return DecodedField{index, std::move(d), std::move(v)};
}

TEST(ReadEntitiesFile, NamesEveryFieldAndKeepsOnlyDefaultsThatAreNotZero) {
  DecodedEntities document;
  document.types = {{"Door", 1}, {"Guy", 4}};
  // Index 0x0000 comes twice in the first Door, with 5 and then 6, to show which one stays. The
  // last Door has no fields and must still yield an entity.
  document.entities = {
      entity("Door", 7,
             {field(0x0000, int_value(0), int_value(5)), field(0x0001, float_value(-0.0), float_value(2.0)),
              field(0x0002, float_value(0.0), float_value(3.0)), field(0x1002, str_value("d"), str_value("door.mesh")),
              field(0x0004, str_value(""), str_value("base.mesh")), field(0x0000, int_value(1), int_value(6))}),
      entity("Guy", 8, {field(0x1002, list_value({}), list_value({floats_value({1, 2, 3})}))}),
      entity("Door", 9, {}),
  };
  // Values copied from the document, or taken out of it: the same maps.
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "taken" : "copied");
    // A fresh copy for each pass, because the taking pass strips the fields from the document it
    // is given.
    DecodedEntities taken = document;
    auto entities = take ? read_entities_file(sample_entity_schema(), std::move(taken))
                         : read_entities_file(sample_entity_schema(), document);
    ASSERT_TRUE(entities) << entities.error().text;
    ASSERT_EQ(entities->size(), 3u);

    const GameEntity& door = (*entities)[0];
    EXPECT_EQ(door.type_name, "Door");
    EXPECT_EQ(door.id, 7u);
    const std::map<std::string, PropertyValue> properties = {
        {"entity_flags", int_value(6)},  // the later field of one name replaces the earlier
        {"position.x", float_value(2.0)},
        {"position.y", float_value(3.0)},
        {"Door.mesh_name", str_value("door.mesh")},
        {"mesh_name", str_value("base.mesh")},
    };
    EXPECT_EQ(door.properties, properties);
    // Three of the six defaults are left: -0.0 for position.x, "d" for Door.mesh_name, and 1 for
    // entity_flags, whose earlier default was 0. The 0.0 of position.y and the empty text of
    // mesh_name count as zero.
    ASSERT_EQ(door.defaults.size(), 3u);
    // The sign is tested by itself because 0.0 == -0.0, so an equality check would pass even with
    // the sign lost.
    EXPECT_TRUE(std::signbit(std::get<double>(door.defaults.at("position.x").value)));
    EXPECT_EQ(door.defaults.at("Door.mesh_name"), str_value("d"));
    EXPECT_EQ(door.defaults.at("entity_flags"), int_value(1));
    EXPECT_EQ(door.defaults.count("position.y"), 0u);

    EXPECT_EQ((*entities)[1].properties.at("path"), list_value({floats_value({1, 2, 3})}));
    EXPECT_TRUE((*entities)[2].properties.empty());
    if (take) {
      // What is left of the document: its entities, without their fields.
      ASSERT_EQ(taken.entities.size(), 3u);
      EXPECT_EQ(taken.entities[0].id, 7u);
      EXPECT_TRUE(taken.entities[0].fields.empty());
    }
  }
}

// The least `maps_may_hold` with which the document's maps are made.
std::uint64_t least_room(const DecodedEntities& document, bool take) {
  // The upper bound is never tried itself, so a result of 1 << 20 can also mean that no smaller
  // limit worked. The search relies on a larger limit succeeding wherever a smaller one does.
  std::uint64_t low = 0, high = 1 << 20;
  while (low < high) {
    // Rounding down keeps mid below high, so high = mid shrinks the range each time and the loop
    // ends.
    const std::uint64_t mid = low + (high - low) / 2;
    // Each try needs its own copy: a take would leave the next try a document without fields,
    // which needs less room.
    DecodedEntities tried = document;
    tried.maps_may_hold = mid;
    const bool made = take ? bool(read_entities_file(sample_entity_schema(), std::move(tried)))
                           : bool(read_entities_file(sample_entity_schema(), tried));
    if (made) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

TEST(ReadEntitiesFile, ACopiedValuesPayloadIsChargedToTheMapsAndATakenOneIsNot) {
  // A taken value brings its payload along, already charged when the
  // document was read; a copy holds it again. So the room a copy needs grows
  // with the payload, and the room a take needs doesn't. The payloads are
  // larger than the type's field table, held for a moment before the fields.
  struct Case {
    const char* what;
    PropertyValue smaller, larger;
    std::uint64_t more;  // what the larger payload holds beyond the smaller
  };
  const auto texts = [](std::size_t length) {
    return list_value({str_value(std::string(length, 'a')), str_value(std::string(length, 'b'))});
  };
  // A text is charged for one byte more than its length, so 9000 and 5000 letters hold 9016 and
  // 5016 bytes, 4000 apart. The floats hold 12008 and 8008, again 4000 apart. Each text in the
  // list adds 4008 - 3016 = 992, and the list's own array has two elements in both cases, so it
  // drops out.
  const Case cases[] = {
      {"a long text", str_value(std::string(5000, 'm')), str_value(std::string(9000, 'm')),
       held_size(9001) - held_size(5001)},
      {"floats", floats_value(std::vector<float>(2000, 1.5f)), floats_value(std::vector<float>(3000, 1.5f)),
       held_size(3000 * sizeof(float)) - held_size(2000 * sizeof(float))},
      {"a list of texts", texts(3000), texts(4000), 2 * (held_size(4001) - held_size(3001))},
  };
  // The empty default counts as zero and gets no entry in defaults, so the value is the one large
  // payload in the maps.
  const auto holding = [](const PropertyValue& value) {
    DecodedEntities document;
    document.types = {{"Door", 1}};
    document.entities = {entity("Door", 7, {field(0x1002, str_value(""), copy_property_value(value))})};
    return document;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedEntities smaller = holding(c.smaller), larger = holding(c.larger);
    // A result below the search's upper bound is a limit that really worked; at the bound, the
    // differences compared next would mean nothing.
    ASSERT_LT(least_room(larger, false), std::uint64_t{1} << 20);
    // Subtracting cancels what both documents need alike, such as the entry's name, and leaves
    // only the payload's growth.
    EXPECT_EQ(least_room(larger, false) - least_room(smaller, false), c.more) << "copied";
    EXPECT_EQ(least_room(larger, true), least_room(smaller, true)) << "taken";
  }
}

TEST(ReadEntitiesFile, RefusesWhatCanNotBeNamed) {
  const EntitySchema schema = sample_entity_schema();
  struct Case {
    DecodedEntity entity;
    std::string message;
  };
  // Ghost has no fields, so these cases also show that the type is looked up when there is nothing
  // to name. Index 0x1003 is refused although its default and value are both 0.
  const std::vector<Case> cases = {
      {entity("Door", 12, {field(0x1000, bool_value(false), bool_value(true)), UndecodedField{{1, 2}}}),
       "Door 12: data that can't be read"},
      {entity("Door", 3, {field(0x2003, float_value(0), float_value(1))}), "Door: unknown field 0x2003"},
      {entity("Door", 3, {field(0x1003, int_value(0), int_value(0))}), "Door: unknown field 0x1003"},
      {entity("Ghost", 3, {}), "unknown entity type Ghost"},
      {entity("", 3, {}), "unknown entity type "},
  };
  for (const auto& c : cases) {
    DecodedEntities document;
    document.types = {{"Door", 1}};
    // A good Door goes first, so the message has to name the entity at fault, and one bad entity
    // refuses the whole document.
    document.entities = {entity("Door", 1, {}), c.entity};
    auto entities = read_entities_file(schema, document);
    ASSERT_FALSE(entities) << c.message;
    EXPECT_EQ(entities.error().text, c.message);
  }
}

TEST(ReadEntitiesFile, NamesFieldsByTheTypesListedVersion) {
  // At version 4 Guy's index 0x1002 is path; unlisted, the schema's version
  // 12 makes it since_12.
  DecodedEntities document;
  // Raw bytes will do as the value here: the name follows from the index and the version, not from
  // the value's variant.
  document.entities = {entity("Guy", 1, {field(0x1002, raw_value({0, 0}), raw_value({1, 1}))})};
  auto unlisted = read_entities_file(sample_entity_schema(), document);
  ASSERT_TRUE(unlisted) << unlisted.error().text;
  EXPECT_EQ((*unlisted)[0].properties.count("since_12"), 1u);
  document.types = {{"Guy", 4}};
  // The same document can be read again because the first call got it as an lvalue and left its
  // fields in place.
  auto listed = read_entities_file(sample_entity_schema(), document);
  ASSERT_TRUE(listed) << listed.error().text;
  EXPECT_EQ((*listed)[0].properties.count("path"), 1u);
}

TEST(EntityProperty, FindsExactNamesAndReadsZeroForAnythingButAnInt) {
  GameEntity guy;
  // -(2^100) would be cut short by a 64-bit path, and speed holds a Float that must read as 0
  // rather than be converted to 2.
  guy.properties = {{"entity_flags", int_value(0x11)},
                    {"big", int_value(-(Int128{1} << 100))},
                    {"mesh_name", str_value("guy")},
                    {"speed", float_value(2.0)}};
  ASSERT_NE(entity_property(guy, "mesh_name"), nullptr);
  EXPECT_EQ(*entity_property(guy, "mesh_name"), str_value("guy"));
  // Neither a different case nor a mere prefix of a stored name is a match.
  EXPECT_EQ(entity_property(guy, "Mesh_name"), nullptr);
  EXPECT_EQ(entity_property(guy, "mesh"), nullptr);

  EXPECT_EQ(entity_property_int(guy, "entity_flags") & 1, 1);
  EXPECT_EQ(entity_property_int(guy, "big"), -(Int128{1} << 100));
  EXPECT_EQ(entity_property_int(guy, "missing"), 0);
  EXPECT_EQ(entity_property_int(guy, "mesh_name"), 0);
  EXPECT_EQ(entity_property_int(guy, "speed"), 0);
}

}  // namespace
}  // namespace tessaloom::game
