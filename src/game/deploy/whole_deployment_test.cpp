// A whole deployment with the game's own levels as templates: the synthetic
// game's package gathered, the sample levels built, typed and encoded
// against its executable's types, the overworld given their entrances.
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/deploy/deploy_levels.h"
#include "game/deploy/game_level_name.h"
#include "game/deploy/game_levels.h"
#include "game/deploy/level_files.h"
#include "game/deploy/original_package.h"
#include "game/deploy/real_level_side.h"
#include "game/entities/game_entity.h"
#include "testing/fake_platform.h"
#include "testing/game_fields.h"
#include "testing/scratch_folder.h"
#include "testing/synthetic_game.h"

// Deploys sample levels into a throwaway install, then reads the live package back from disk and
// compares entries, decoded entities and loose files with what the levels call for. Each test
// makes its own install, and repeated runs within a test work on the package the run before left,
// so their order matters. The helpers turn a package into a map from entry name to bytes, which
// lets two states be compared whole.
extern char** environ;

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using testing::ByteVector;
using Entries = std::map<std::string, ByteVector>;

// The scratch folder must stay the first member: both paths are initialised from it, and members
// are destroyed in reverse order, so it outlives everything declared after it.
struct SyntheticInstall {
  testing::ScratchFolder scratch;
  fs::path game = scratch / "game";
  fs::path data = scratch / "data";
  testing::ScriptedProcesses processes;

  SyntheticInstall() { testing::write_synthetic_game(game); }

  // Every call uses the same two folders, so a second run meets the first one's output. Leaving
  // out the save passes an empty one.
  DeployResult run(const std::vector<levels::SlottedLevel>& slotted, const SaveLevel& save = {}) {
    return deploy_levels({game, data}, slotted, save, [](double) {}, real_level_side(), {.processes = &processes});
  }
};

// Reads from disk on each call. An unreadable index or entry records a test failure and leaves the
// map short instead of stopping, so callers check sizes before relying on entries.
Entries live_entries(const fs::path& game) {
  Entries out;
  const auto index = read_package_index(live_package_path(game));
  EXPECT_TRUE(index) << index.error().text;
  if (!index) return out;
  for (const auto& entry : index->entries) {
    auto bytes = read_package_entry(*index, entry.name);
    EXPECT_TRUE(bytes) << bytes.error().text;
    if (bytes) out.emplace(entry.name, std::move(*bytes));
  }
  return out;
}

// A level's three entries, as the package holds them (missing ones left out).
Entries level_entries(const Entries& all, const std::string& name) {
  Entries out;
  for (const std::string& path : {level_entities_path(name), level_manifest_path(name), level_set_path(name)}) {
    if (const auto it = all.find(path); it != all.end()) out.insert(*it);
  }
  return out;
}

// Decodes in two steps, bytes to document and document to property maps. The document is moved
// into the second step because nothing needs it afterwards. A failure in either is recorded and
// gives an empty list.
std::vector<GameEntity> entities_of(const ByteVector& bytes) {
  auto decoded = read_entities(testing::synthetic_entity_schema(), bytes);
  EXPECT_TRUE(decoded) << decoded.error().text;
  if (!decoded) return {};
  auto entities = read_entities_file(testing::synthetic_entity_schema(), std::move(*decoded));
  EXPECT_TRUE(entities) << entities.error().text;
  return entities ? std::move(*entities) : std::vector<GameEntity>{};
}

// An absent property and one of another kind both give empty text, so neither can match a level's
// name.
std::string text_of(const PropertyValue* value) {
  const auto* text = value ? std::get_if<std::string>(&value->value) : nullptr;
  return text ? *text : "";
}

// The -1 for a missing or non-numeric value differs from each coordinate expected below, so a lost
// position fails the comparison.
double number_of(const PropertyValue* value) {
  const auto* number = value ? std::get_if<double>(&value->value) : nullptr;
  return number ? *number : -1;
}

// Empty text means the deployment succeeded. Comparing with it, rather than testing a flag, makes
// a failed assertion print the reason.
std::string failure_text(const DeployResult& result) {
  if (const auto* failure = std::get_if<DeployError>(&result)) {
    const auto* failed = std::get_if<Failed>(failure);
    return failed ? failed->text : "no hero in " + std::get<NoHero>(*failure).level_id;
  }
  return "";
}

TEST(WholeDeployment, EachSlottedLevelBecomesAGameLevelWithItsEntrance) {
  SyntheticInstall g;
  const auto slotted = testing::synthetic_sample_levels();
  const auto result = g.run(slotted);
  ASSERT_EQ(failure_text(result), "");
  EXPECT_FALSE(std::get<Deployed>(result).unchanged);

  const Entries live = live_entries(g.game);
  const auto overworld = entities_of(live.at("data-common/overworld.entities"));
  for (const auto& level : slotted) {
    SCOPED_TRACE(level.content.id);
    const std::string name = game_level_name(level.content);
    const Entries files = level_entries(live, name);
    ASSERT_EQ(files.size(), 3u);
    const auto entities = entities_of(files.at(level_entities_path(name)));
    EXPECT_GT(entities.size(), 8u);
    // One Guy is expected per hero object, so a level with two heroes must give two.
    EXPECT_EQ(std::count_if(entities.begin(), entities.end(), [](const GameEntity& e) { return e.type_name == "Guy"; }),
              std::count_if(level.content.objects.begin(), level.content.objects.end(),
                            [](const levels::LevelObject& o) { return o.kind.is_hero(); }));
    const LevelManifest manifest = parse_level_manifest(files.at(level_manifest_path(name)));
    EXPECT_FALSE(manifest.textures.empty());
    EXPECT_TRUE(std::is_sorted(manifest.meshes.begin(), manifest.meshes.end()));
    const ByteVector& set = files.at(level_set_path(name));
    EXPECT_EQ(std::string(set.begin(), set.end()), level_set_text(name));
    // These two lie beside the package as files of their own, so they are looked up on disk and
    // not among the entries.
    for (const char* loose : {".all_lightmap_data", ".all_paint_data"}) {
      EXPECT_TRUE(fs::exists(g.game / "data-common" / (name + loose))) << loose;
    }

    std::vector<const GameEntity*> entrances;
    for (const GameEntity& e : overworld) {
      if (e.type_name == "Level_Entry" && text_of(entity_property(e, "level_name")) == name) entrances.push_back(&e);
    }
    // Must stop the test on a mismatch, since the lines below index the first entrance.
    ASSERT_EQ(entrances.size(), 1u);
    EXPECT_EQ(number_of(entity_property(*entrances[0], "position.x")), level.slot == 1 ? 79.0 : 86.0);
    EXPECT_EQ(number_of(entity_property(*entrances[0], "position.y")), 83.0);
    EXPECT_EQ(entity_property(*entrances[0], "unlocked_by_id"), nullptr);
  }
  // Catches entities lost from the overworld as well as stray additions: two slotted levels must
  // add exactly two.
  EXPECT_EQ(overworld.size(), testing::synthetic_overworld().size() + slotted.size());

  // The same levels again: nothing to rewrite.
  const auto again = g.run(slotted);
  ASSERT_EQ(failure_text(again), "");
  EXPECT_TRUE(std::get<Deployed>(again).unchanged);
  // Checks the reported flag against the bytes themselves.
  EXPECT_EQ(live_entries(g.game), live);
}

// Output that depended on something particular to one process, such as an address, would differ
// here.
TEST(WholeDeployment, AnotherProcessBuildsTheSameBytes) {
  SyntheticInstall g;
  ASSERT_EQ(failure_text(g.run(testing::synthetic_sample_levels())), "");

  testing::ScratchFolder other;
  const std::string program = TESSALOOM_SYNTHETIC_GAME;
  const std::string where = other.path().string();
  // The argument list must end in a null pointer, and it points into the two strings above, which
  // therefore have to be named variables that live past the spawn.
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("deploy"),
                  const_cast<char*>(where.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit code means something only after a normal exit, so that is tested first; a child ended
  // by a signal fails too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_EQ(live_entries(other / "game"), live_entries(g.game));
}

// One install goes through four runs. The third has to remove the level before the fourth can show
// a rebuild.
TEST(WholeDeployment, TheSavesLevelIsCarriedWhenEditedAndRebuiltWhenNot) {
  SyntheticInstall g;
  const auto slotted = testing::synthetic_sample_levels();
  ASSERT_EQ(failure_text(g.run(slotted)), "");
  const std::string kept = game_level_name(slotted[0].content);
  const Entries first = level_entries(live_entries(g.game), kept);
  ASSERT_EQ(first.size(), 3u);
  const std::vector<levels::SlottedLevel> rest = {slotted[1]};

  // Reads the package afresh on each call, so it reflects the latest run. It counts entities of
  // whatever type that name the level.
  const auto entrances_for = [&](const std::string& name) {
    const auto overworld = entities_of(live_entries(g.game).at("data-common/overworld.entities"));
    return std::count_if(overworld.begin(), overworld.end(), [&](const GameEntity& e) {
      return text_of(entity_property(e, "level_name")) == name;
    });
  };

  // Taken out of its slot and edited since: only the live package has it.
  ASSERT_EQ(failure_text(g.run(rest, {kept, std::nullopt})), "");
  // With no content passed in, equal bytes can only come from the entries already in the package.
  EXPECT_EQ(level_entries(live_entries(g.game), kept), first);
  EXPECT_EQ(entrances_for(kept), 0);

  // Not the save's level any more: it goes.
  ASSERT_EQ(failure_text(g.run(rest)), "");
  EXPECT_TRUE(level_entries(live_entries(g.game), kept).empty());

  // Unedited: rebuilt from its content although the live package lacks it.
  ASSERT_EQ(failure_text(g.run(rest, {kept, slotted[0].content})), "");
  // The previous run left no entries to carry over, so equality here shows that building from
  // content gives the same bytes again.
  EXPECT_EQ(level_entries(live_entries(g.game), kept), first);
  EXPECT_EQ(entrances_for(kept), 0);
  EXPECT_TRUE(fs::exists(g.game / "data-common" / (kept + ".all_paint_data")));
}

}  // namespace
}  // namespace tessaloom::game::deploy
