#include "game/entities/decoded_entities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/entities/game_entity.h"
#include "testing/allocation_meter.h"
#include "testing/game_fields.h"
#include "testing/game_files.h"
#include "testing/synthetic_game.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::BodyWriter;
using tessaloom::testing::ByteVector;
using tessaloom::testing::entities_bytes;
using tessaloom::testing::sample_entity_schema;
using tessaloom::testing::TestEntities;
using tessaloom::testing::TestEntityRecord;
using tessaloom::testing::TestEntityType;

using tessaloom::testing::entity_member;

constexpr auto& type = tessaloom::testing::entity_type;
constexpr auto& record = tessaloom::testing::entity_record;

// A level's file: a guy and two doors, one body with a rest that doesn't
// decode, one with a trailing separator, one empty.
TestEntities level_file() {
  TestEntities file;
  file.header_u16 = 0xBEEF;
  file.header_u64 = 0x0102030405060708;
  file.types = {type("Guy", 4), type("Door", 2)};
  file.records = {
      record(0x30900001, 0, BodyWriter().index(0x0003).f32(0).f32(1.5f).separator().index(0x1001).u16(0).u16(7).bytes()),
      record(0x30900002, 1, BodyWriter().index(0x1000).u8(0).u8(1).separator().u8(0x99).bytes()),
      record(0x30900003, 1, BodyWriter().index(0x1002).str("").str("door").separator().bytes()),
      record(0x30900004, 0, {}),
  };
  return file;
}

TEST(DecodedEntities, ReadAFileAndWriteItBackByteForByte) {
  const EntitySchema schema = sample_entity_schema();
  const ByteVector bytes = entities_bytes(level_file());
  auto document = read_entities(schema, bytes);
  ASSERT_TRUE(document) << document.error().text;
  EXPECT_EQ(document->header_u16, 0xBEEF);
  EXPECT_EQ(document->header_u64, 0x0102030405060708u);
  EXPECT_EQ(document->types, (std::vector<TypeEntry>{{"Guy", 4}, {"Door", 2}}));
  ASSERT_EQ(document->entities.size(), 4u);
  EXPECT_EQ(document->entities[0].type_name, "Guy");
  EXPECT_EQ(document->entities[0].id, 0x30900001u);
  EXPECT_EQ(document->entities[0].fields.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<UndecodedField>(document->entities[1].fields.back()));
  EXPECT_TRUE(document->entities[2].trailing_separator);
  EXPECT_TRUE(document->entities[3].fields.empty());

  auto written = encode_entities(schema, *document);
  ASSERT_TRUE(written) << written.error().text;
  EXPECT_EQ(*written, bytes);

  auto file = parse_entities(bytes);
  ASSERT_TRUE(file);
  const DecodedEntity one = decode_entity(schema, bytes, *file, file->records[2]);
  EXPECT_EQ(one.type_name, "Door");
  EXPECT_EQ(one.id, 0x30900003u);
  ASSERT_EQ(one.fields.size(), 1u);
  EXPECT_EQ(std::get<DecodedField>(one.fields[0]).value, str_value("door"));
}

TEST(DecodedEntities, ReadingPassesTheParsersTextOn) {
  TestEntities file = level_file();
  file.records[1].type_index = 5;
  auto document = read_entities(sample_entity_schema(), entities_bytes(file));
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().text, "a record of an unlisted type");
}

TEST(DecodedEntities, WritingNotesTheLaterOfTwoTypesWithOneName) {
  DecodedEntities document;
  document.types = {{"Door", 1}, {"Door", 2}};
  DecodedEntity door;
  door.type_name = "Door";
  door.id = 5;
  document.entities = {door};
  auto written = encode_entities(sample_entity_schema(), document);
  ASSERT_TRUE(written) << written.error().text;
  auto file = parse_entities(*written);
  ASSERT_TRUE(file) << file.error().text;
  ASSERT_EQ(file->records.size(), 1u);
  // The record's type index is 1: the count, then id 5, then the index.
  EXPECT_EQ((*written)[file->count_offset + 4 + 4], 1);
  EXPECT_EQ((*written)[file->count_offset + 4 + 5], 0);
}

TEST(DecodedEntities, WritingStopsAtTheFirstFaultyEntity) {
  const EntitySchema schema = sample_entity_schema();
  const auto entity = [](std::string type, std::uint16_t index, PropertyValue v) {
    DecodedEntity e;
    e.type_name = std::move(type);
    e.fields.emplace_back(DecodedField{index, copy_property_value(v), v});
    return e;
  };
  struct Case {
    const char* what;
    std::vector<DecodedEntity> entities;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a type missing from the table", {entity("Door", 0x1000, bool_value(true)), entity("Ghost", 0, int_value(1))},
       "Ghost isn't in the type table"},
      {"a field that can't be encoded", {entity("Door", 0x1009, bool_value(true)), entity("Ghost", 0, int_value(1))},
       "Door: unknown field 0x1009"},
      {"a faulty body before a missing type", {entity("Ghost", 0x1000, bool_value(true))},
       "Ghost: unknown field 0x1000"},
      {"a value of the wrong kind", {entity("Door", 0x0004, int_value(3))}, "expected Str, got Int(3)"},
  };
  for (const auto& c : cases) {
    DecodedEntities document;
    document.types = {{"Door", 1}, {"Guy", 1}};
    document.entities = c.entities;
    auto written = encode_entities(schema, document);
    ASSERT_FALSE(written) << c.what;
    EXPECT_EQ(written.error().text, c.message) << c.what;
  }
}

TEST(DecodedEntities, WritingRefusesMoreTypesThanRecordsCanName) {
  DecodedEntities document;
  document.types.resize(65'537);
  auto written = encode_entities(sample_entity_schema(), document);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "out of range integral type conversion attempted");
  document.types.resize(65'536);
  EXPECT_TRUE(encode_entities(sample_entity_schema(), document));
}

TEST(AppendEntities, AddsRecordsAfterTheLastAndRaisesTheCount) {
  const EntitySchema schema = sample_entity_schema();
  TestEntities original = level_file();
  original.types.push_back(type("Guy", 12));  // a later Guy entry: its position and version serve
  const ByteVector bytes = entities_bytes(original);

  DecodedEntity guy;
  guy.type_name = "Guy";
  guy.id = 0x30900010;
  guy.fields.emplace_back(DecodedField{0x1002, raw_value({1, 2}), raw_value({3, 4})});  // since_12 at version 12
  DecodedEntity door;
  door.type_name = "Door";
  door.id = 0x30900011;
  const std::vector<DecodedEntity> added = {guy, door};
  auto appended = append_entities(schema, bytes, added);
  ASSERT_TRUE(appended) << appended.error().text;

  TestEntities expected = original;
  TestEntityRecord guy_record = record(0x30900010, 2, BodyWriter().index(0x1002).u8(1).u8(2).u8(3).u8(4).bytes());
  expected.records.push_back(guy_record);
  expected.records.push_back(record(0x30900011, 1, {}));
  EXPECT_EQ(*appended, entities_bytes(expected));

  auto reread = read_entities(schema, *appended);
  ASSERT_TRUE(reread) << reread.error().text;
  ASSERT_EQ(reread->entities.size(), 6u);
  EXPECT_EQ(reread->entities[4].type_name, "Guy");
}

TEST(AppendEntities, ReturnsNothingWhenAnEntityCanNotBeAdded) {
  const EntitySchema schema = sample_entity_schema();
  const ByteVector bytes = entities_bytes(level_file());
  DecodedEntity settings;
  settings.type_name = "Settings";
  DecodedEntity bad_door;
  bad_door.type_name = "Door";
  bad_door.fields.emplace_back(DecodedField{0x1001, int_value(0), int_value(-1)});

  const std::vector<std::pair<std::vector<DecodedEntity>, std::string>> cases = {
      {{settings}, "Settings isn't in this file"},
      {{bad_door, settings}, "-1 doesn't fit U8"},
  };
  for (const auto& [entities, message] : cases) {
    auto appended = append_entities(schema, bytes, entities);
    ASSERT_FALSE(appended) << message;
    EXPECT_EQ(appended.error().text, message);
  }
  ByteVector broken = bytes;
  broken.push_back(0);
  auto appended = append_entities(schema, broken, {});
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error().text, "1 bytes after the last record");
}

TEST(ReadEntities, OneLongTypeNameIsHeldOnceNotOncePerRecord) {
  // A type name of 64 KiB and 2,000 empty records of that type: each entity
  // holding its own copy would be 2,000 times the name.
  const std::string name(64 * 1024, 'T');
  const ByteVector bytes = testing::entities_with_one_long_type_name(name.size(), 2000);
  EntitySchema schema;
  schema.types[name] = {};

  const testing::AllocationPeak peak;
  auto document = read_entities(schema, bytes);
  ASSERT_TRUE(document) << document.error().text;
  auto entities = read_entities_file(schema, *document);
  ASSERT_TRUE(entities) << entities.error().text;
  ASSERT_EQ(entities->size(), 2000u);
  EXPECT_EQ(entities->back().type_name, name);
  EXPECT_EQ(document->entities.front().type_name, name);
  EXPECT_LE(peak.bytes(), 16 * bytes.size()) << "file " << bytes.size();
}

// A type whose lists take one byte or none per element in the file and a
// whole value each in memory, and a text to pad a file with.
constexpr std::uint16_t kFlags = 0x1000;   // Array(Bool)
constexpr std::uint16_t kCounts = 0x1001;  // Array(Num(U8))
constexpr std::uint16_t kColors = 0x1002;  // Array(Enum(U8, "Color"))
constexpr std::uint16_t kNests = 0x1003;   // Array(Array(Num(U8)))
constexpr std::uint16_t kNote = 0x1004;    // Str
constexpr std::uint16_t kOn = 0x1005;      // Bool
constexpr std::uint16_t kNothing = 0x1006;  // Raw(0)
constexpr std::uint16_t kLongOn = 0x1007;   // Bool, under a name too long to be held inside its string

EntitySchema hoard_schema() {
  EntitySchema schema = sample_entity_schema();
  EntityType hoard;
  hoard.members = {entity_member("flags", array_kind(bool_kind())),
                   entity_member("counts", array_kind(num_kind(NumberKind::U8))),
                   entity_member("colors", array_kind(enum_kind(NumberKind::U8, "Color"))),
                   entity_member("nests", array_kind(array_kind(num_kind(NumberKind::U8)))),
                   entity_member("note", str_kind()), entity_member("on", bool_kind()),
                   entity_member("nothing", raw_kind(0)), entity_member("switched_on_from_the_start", bool_kind())};
  schema.types["Hoard"] = hoard;
  return schema;
}

// A field whose default is an empty list and whose value is `count` elements,
// each the given bytes.
BodyWriter& list_field(BodyWriter& body, std::uint16_t index, std::size_t count, const ByteVector& element) {
  body.index(index).u64(0).u64(count);
  ByteVector elements;
  elements.reserve(count * element.size());
  for (std::size_t i = 0; i < count; ++i) elements.insert(elements.end(), element.begin(), element.end());
  return body.raw(elements);
}

// Hoards with these bodies, numbered from 1.
ByteVector hoards(const std::vector<ByteVector>& bodies) {
  TestEntities file;
  file.types = {type("Hoard", 1)};
  for (std::size_t i = 0; i < bodies.size(); ++i)
    file.records.push_back(record(static_cast<std::uint32_t>(i + 1), 0, bodies[i]));
  return entities_bytes(file);
}

// One list as long as a file's share allows, the rest of the file a text.
ByteVector list_within_budget(std::uint16_t index, const ByteVector& element) {
  constexpr std::size_t kElements = 120'000;
  BodyWriter body;
  list_field(body, index, kElements, element).separator();
  body.index(kNote).str("").str(std::string(kBytesPerListElement * kElements, 'n'));
  return hoards({body.bytes()});
}

TEST(ReadEntities, ListsOfOneByteOrLessAreHeldWithinAFixedMultipleOfTheFile) {
  const EntitySchema schema = hoard_schema();
  BodyWriter nests;
  list_field(nests, kNests, 128 * 1024, BodyWriter().u64(0).bytes());  // a megabyte of empty lists
  const struct {
    const char* what;
    ByteVector bytes;
  } cases[] = {
      {"a list of Bool", list_within_budget(kFlags, {1})},
      {"a list of U8", list_within_budget(kCounts, {0xFF})},
      {"a list of a one-byte enum", list_within_budget(kColors, {3})},
      {"nested empty lists", hoards({nests.bytes()})},
  };
  for (const auto& c : cases) {
    const testing::AllocationPeak peak;
    auto document = read_entities(schema, c.bytes);
    ASSERT_TRUE(document) << c.what << ": " << document.error().text;
    auto entities = read_entities_file(schema, *document);
    ASSERT_TRUE(entities) << c.what << ": " << entities.error().text;
    ASSERT_EQ(entities->size(), 1u);
    EXPECT_LE(peak.bytes(), 16 * c.bytes.size()) << c.what << ", file " << c.bytes.size();
  }
}

TEST(ReadEntities, AFileWhoseListsNeedMoreThanItsBudgetIsUnreadable) {
  const EntitySchema schema = hoard_schema();
  const auto whole_file_list = [](std::uint16_t index, std::uint8_t element) {
    BodyWriter body;
    list_field(body, index, 1 << 20, {element});
    return hoards({ByteVector{}, body.bytes()});
  };
  // Forty bodies of 4,000 flags each: every one alone is within a body's
  // budget, but the file's one budget runs out at the sixth.
  std::vector<ByteVector> many;
  for (int i = 0; i < 40; ++i) {
    BodyWriter body;
    list_field(body, kFlags, 4000, {0});
    many.push_back(body.bytes());
  }
  const struct {
    const char* what;
    ByteVector bytes;
    std::string message;
  } cases[] = {
      {"a megabyte of Bool", whole_file_list(kFlags, 1), "Hoard 2: data that can't be read"},
      {"a megabyte of U8", whole_file_list(kCounts, 7), "Hoard 2: data that can't be read"},
      {"a megabyte of a one-byte enum", whole_file_list(kColors, 2), "Hoard 2: data that can't be read"},
      {"lists in many bodies", hoards(many), "Hoard 6: data that can't be read"},
  };
  for (const auto& c : cases) {
    const testing::AllocationPeak peak;
    auto document = read_entities(schema, c.bytes);
    ASSERT_FALSE(document) << c.what;
    EXPECT_EQ(document.error().text, c.message) << c.what;
    EXPECT_LE(peak.bytes(), 16 * c.bytes.size()) << c.what << ", file " << c.bytes.size();
  }
  EXPECT_EQ(decode_entity_body(schema, "Hoard", 1, many[0], {}).fields.size(), 1u);
}

// A body of `count` fields, each as `write` puts it.
ByteVector body_of(std::size_t count, const std::function<void(BodyWriter&)>& write) {
  BodyWriter body;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) body.separator();
    write(body);
  }
  return body.bytes();
}

// A file listing `count` types of short distinct names, without records.
ByteVector many_types(std::size_t count) {
  TestEntities file;
  for (std::size_t i = 0; i < count; ++i) file.types.push_back(type(std::to_string(i), 1));
  return entities_bytes(file);
}

TEST(ReadEntities, FieldsRecordsAndTypesAreHeldWithinAFixedMultipleOfTheFile) {
  // Each takes a few bytes in the file and a whole object in memory, in the
  // document and once more in its property maps: a field of two Bool values
  // five with its separator, a field of two zero-length values three, an
  // empty record ten, a type entry some twenty. Past the file's budget a
  // file is refused, by the decoding or by the maps, and whether read or
  // refused, the document and its maps together stay within the bound.
  const EntitySchema schema = hoard_schema();
  const auto on = [](BodyWriter& b) { b.index(kOn).u8(0).u8(1); };
  const auto nothing = [](BodyWriter& b) { b.index(kNothing); };
  // Held in both maps, under a name each holds apart, beside a text that
  // gives the record bytes enough for the document alone.
  const auto long_on_and_a_note = [](BodyWriter& b) {
    b.index(kLongOn).u8(1).u8(1).separator().index(kNote).str("").str(std::string(15, 'n'));
  };
  // Counts just past a power of two: a list grown by doubling would hold
  // almost twice what it needs.
  std::vector<ByteVector> one_field_each(33'000, body_of(1, on));
  std::vector<ByteVector> a_few_fields_each(33'000, body_of(3, on));
  std::vector<ByteVector> long_names_each(33'000, body_of(1, long_on_and_a_note));
  const struct {
    const char* what;
    ByteVector bytes;
    bool readable;        // with the maps made from copies of the values
    bool readable_taken;  // with the values taken out of the document
  } cases[] = {
      {"one body of Bool fields", hoards({body_of(256 * 1024, on)}), false, false},
      {"one body of zero-length fields", hoards({body_of(256 * 1024, nothing)}), false, false},
      {"bodies of one Bool field", hoards(one_field_each), false, false},
      {"bodies of three Bool fields", hoards(a_few_fields_each), false, false},
      {"bodies of a long-named Bool field and a short text", hoards(long_names_each), false, true},
      {"empty records", hoards(std::vector<ByteVector>(66'000)), false, false},
      {"type entries", many_types(66'000), true, true},
  };
  for (const auto& c : cases) {
    for (const bool take : {false, true}) {
      const testing::AllocationPeak peak;
      auto document = read_entities(schema, c.bytes);
      const Result<std::vector<GameEntity>> entities =
          !document ? Result<std::vector<GameEntity>>(document.error())
          : take    ? read_entities_file(schema, std::move(*document))
                    : read_entities_file(schema, *document);
      EXPECT_EQ(bool(entities), take ? c.readable_taken : c.readable) << c.what << (take ? ", taken" : "");
      if (!entities) {
        EXPECT_TRUE(entities.error().text.ends_with("data that can't be read")) << entities.error().text;
      }
      EXPECT_LE(peak.bytes(), 16 * c.bytes.size()) << c.what << (take ? ", taken" : "") << ", file " << c.bytes.size();
    }
  }
}

TEST(ReadEntities, TheMapsGetWhatTheFileLeftLessOnlyWhatTheDocumentKeeps) {
  // The records, the list of names and the versions are held while the
  // bodies decode and go back after: an empty record costs the maps its
  // entity alone.
  const EntitySchema schema = hoard_schema();
  const auto kept = [&](std::size_t records) -> std::uint64_t {
    const ByteVector bytes = hoards(std::vector<ByteVector>(records));
    auto document = read_entities(schema, bytes);
    if (!document) {
      ADD_FAILURE() << document.error().text;
      return 0;
    }
    return value_budget(bytes.size()).bytes_left - document->maps_may_hold;
  };
  const std::uint64_t without_records = kept(0);
  for (const std::size_t records : {1u, 100u, 5000u}) {
    EXPECT_EQ(kept(records) - without_records, held_size(records * sizeof(DecodedEntity))) << records;
  }
}

TEST(ReadEntities, TheGamesOwnLevelsStayWellWithinTheBudget) {
  // Every level of the synthetic game in one file, over and over: entities
  // as the game ships them, in a file far past the budget's floor, read as
  // the game's levels are, each entity's fields giving way to its maps.
  const auto levels = testing::synthetic_game_levels();
  std::vector<GameEntity> entities;
  while (entities.size() < 20'000) {
    for (const auto& level : levels) {
      for (GameEntity entity : level.entities) {
        entity.id = 0;
        entities.push_back(std::move(entity));
      }
    }
  }
  const ByteVector bytes = testing::synthetic_entities_bytes(entities);
  const EntitySchema& schema = testing::synthetic_entity_schema();
  {
    const testing::AllocationPeak peak;
    auto document = read_entities(schema, bytes);
    ASSERT_TRUE(document) << document.error().text;
    auto read = read_entities_file(schema, std::move(*document));
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->size(), entities.size());
    EXPECT_LE(peak.bytes(), 16 * bytes.size()) << "file " << bytes.size();
  }
  {
    // Their maps too, with the whole budget a third smaller.
    auto document = read_entities(schema, bytes);
    ASSERT_TRUE(document) << document.error().text;
    const std::uint64_t third = value_budget(bytes.size()).bytes_left / 3;
    ASSERT_GT(document->maps_may_hold, third);
    document->maps_may_hold -= third;
    EXPECT_TRUE(read_entities_file(schema, std::move(*document)));
  }
  // They would still be decoded with a budget a third smaller.
  auto file = parse_entities(bytes);
  ASSERT_TRUE(file) << file.error().text;
  ValueBudget budget = value_budget(bytes.size());
  budget.bytes_left -= budget.bytes_left / 3;
  ASSERT_TRUE(take_held(budget, file->records.size() * sizeof(DecodedEntity)));
  const TypeVersions versions = type_versions(file->types);
  for (const auto& r : file->records) {
    decode_entity_body(schema, entity_record_type_name(*file, r), r.id, entity_record_body(bytes, r), versions, budget);
  }
  EXPECT_FALSE(budget.ran_out);
}

TEST(ReadEntities, RunningOutOfMemoryMakesTheFileUnreadableInsteadOfThrowing) {
  const EntitySchema schema = hoard_schema();
  BodyWriter body;
  list_field(body, kFlags, 4000, {1});
  const ByteVector bytes = hoards({ByteVector{}, body.bytes()});
  {
    // Enough to parse the file and decode the first hoard, not the second's
    // 4,000 values, which are within the file's budget.
    const testing::AllocationCeiling ceiling(64 * 1024);
    auto document = read_entities(schema, bytes);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().text, "Hoard 2: data that can't be read");
  }
  EXPECT_TRUE(read_entities(schema, bytes));
}

}  // namespace
}  // namespace tessaloom::game
