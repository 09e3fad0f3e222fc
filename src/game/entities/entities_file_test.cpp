/*
 * Feeds hand-built .entities bytes to `parse_entities` and compares either the resulting table or
 * the exact error text. The builder from the testing header turns a `TestEntities` into bytes, and
 * its cut, recorded-count and recorded-length fields make those bytes disagree with their
 * contents. Accepted files are checked down to byte offsets, and bodies are read back through
 * `entity_record_body` from the same bytes that were parsed. The refusals depend on the parser's
 * order of checks, so reordering them can change an expected message even if the file is still
 * refused.
 */
#include "game/entities/entities_file.h"

#include <gtest/gtest.h>

#include <limits>

#include "testing/game_files.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::bytes_of;
using tessaloom::testing::ByteVector;
using tessaloom::testing::entities_bytes;
using tessaloom::testing::TestEntities;
using tessaloom::testing::TestEntityRecord;
using tessaloom::testing::TestEntityType;

constexpr auto& type = tessaloom::testing::entity_type;
constexpr auto& record = tessaloom::testing::entity_record;

// Type entries take 19 and 20 bytes, so the entity count lies at 22 + 39 = 61 and the records
// start at 65. They take 18, 10 and 11 bytes, for 104 in all. The cuts and leftover sizes expected
// below rest on these lengths.
TestEntities two_types_three_records() {
  TestEntities file;
  file.types = {type("Guy", 7), type("Door", 3)};
  file.records = {record(0x30900001, 0, bytes_of("guy body")), record(2, 1, {}), record(3, 0, {0xFD})};
  return file;
}

TEST(EntitiesFile, ParsesTheSmallestFile) {
  const TestEntities empty;
  const auto bytes = entities_bytes(empty);
  // 22 bytes up to the type table, which is empty, then the 4-byte entity count.
  ASSERT_EQ(bytes.size(), 26u);
  auto file = parse_entities(bytes);
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(file->header_u16, 0x0102);
  EXPECT_EQ(file->header_u64, 0x1122334455667788u);
  EXPECT_TRUE(file->types.empty());
  EXPECT_TRUE(file->records.empty());
  EXPECT_EQ(file->count_offset, 22u);
}

TEST(EntitiesFile, ParsesTypesAndRecordsWithoutDecodingBodies) {
  const auto bytes = entities_bytes(two_types_three_records());
  auto file = parse_entities(bytes);
  ASSERT_TRUE(file) << file.error().text;
  ASSERT_EQ(file->types.size(), 2u);
  EXPECT_EQ(file->types[0], (TypeEntry{"Guy", 7}));
  EXPECT_EQ(file->types[1], (TypeEntry{"Door", 3}));
  EXPECT_EQ(file->count_offset, 22u + (8 + 3 + 8) + (8 + 4 + 8));
  ASSERT_EQ(file->records.size(), 3u);
  EXPECT_EQ(entity_record_type_name(*file, file->records[0]), "Guy");
  EXPECT_EQ(file->records[0].id, 0x30900001u);
  // Offsets count from the start of the file: 61, past the 4-byte count and the record's 10 fixed
  // bytes, gives 75.
  EXPECT_EQ(file->records[0].body_offset, file->count_offset + 4 + 10);
  EXPECT_EQ(file->records[0].body_len, 8u);
  EXPECT_EQ(entity_record_type_name(*file, file->records[1]), "Door");
  EXPECT_EQ(file->records[1].body_len, 0u);
  EXPECT_EQ(entity_record_type_name(*file, file->records[2]), "Guy");
  const auto body = entity_record_body(bytes, file->records[0]);
  EXPECT_EQ(ByteVector(body.begin(), body.end()), bytes_of("guy body"));
  const auto last = entity_record_body(bytes, file->records[2]);
  EXPECT_EQ(ByteVector(last.begin(), last.end()), ByteVector{0xFD});
}

TEST(EntitiesFile, RefusesABrokenFileWithTheFirstFaultsMessageInCheckOrder) {
  struct Case {
    const char* what;
    ByteVector bytes;
    std::string message;
  };
  std::vector<Case> cases;
  const auto add = [&](const char* what, const TestEntities& file, std::string message) {
    cases.push_back({what, entities_bytes(file), std::move(message)});
  };
  cases.push_back({"three bytes", bytes_of("ent"), "not an .entities file"});
  cases.push_back({"no bytes", {}, "not an .entities file"});
  {
    TestEntities f;
    f.tag = "enTy";
    add("a wrong tag", f, "not an .entities file");
  }
  {
    TestEntities f;
    // One byte short of where the type table starts, so the type count can't be read whole.
    f.cut_at = 21;
    add("21 bytes", f, "the file is cut short");
  }
  {
    TestEntities f;
    f.cut_at = 22;
    add("22 bytes without the entity count", f, "the file is cut short");
  }
  {
    TestEntities f;
    // The 4 bytes left can't hold a 16-byte entry, so nothing is reserved, and the first name
    // length already runs out of bytes.
    f.recorded_type_count = std::numeric_limits<std::uint64_t>::max();
    add("an absurd type count", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.cut_at = 22 + 5;
    add("a type name length cut short", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    // The name would start at 30, and 30 + (2^64 - 4) wraps to 26, which a check on the sum would
    // accept.
    f.types[0].recorded_name_len = std::numeric_limits<std::uint64_t>::max() - 3;
    add("a name length that would wrap", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.cut_at = 22 + 8 + 2;
    add("a type name cut short", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.types[0].name = std::string("Gu\xFF", 3);
    add("a type name that isn't UTF-8", f, "invalid utf-8 sequence of 1 bytes from index 2");
  }
  {
    auto f = two_types_three_records();
    f.types[1].name = "D\xF0\x9F\x98o";
    add("a type name with a broken 4-byte sequence", f, "invalid utf-8 sequence of 3 bytes from index 1");
  }
  {
    TestEntities f;
    f.types = {type("Guy\xE2\x82", 1)};
    // The cut falls right after the name's 5 bytes, so the version is missing too. The UTF-8 check
    // runs before the version's bound and decides the message.
    f.cut_at = 22 + 8 + 5;
    add("a file ending after a name inside a character", f, "incomplete utf-8 byte sequence from index 3");
  }
  {
    auto f = two_types_three_records();
    f.cut_at = 22 + 8 + 3 + 4;
    add("a type version cut short", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    // Leaves 3 of the count's 4 bytes.
    f.cut_at = 22 + 19 + 20 + 3;
    add("an entity count cut short", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.recorded_entity_count = 4;
    add("a count above the records", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.recorded_entity_count = std::numeric_limits<std::uint32_t>::max();
    add("an absurd entity count", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    // Positions 0 and 1 are listed, so 2 is the smallest index to refuse.
    f.records[1].type_index = 2;
    add("a type index equal to the type count", f, "a record of an unlisted type");
  }
  {
    auto f = two_types_three_records();
    f.records[2].type_index = 2;
    // Both faults sit in one record; the type index is tested before the body length.
    f.records[2].recorded_body_len = 1000;
    add("an unlisted type before a body past the end", f, "a record of an unlisted type");
  }
  {
    auto f = two_types_three_records();
    f.records[2].recorded_body_len = 2;
    add("a last body past the end", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.records[0].recorded_body_len = std::numeric_limits<std::uint32_t>::max();
    add("a body length past the end", f, "the file is cut short");
  }
  {
    auto f = two_types_three_records();
    f.after_records = {0};
    add("one byte too many", f, "1 bytes after the last record");
  }
  {
    auto f = two_types_three_records();
    f.recorded_entity_count = 1;
    // The two unread records take 10 + 0 and 10 + 1 bytes.
    add("a count below the records", f, "21 bytes after the last record");
  }

  for (const auto& c : cases) {
    auto file = parse_entities(c.bytes);
    ASSERT_FALSE(file) << c.what;
    EXPECT_EQ(file.error().text, c.message) << c.what;
  }
}

TEST(EntitiesFile, RecordCutInsideItsFixedPartIsCutShort) {
  const auto whole = entities_bytes(two_types_three_records());
  const auto file = parse_entities(whole);
  ASSERT_TRUE(file);
  const std::size_t first_record = file->count_offset + 4;
  // Cuts of 0 to 9 bytes stop short of the 10-byte fixed part; a cut of 10 would get past that
  // check and fail on the body length instead.
  for (std::size_t cut = 0; cut < kEntityRecordFixedSize; ++cut) {
    ByteVector bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(first_record + cut));
    auto parsed = parse_entities(bytes);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().text, "the file is cut short") << cut;
  }
}

}  // namespace
}  // namespace tessaloom::game
