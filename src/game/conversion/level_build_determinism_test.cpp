// The build is the same every time: twice in one process, in two processes,
// and for two ids of one level everything but the objects' own looks. Also
// the rules every built level keeps, over a corpus of levels.
#include "game/conversion/level_build.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "levels/content_write.h"
#include "levels/parse_level_content.h"
#include "levels/validation.h"
#include "testing/built_level_text.h"
#include "testing/conversion_context.h"
#include "testing/fake_themes.h"
#include "testing/level_generator.h"
#include "testing/level_samples.h"
#include "testing/scratch_folder.h"

// POSIX leaves this declaration to the program. It stands outside the namespaces so that it names
// the C library's own variable, which start_converting passes on to give the child this process's
// environment.
extern char** environ;

namespace tessaloom::game {
namespace {

std::filesystem::path source_root() {
  // A set variable wins, even an empty one. Without it the root comes from this file's compiled-in
  // path by dropping four parts, the file name, conversion, game and src, so the climb has to
  // change if the file moves to another depth.
  const char* source = std::getenv("TESSALOOM_SOURCE_DIR");
  return source ? std::filesystem::path(source)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// The page's level corpus (the levels both sides take), the small and the
// largest sample and a run of generated levels.
std::vector<levels::LevelContent> corpus() {
  std::vector<levels::LevelContent> levels = {tessaloom::testing::small_level()};
  const auto json = nlohmann::json::parse(
      tessaloom::testing::read_text_file(source_root() / "web" / "testing" / "level-corpus.json"));
  for (const auto& entry : json) {
    // Entries without a level are passed over, and one whose text does not parse is dropped below
    // without failing a test.
    if (!entry.contains("level")) continue;
    auto level = levels::parse_level_content(entry.at("text").get<std::string>());
    if (level) levels.push_back(std::move(*level));
  }
  for (std::uint64_t seed = 1; seed <= 60; ++seed) levels.push_back(tessaloom::testing::generated_level(seed));
  return levels;
}

// The context points at the themes beside it in the same object, so a copy or a move would still
// point into the old one. The tests make one in place and keep it for their whole body.
struct Themed {
  BuildContext context = tessaloom::testing::conversion_context();
  tessaloom::testing::FakeThemes themes;
  Themed() {
    themes.recording = false;
    context.themes = &themes;
  }
  BuildOutcome build(const levels::LevelContent& level) const { return build_level_entities(level, context); }
};

TEST(LevelGenerator, GivesValidLevelsTheSameForTheSameSeed) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const levels::LevelContent level = tessaloom::testing::generated_level(seed);
    // Validation has to leave a generated level as it is: the two serialised texts must match, so
    // a level that validation had to change would fail here.
    const auto valid = levels::validate_level_content(level);
    ASSERT_TRUE(valid) << seed << ": " << valid.error().text;
    EXPECT_EQ(levels::serialize_level_content(*valid), levels::serialize_level_content(level)) << seed;
    EXPECT_EQ(levels::serialize_level_content(tessaloom::testing::generated_level(seed)),
              levels::serialize_level_content(level));
  }
}

TEST(BuildDeterminism, TheCorpusBuildsTheSameTwiceInOneProcess) {
  const Themed themed;
  std::size_t built = 0;
  for (const levels::LevelContent& level : corpus()) {
    const std::string first = tessaloom::testing::build_outcome_text(themed.build(level));
    EXPECT_EQ(tessaloom::testing::build_outcome_text(themed.build(level)), first) << level.id;
    // A built level's text opens with 0x, a refusal's with the word refused. Two equal refusals
    // would pass the comparison above, so the count makes sure that more than 40 levels were
    // really built.
    built += first.starts_with("0x");
  }
  EXPECT_GT(built, 40u);
}

TEST(BuildDeterminism, TheLargestLevelBuildsTheSameTwice) {
  const Themed themed;
  const auto level = tessaloom::testing::maximum_level(false);
  const std::string first = tessaloom::testing::build_outcome_text(themed.build(level));
  EXPECT_EQ(tessaloom::testing::build_outcome_text(themed.build(level)), first);
}

// Starts convert_level over the files, writing to `out`; -1 if it didn't start.
pid_t start_converting(const std::string& out, const std::vector<std::string>& files) {
  const std::string program = TESSALOOM_CONVERT_LEVEL;
  // posix_spawn wants char* without const, hence the casts. The entries point into program, out
  // and files, which all outlive the call, and the list has to end with the null added below.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(out.c_str())};
  for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The path is used as it stands, with no search along PATH. Failure comes back as the return
  // value; a child that fails later, at exec, may instead end with status 127, which converted_by
  // reports as failed.
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// What a started convert_level wrote, once it has ended.
std::string converted_by(pid_t pid, const std::string& out) {
  if (pid < 0) return "not started";
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status, so WIFEXITED is asked first. The word returned
  // takes the place of the text and makes the comparison with this process's own text fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed";
  return tessaloom::testing::read_text_file(out);
}

TEST(BuildDeterminism, TwoProcessesWriteTheSameBytesAsThisOne) {
  const tessaloom::testing::ScratchFolder folder{"tessaloom-convert"};
  std::vector<levels::LevelContent> levels = corpus();
  levels.push_back(tessaloom::testing::maximum_level(false));
  std::vector<std::string> files;
  std::string here;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string path = (folder / ("level-" + std::to_string(i) + ".json")).string();
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // process is started on it.
    std::ofstream(path) << levels::serialize_level_content(levels[i]);
    files.push_back(path);
  }
  // The two processes run at once, beside this one's own conversion: each
  // is a whole level corpus, and on a loaded machine one after another
  // would take minutes.
  const std::string first_out = (folder / "first.txt").string();
  const std::string second_out = (folder / "second.txt").string();
  const pid_t first_pid = start_converting(first_out, files);
  const pid_t second_pid = start_converting(second_out, files);
  for (const levels::LevelContent& level : levels) here += tessaloom::testing::converted_level_text(level);
  const std::string first = converted_by(first_pid, first_out);
  const std::string second = converted_by(second_pid, second_out);
  // The comparison sits inside EXPECT_TRUE so that a mismatch prints two sizes and not two whole
  // corpora. If both processes failed, their words would agree with each other, but this check
  // would still catch it.
  EXPECT_TRUE(first == here) << "the first process differs (" << first.size() << " bytes against " << here.size()
                             << ")";
  EXPECT_TRUE(second == first) << "the two processes differ";
}

bool is_object_entity(const GameEntity& entity) {
  // The list names what is not an object, so a type missing from it counts as one and has its
  // looks ignored in the comparison by id.
  for (const char* type : {"Settings", "Camera_Control", "Sun", "Sky", "Wind", "Fog", "Wall_Set", "Ocean_Map",
                           "Inanimate"}) {
    if (entity.type_name == type) return false;
  }
  return true;
}

// An entity's fields but its facing, mesh, materials and tints.
std::map<std::string, PropertyValue> without_looks(const std::map<std::string, PropertyValue>& map) {
  std::map<std::string, PropertyValue> rest;
  for (const auto& [name, value] : map) {
    if (name.starts_with("orientation.") || name.starts_with("theta_") || name == "mesh" || name == "materials" ||
        name.starts_with("tint_color_")) {
      continue;
    }
    rest.emplace(name, value);
  }
  return rest;
}

TEST(BuildDeterminism, AnotherIdChangesOnlyTheObjectsLooks) {
  const Themed themed;
  std::size_t differing = 0;
  for (levels::LevelContent level : corpus()) {
    const BuildOutcome first = themed.build(level);
    level.id = "00000000-0000-7000-8000-000000000000";
    const BuildOutcome second = themed.build(level);
    ASSERT_EQ(first.index(), second.index());
    if (!std::holds_alternative<BuiltLevel>(first)) continue;
    const BuiltLevel& a = std::get<BuiltLevel>(first);
    const BuiltLevel& b = std::get<BuiltLevel>(second);
    ASSERT_EQ(a.entities.size(), b.entities.size()) << level.name;
    for (std::size_t i = 0; i < a.entities.size(); ++i) {
      const GameEntity& x = a.entities[i];
      const GameEntity& y = b.entities[i];
      ASSERT_EQ(x.id, y.id);
      ASSERT_EQ(x.type_name, y.type_name);
      if (!is_object_entity(x)) {
        EXPECT_EQ(tessaloom::testing::entity_text(x), tessaloom::testing::entity_text(y)) << level.name;
        continue;
      }
      differing += tessaloom::testing::entity_text(x) != tessaloom::testing::entity_text(y);
      EXPECT_TRUE(without_looks(x.properties) == without_looks(y.properties)) << tessaloom::testing::entity_text(x);
      EXPECT_TRUE(without_looks(x.defaults) == without_looks(y.defaults)) << tessaloom::testing::entity_text(x);
    }
  }
  // Without this the test would also pass if the id had no effect at all.
  EXPECT_GT(differing, 0u);
}

TEST(BuiltLevels, KeepTheEntityRulesOverTheCorpus) {
  const Themed themed;
  for (const levels::LevelContent& level : corpus()) {
    const BuildOutcome outcome = themed.build(level);
    if (!std::holds_alternative<BuiltLevel>(outcome)) continue;
    const BuiltLevel& built = std::get<BuiltLevel>(outcome);
    std::uint32_t last = 0;
    for (const GameEntity& entity : built.entities) {
      EXPECT_EQ(entity.id & 0xFFF00000u, kEntityIdBase) << level.name;
      // Id 0x30900007 splits into the base 0x30900000 and the number 7. As last starts at 0, the
      // numbers must be at least 1 and must rise, but gaps are allowed.
      const std::uint32_t n = entity.id & 0xFFFFFu;
      EXPECT_GT(n, last) << level.name;
      last = n;
      for (const char* c : {"x", "y", "z"}) {
        const PropertyValue* position = entity_property(entity, std::string("position.") + c);
        const PropertyValue* visual = entity_property(entity, std::string("visual_position.") + c);
        ASSERT_EQ(position == nullptr, visual == nullptr) << tessaloom::testing::entity_text(entity);
        if (position == nullptr) continue;
        EXPECT_EQ(*position, *visual) << tessaloom::testing::entity_text(entity);
        // A zero coordinate is left out of the map instead of being stored, so a stored one must
        // not be zero.
        EXPECT_FALSE(is_zero(*position)) << tessaloom::testing::entity_text(entity);
      }
    }
    // binary_search below needs this order, and in a sorted list equal names would be neighbours,
    // so adjacent_find shows that there are no duplicates.
    EXPECT_TRUE(std::is_sorted(built.meshes.begin(), built.meshes.end())) << level.name;
    EXPECT_EQ(std::adjacent_find(built.meshes.begin(), built.meshes.end()), built.meshes.end()) << level.name;
    for (const std::string& mesh : themed.context.base_meshes) {
      EXPECT_TRUE(std::binary_search(built.meshes.begin(), built.meshes.end(), mesh)) << level.name;
    }
  }
}

}  // namespace
}  // namespace tessaloom::game
