/*
 * Checks the schema cache from end to end on a sample executable written to a temporary folder,
 * and the entity type check on hand-made schemas. Most cache tests put some text or obstacle where
 * the cache goes, call load_entity_schema with a reader that counts its calls, and tell a hit from
 * a miss by that count. Others call the cache's read and write functions directly. Files are
 * compared as text with the compact sorted form of a fresh read.
 */
#include "game/schema/schema_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/sha256.h"
#include "game/schema/entity_type_check.h"
#include "game/schema/schema_json.h"
#include "testing/game_exe_sample.h"

namespace tessaloom::game {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root folder holding the executable. The work folder is only named, not
// created, so a test can see whether the code under test made it.
class SchemaCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and a random number keep test runs at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("schema-cache-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    exe_ = testing::sample_game_exe();
    sha_ = sha256_hex(exe_);
    exe_path_ = root_ / "gloamreach.exe";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads it.
    std::ofstream(exe_path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(exe_.data()), static_cast<std::streamsize>(exe_.size()));
    work_ = root_ / "data" / "game";
  }
  void TearDown() override {
    // With an error code, a failed cleanup doesn't throw out of TearDown.
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }

  // A reader that counts its calls and reads the real executable.
  SchemaReader counting_reader() {
    // Captures the fixture, so the reader mustn't outlive the test. The call is counted before the
    // read, so a read that fails counts too.
    return [this](std::span<const std::uint8_t> bytes, std::string_view sha) {
      ++reads_;
      return read_game_schema(bytes, sha);
    };
  }
  fs::path cache_file() const { return schema_cache_path(work_, build_key(sha_)); }
  // A missing cache file gives the empty text, which then differs from any expected document.
  std::string cache_text() const {
    std::ifstream in(cache_file(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file, so the cases of one test don't mix.
  void write_cache(const std::string& text) {
    fs::create_directories(work_);
    std::ofstream(cache_file(), std::ios::binary) << text;
  }
  std::string expected_text() const { return compact_sorted_text(*read_game_schema(exe_, sha_)); }

  fs::path root_, exe_path_, work_;
  std::vector<std::uint8_t> exe_;
  std::string sha_;
  int reads_ = 0;
};

TEST_F(SchemaCache, NamesTheFileByTheFirstSixteenDigits) {
  EXPECT_EQ(build_key(sha_).size(), 16u);
  EXPECT_EQ(cache_file(), work_ / ("schema-" + sha_.substr(0, 16) + ".json"));
  EXPECT_EQ(schema_work_folder("/data"), fs::path("/data/game"));
}

TEST_F(SchemaCache, SecondLoadUsesTheCacheWithoutReadingTheExecutable) {
  const auto first = load_entity_schema(exe_path_, work_, counting_reader());
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(reads_, 1);
  const std::string text = cache_text();
  EXPECT_EQ(text, expected_text());
  // No white space between tokens (the notes' own spaces are text).
  for (const char* gap : {"\n", ": ", ", ", "{ ", " }", "[ ", " ]"}) {
    EXPECT_EQ(text.find(gap), std::string::npos) << gap;
  }
  // rfind from position 0 can match only at the start, so this tests the document's first key.
  EXPECT_EQ(text.rfind(R"({"enums":)", 0), 0u);
  // Byte order puts "enums" before "exe_sha256" because n comes before x; "format" and "structs"
  // follow.
  EXPECT_LT(text.find(R"("exe_sha256":)"), text.find(R"("format":1)"));
  EXPECT_LT(text.find(R"("format":1)"), text.find(R"("structs":)"));

  const auto second = load_entity_schema(exe_path_, work_, counting_reader());
  ASSERT_TRUE(second);
  // Still 1: the second load took its schema from the file.
  EXPECT_EQ(reads_, 1);
  EXPECT_EQ(second->types, first->types);
  EXPECT_EQ(second->enum_kinds, first->enum_kinds);
}

// The work folder doesn't exist yet, so this also covers its creation by the write.
TEST_F(SchemaCache, WrittenDocumentReadsBackEqual) {
  const auto schema = *read_game_schema(exe_, sha_);
  ASSERT_TRUE(write_cached_schema(work_, build_key(sha_), schema));
  const auto back = read_cached_schema(cache_file(), sha_);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, schema);
}

// Each case pairs a cache text with whether it must be accepted. An accepted text means no call of
// the reader; a refused one means exactly one call, a load that still succeeds and a file
// rewritten to the good text.
TEST_F(SchemaCache, StaleOrBrokenFilesAreReadAgainAndRewritten) {
  const std::string good = expected_text();
  Json other_order = Json::parse(good);
  Json reordered = Json::object();
  reordered["structs"] = other_order["structs"];
  reordered["extra"] = true;
  reordered["format"] = 1;
  reordered["exe_sha256"] = sha_;
  reordered["enums"] = other_order["enums"];
  // Has the 16 digits that the file name is made from, so it would pass if only those were
  // compared.
  const std::string short_digest = R"({"enums":{},"exe_sha256":")" + sha_.substr(0, 16) +
                                   R"(","format":1,"structs":{}})";
  // The right length but another digest, in the file named for this build.
  const std::string other_build = R"({"enums":{},"exe_sha256":")" + std::string(64, 'a') +
                                  R"(","format":1,"structs":{}})";
  const std::string format_2 = R"({"enums":{},"exe_sha256":")" + sha_ + R"(","format":2,"structs":{}})";
  const std::string format_text = R"({"enums":{},"exe_sha256":")" + sha_ + R"(","format":"1","structs":{}})";
  // Equal to 1 in value but parsed as a float, which is_integer_one refuses.
  const std::string format_float = R"({"enums":{},"exe_sha256":")" + sha_ + R"(","format":1.0,"structs":{}})";
  const std::vector<std::pair<std::string, bool>> cases = {
      {good, true},
      {reordered.dump(2), true},  // other key order, extra keys, white space
      {short_digest, false},
      {other_build, false},
      {format_2, false},
      {format_text, false},
      {format_float, false},
      {good.substr(0, good.size() / 2), false},  // cut short by a crash
      {"", false},
      {"[1]", false},
  };
  for (const auto& [text, valid] : cases) {
    // The fixture is shared by all cases of the loop, so the count starts again for each.
    reads_ = 0;
    write_cache(text);
    const auto loaded = load_entity_schema(exe_path_, work_, counting_reader());
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(reads_, valid ? 0 : 1) << text.substr(0, 80);
    if (!valid) {
      EXPECT_EQ(cache_text(), good) << text.substr(0, 80);
    }
  }
}

// The format and digest alone make a file valid. What its structs lack is reported as an error
// about the schema; it doesn't cause a new scan, so the count stays 0 over both loads.
TEST_F(SchemaCache, ValidFileIsUsedUnchangedEvenWhenItLacksTheTypes) {
  write_cache(R"({"exe_sha256":")" + sha_ + R"(","format":1})");
  auto r = load_entity_schema(exe_path_, work_, counting_reader());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "the schema has no structs");
  write_cache(R"({"exe_sha256":")" + sha_ + R"(","format":1,"structs":{"Entity":{}}})");
  r = load_entity_schema(exe_path_, work_, counting_reader());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "this game build has no Settings entity type");
  EXPECT_EQ(reads_, 0);
}

TEST_F(SchemaCache, UnwritableFolderStillGivesTheSchema) {
  // A regular file where the work folder goes can't be made a folder, by
  // root either; each load then reads the executable again.
  std::ofstream(root_ / "game") << "x";
  for (int load = 1; load <= 2; ++load) {
    const auto r = load_entity_schema(exe_path_, root_ / "game", counting_reader());
    ASSERT_TRUE(r) << r.error().text;
    // The count rises with each load, 1 and then 2, since no cache could be kept.
    EXPECT_EQ(reads_, load);
  }
  EXPECT_TRUE(fs::is_regular_file(root_ / "game"));

  // A folder the user may not write to; permissions don't bind root.
  if (::geteuid() != 0) {
    fs::create_directories(root_ / "locked");
    // Without the write permission, creating "game" inside the folder fails.
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path work = root_ / "locked" / "game";
    const auto r = load_entity_schema(exe_path_, work, counting_reader());
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_FALSE(fs::exists(work));
  }
}

// Here the file stands in place of the work folder's parent; in the test before, it stood in place
// of the work folder itself.
TEST_F(SchemaCache, FolderThatIsAFileStillGivesTheSchema) {
  // Works for root too: a file where the folder should be can't be entered.
  std::ofstream(root_ / "blocker") << "x";
  const auto r = load_entity_schema(exe_path_, root_ / "blocker" / "game", counting_reader());
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(reads_, 1);
}

// The first file fails to open, before the reader runs. The second is read without trouble and
// refused by the default reader. Neither gets as far as the cache write, so the work folder is
// never made.
TEST_F(SchemaCache, ReportsAnExecutableThatCantBeRead) {
  const auto r = load_entity_schema(root_ / "missing.exe", work_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "can't read the game's gloamreach.exe: No such file or directory");
  std::ofstream(root_ / "not.exe") << "hello";
  const auto bad = load_entity_schema(root_ / "not.exe", work_);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "gloamreach.exe isn't a 64-bit Windows program");
  EXPECT_FALSE(fs::exists(work_));
}

// A well-formed cache document whose one member's type is a chain of
// `links` pointers, nested as the reader writes them.
std::string chained_document(const std::string& sha, int links) {
  // With links = 2 the type is a pointer to a pointer to an int: two opened objects, the closed
  // int, then two closing braces. Keys are written in byte order so that the text can equal
  // compact_sorted_text's output.
  std::string type;
  for (int i = 0; i < links; ++i) type += R"({"k":"ptr","size":8,"tag":4,"to":)";
  type += R"({"k":"int","signed":false,"size":4,"tag":0})";
  type += std::string(static_cast<std::size_t>(links), '}');
  return R"({"enums":{},"exe_sha256":")" + sha + R"(","format":1,"structs":{"Chains":{"members":[)" +
         R"({"flags":0,"name":"deep","notes":[],"off":0,"type":)" + type +
         R"(}],"name":"Chains","size":8,"version":null}}})";
}

TEST_F(SchemaCache, DeepCacheDocumentsAreRefusedNotRecursedInto) {
  // As deep as the longest chain the reader describes: read back whole.
  write_cache(chained_document(sha_, kMaxTypeDepth));
  // The chain sits inside five levels (document, structs, Chains, members, member) and ends in the
  // int's object, so it nests kMaxTypeDepth + 6 deep, within the parser's limit of kMaxTypeDepth +
  // 16.
  const auto longest = read_cached_schema(cache_file(), sha_);
  ASSERT_TRUE(longest);
  EXPECT_EQ(compact_sorted_text(*longest), chained_document(sha_, kMaxTypeDepth));
  // Far deeper, and closed: refused before the reader recurses that far.
  write_cache(chained_document(sha_, 10000));
  EXPECT_FALSE(read_cached_schema(cache_file(), sha_));
}

EntitySchema with_types(const std::vector<std::string>& names) {
  EntitySchema s;
  s.types[""] = {};
  for (const auto& n : names) s.types[n] = {};
  return s;
}

// When several types are missing, the message names one: the last case lacks both Wall_Set and
// Level_Entry and must report Wall_Set, and the case with no names must report Settings.
TEST(CheckEntityTypes, NamesTheFirstMissingTypeInOrder) {
  EXPECT_TRUE(check_entity_types(with_types({"Settings", "Wall_Set", "Guy", "Level_Entry", "Ocean_Map",
                                             "Door"})));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"Settings", "Wall_Set", "Level_Entry", "Ocean_Map"}, "Guy"},
      {{}, "Settings"},
      {{"Settings", "Wall_Set", "Guy", "Level_Entry"}, "Ocean_Map"},
      {{"Settings", "Guy", "Ocean_Map"}, "Wall_Set"},
  };
  for (const auto& [names, missing] : cases) {
    const auto r = check_entity_types(with_types(names));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, "this game build has no " + missing + " entity type");
  }
}

}  // namespace
}  // namespace tessaloom::game
