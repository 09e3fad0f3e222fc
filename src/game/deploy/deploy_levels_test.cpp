/*
 * Runs whole deployments against a small game written to a scratch folder, with the process check,
 * file access and level conversion replaced by test doubles. A fixture holds the paths and
 * doubles; its run function deploys, and its readers reopen the live package and the record from
 * disk, so checks rest on what was stored and not on what the call reported. Several tests deploy
 * repeatedly in one fixture, and there the order matters: each run is judged against the record
 * and package the previous one left.
 */
#include "game/deploy/deploy_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/sha256.h"
#include "common/utf8_check.h"
#include "game/deploy/game_level_name.h"
#include "game/deploy/original_package.h"
#include "game/schema/schema_cache.h"
#include "testing/deploy_game.h"
#include "testing/fake_platform.h"
#include "testing/faulty_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using testing::ByteVector;
using testing::deploy_level;
using testing::FileOp;
using testing::read_file_bytes;

// One scratch game and application folder per instance. Members are initialised in declaration
// order, and the later paths are built from the earlier ones, so scratch must stay before game,
// and game before live.
struct Fixture {
  testing::ScratchFolder scratch;
  fs::path game = scratch / "game";
  fs::path data = scratch / "data";
  fs::path work = schema_work_folder(data);
  fs::path live = live_package_path(game);
  // Built in memory from the same content the constructor writes to disk, so tests can still
  // compare with the original after the live package has been replaced.
  ByteVector original = testing::package_bytes(testing::deploy_original_package());
  testing::ScriptedProcesses processes;
  testing::FaultyFiles files;
  testing::ScriptedLevelSide level_side;
  std::vector<double> progress;

  // The folder name is a parameter so that a test can use one that isn't valid UTF-8. The data
  // folder isn't created here, which lets a test check that a refused run didn't create it either.
  explicit Fixture(std::string_view game_name = "game") : game(scratch / game_name), live(live_package_path(game)) {
    testing::write_deploy_game(game, testing::deploy_original_package());
  }

  // Clears the progress first, so the recorded values belong to the latest run alone. An omitted
  // save means no level has to be kept for it.
  DeployResult run(const std::vector<levels::SlottedLevel>& slotted, const SaveLevel& save = {}) {
    progress.clear();
    return deploy_levels({game, data}, slotted, save, [this](double p) { progress.push_back(p); },
                         level_side.side(), {&processes, &files});
  }
  State record() { return read_deploy_state(files, work); }
  // Keeps the order of the package's own index, unsorted, so that callers can check that order
  // too. A package that doesn't read gives an empty list.
  std::vector<std::string> live_names() {
    auto index = read_package_index(live);
    std::vector<std::string> names;
    if (index) {
      for (const auto& e : index->entries) names.push_back(e.name);
    }
    return names;
  }
  // An unreadable package, a missing entry and an empty entry all give "", so compare the result
  // with text that isn't empty.
  std::string live_entry(std::string_view name) {
    auto index = read_package_index(live);
    if (!index) return "";
    auto bytes = read_package_entry(*index, name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "";
  }
  // Call this only once a backup is recorded: the last check dereferences the first backup in the
  // record to find that build's folder.
  bool no_temporary_files() {
    return !fs::exists(game / "data/levels.package.vqz.tmp") && !fs::exists(work / "deploy.tmp") &&
           !fs::exists(work / "backups" / record().backups.begin()->first / "levels.tmp");
  }
};

// Equal neighbours pass, and so does an empty list, so a test that needs progress to have been
// reported must check the count as well.
bool never_falls(const std::vector<double>& values) { return std::is_sorted(values.begin(), values.end()); }

// The two loose files of each level, sorted across all levels as the record lists them. The order
// of the argument therefore doesn't matter, even where the record's level list has another order.
std::vector<std::string> loose_names(const std::vector<std::string>& levels) {
  std::vector<std::string> out;
  for (const auto& n : levels) {
    out.push_back("data-common/" + n + ".all_lightmap_data");
    out.push_back("data-common/" + n + ".all_paint_data");
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DeployLevels, FirstRunThenUnchangedThenChanged) {
  Fixture f;
  const auto one = deploy_level(1), two = deploy_level(2);
  const std::string n1 = game_level_name(one), n2 = game_level_name(two);

  // Slots 1 and 3 leave a gap on purpose: the entrances must carry the slot number, not the
  // position in the list, so the second level appears as @3 and not @2.
  ASSERT_EQ(f.run({{1, one}, {3, two}}), DeployResult(Deployed{false}));
  EXPECT_TRUE(never_falls(f.progress));
  // Guards the iterator arithmetic below. An unchanged run reports exactly five values, so a sixth
  // shows progress between 0.15 and the closing 0.92.
  ASSERT_GE(f.progress.size(), 6u);
  EXPECT_EQ(std::vector(f.progress.begin(), f.progress.begin() + 3), (std::vector<double>{0, 0.1, 0.15}));
  EXPECT_EQ(std::vector(f.progress.end() - 2, f.progress.end()), (std::vector<double>{0.92, 1}));

  std::vector<std::string> expected_names = {
      "data-common/" + n1 + ".entities", "data-common/" + n1 + ".level_manifest",
      "data-common/" + n2 + ".entities", "data-common/" + n2 + ".level_manifest",
      "data-common/heroes1_1.entities",  "data-common/overworld.entities",
      "data/filler_a.bin",               "data/filler_b.bin",
      "data/filler_c.bin",               "data/level_sets/" + n1 + ".level_set",
      "data/level_sets/" + n2 + ".level_set"};
  // The level names are computed, so their order isn't known when the list is written. Bytewise,
  // "data-common/" comes before "data/" because '-' is 0x2D and '/' is 0x2F.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(f.live_names(), expected_names) << "bytewise name order";
  EXPECT_EQ(f.live_entry("data-common/overworld.entities"), "overworld|" + n1 + "@1|" + n2 + "@3");
  EXPECT_EQ(f.live_entry("data-common/" + n1 + ".entities"), testing::scripted_entities(n1));
  EXPECT_EQ(testing::read_text_file(f.game / ("data-common/" + n1 + ".all_lightmap_data")), kLightFileBytes);
  EXPECT_EQ(testing::read_text_file(f.game / ("data-common/" + n2 + ".all_paint_data")), kPaintFileBytes);

  State record = f.record();
  const std::string key = record.backups.begin()->first;
  EXPECT_EQ(record.backups.size(), 1u);
  EXPECT_EQ(record.backups.at(key).sha256, sha256_hex(f.original));
  EXPECT_EQ(read_file_bytes(backup_package_path(f.work, key)), f.original);
  ASSERT_TRUE(record.applied);
  EXPECT_EQ(record.applied->build, key);
  EXPECT_EQ(record.applied->levels, (std::vector<std::string>{n1, n2}));
  EXPECT_EQ(record.applied->package_sha256, sha256_hex(read_file_bytes(f.live)));
  // The hash of the package that this run replaced, here the original. With it, a live package
  // found after a crash before the swap is still one the record accounts for.
  EXPECT_EQ(record.applied->replaces, sha256_hex(f.original));
  EXPECT_EQ(record.applied->package, file_fingerprint(f.files, f.live));
  EXPECT_EQ(record.applied->added_files, loose_names({n1, n2}));
  EXPECT_TRUE(f.no_temporary_files());

  // The same levels again: the package is left alone, the loose files and
  // the record are written again.
  const auto live_before = read_file_bytes(f.live);
  const auto stamp_before = fs::last_write_time(f.live);
  // A missing loose file must not count as a change: the package stays as it is and the file comes
  // back.
  fs::remove(f.game / ("data-common/" + n1 + ".all_paint_data"));
  ASSERT_EQ(f.run({{1, one}, {3, two}}), DeployResult(Deployed{true}));
  EXPECT_EQ(f.progress, (std::vector<double>{0, 0.1, 0.15, 0.92, 1}));
  EXPECT_EQ(fs::last_write_time(f.live), stamp_before);
  EXPECT_EQ(read_file_bytes(f.live), live_before);
  EXPECT_TRUE(fs::exists(f.game / ("data-common/" + n1 + ".all_paint_data")));
  const State again = f.record();
  EXPECT_EQ(again.applied->package_sha256, record.applied->package_sha256);
  // Nothing was replaced in an unchanged run, so no earlier hash is kept.
  EXPECT_EQ(again.applied->replaces, std::nullopt);
  EXPECT_EQ(again.applied->package, file_fingerprint(f.files, f.live));

  // One level fewer: rebuilt from the original, the other's loose files go.
  ASSERT_EQ(f.run({{3, two}}), DeployResult(Deployed{false}));
  EXPECT_FALSE(fs::exists(f.game / ("data-common/" + n1 + ".all_lightmap_data")));
  EXPECT_EQ(f.live_entry("data-common/overworld.entities"), "overworld|" + n2 + "@3");
  EXPECT_EQ(f.record().applied->added_files, loose_names({n2}));
  // The record variable still holds the first run's state. The unchanged run left that package in
  // place, so its hash is the one replaced now.
  EXPECT_EQ(f.record().applied->replaces, record.applied->package_sha256);

  // No level at all: the original overworld, no loose files.
  ASSERT_EQ(f.run({}), DeployResult(Deployed{false}));
  EXPECT_EQ(f.live_entry("data-common/overworld.entities"), "overworld");
  EXPECT_EQ(f.record().applied->added_files, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(f.game / ("data-common/" + n2 + ".all_lightmap_data")));
  EXPECT_TRUE(f.no_temporary_files());
}

TEST(DeployLevels, ALivePackageRewrittenBySomeoneElseIsRebuilt) {
  Fixture f;
  const auto one = deploy_level(1);
  ASSERT_EQ(f.run({{1, one}}), DeployResult(Deployed{false}));
  // Only the time stamp moves; the bytes stay the same. The fingerprint no longer matches, so the
  // package is rebuilt although its content is right. That run records the new fingerprint, which
  // is why the one after it is unchanged.
  fs::last_write_time(f.live, fs::last_write_time(f.live) - std::chrono::seconds(5));
  ASSERT_EQ(f.run({{1, one}}), DeployResult(Deployed{false}));
  ASSERT_EQ(f.run({{1, one}}), DeployResult(Deployed{true}));
}

// Not being able to list processes is treated like a running game. The check comes before
// everything else: no file is opened, no work folder made, and not even progress 0 reported.
TEST(DeployLevels, RefusesWhileTheGameRunsOrCantBeToldWithNoFileOpened) {
  struct Case {
    platform::GameRunning running;
    std::string message;
  };
  for (const auto& c : {Case{platform::GameRunning::yes, "the game is running"},
                        Case{platform::GameRunning::unknown, std::string(platform::kProcessesUnlisted)}}) {
    Fixture f;
    f.processes.then({c.running});
    const auto result = f.run({{1, deploy_level(1)}});
    EXPECT_EQ(result, DeployResult(DeployError{Failed{c.message}}));
    EXPECT_EQ(f.files.calls(FileOp::open_read) + f.files.calls(FileOp::open_write), 0);
    EXPECT_EQ(f.processes.finds(), 1);
    EXPECT_FALSE(fs::exists(f.data));
    EXPECT_TRUE(f.progress.empty());
  }
}

// The scripted level side fails according to the level's name. In the first case level 1 is good,
// so one bad level is enough to end the whole run. The original has been backed up and recorded by
// then, but no deployment is recorded as applied.
TEST(DeployLevels, LevelFailuresEndTheRunBeforeThePackageIsWritten) {
  struct Case {
    const char* what;
    std::vector<levels::SlottedLevel> slotted;
    DeployError error;
  };
  const auto hero_less = deploy_level(7, "no hero");
  const Case cases[] = {
      {"no hero", {{1, deploy_level(1)}, {2, hero_less}}, NoHero{hero_less.id}},
      {"a level's build fails", {{1, deploy_level(1, "broken")}}, Failed{"the level is broken"}},
      {"two levels in slot 3", {{3, deploy_level(1)}, {3, deploy_level(2)}}, Failed{"two levels are in slot 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    EXPECT_EQ(f.run(c.slotted), DeployResult(c.error));
    EXPECT_EQ(read_file_bytes(f.live), f.original);
    EXPECT_TRUE(fs::exists(f.work / "deploy.json")) << "written after securing";
    EXPECT_FALSE(f.record().applied);
  }
}

TEST(DeployLevels, RemovesOnlyLooseFileNamesItWrites) {
  Fixture f;
  ASSERT_EQ(f.run({{1, deploy_level(1)}}), DeployResult(Deployed{false}));
  const fs::path outside = f.scratch / "x";
  const fs::path absolute = f.scratch / "absolute";
  testing::write_file_bytes(outside, testing::bytes_of("keep"));
  testing::write_file_bytes(absolute, testing::bytes_of("keep"));
  fs::create_directories(f.game / "data-common");
  testing::write_file_bytes(f.game / "data-common/other.all_paint_data", testing::bytes_of("keep"));
  State record = f.record();
  // Each name breaks the rule differently. The first and second lack the folder prefix; the third
  // has it but climbs out, to the same file as the first; the last has the right folder and
  // ending, but "other" isn't a game level name.
  record.applied->added_files = {"../x", absolute.string(), "data-common/../../x", "data-common/other.all_paint_data"};
  ASSERT_TRUE(write_deploy_state(f.files, f.work, record));

  // Another level is deployed so that the recorded names are now stale and come up for removal.
  // The new record lists only this run's own files.
  ASSERT_EQ(f.run({{1, deploy_level(2)}}), DeployResult(Deployed{false}));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(absolute));
  EXPECT_TRUE(fs::exists(f.game / "data-common/other.all_paint_data"));
  EXPECT_EQ(f.record().applied->added_files, loose_names({game_level_name(deploy_level(2))}));
}

TEST(DeployLevels, AFailedPackageWriteLeavesTheLivePackageAndTheRecord) {
  Fixture f;
  ASSERT_EQ(f.run({{1, deploy_level(1)}}), DeployResult(Deployed{false}));
  const auto live_before = read_file_bytes(f.live);
  const State record_before = f.record();
  // A folder standing where the temporary package goes makes opening it for writing fail, so the
  // run stops before the live package is replaced.
  fs::create_directories(f.game / "data/levels.package.vqz.tmp");

  const auto result = f.run({{1, deploy_level(2)}});
  ASSERT_TRUE(std::holds_alternative<DeployError>(result));
  const auto* error = std::get_if<Failed>(&std::get<DeployError>(result));
  ASSERT_TRUE(error);
  EXPECT_NE(error->text.find("levels.package.vqz.tmp"), std::string::npos) << error->text;
  EXPECT_EQ(read_file_bytes(f.live), live_before);
  EXPECT_EQ(f.record().applied, record_before.applied);
}

// 0xE9 followed by "l" isn't valid UTF-8. The folder is opened under its real bytes, while the
// error text shows U+FFFD in place of that byte. The path searched for in the text is never looked
// up on disk.
TEST(DeployLevels, AGameFolderNamedInLatin1IsNamedInUtf8) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    std::string_view says;
  };
  const Case cases[] = {
      {"no package", [](const fs::path& live) { fs::remove(live); }, ": No such file or directory"},
      {"not a package",
       [](const fs::path& live) { testing::write_file_bytes(live, testing::bytes_of(std::string(4096, 'x'))); },
       " isn't a Simple_Package file"},
      {"a cut table", [](const fs::path& live) { fs::resize_file(live, fs::file_size(live) - 7); },
       " has a damaged table of contents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f("Spi\xE9le");
    c.spoil(f.live);
    const auto result = f.run({{1, deploy_level(1)}});
    const auto* failure = std::get_if<DeployError>(&result);
    ASSERT_TRUE(failure && std::holds_alternative<Failed>(*failure));
    const std::string& text = std::get<Failed>(*failure).text;
    EXPECT_TRUE(is_valid_utf8(text)) << ::testing::PrintToString(text);
    EXPECT_NE(text.find((f.scratch / "Spi\uFFFDle/data/levels.package").native()), std::string::npos) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

// A slotted level that fails to build ends the run, but the level the save is in falls back to the
// entries already in the live package. The three later runs cover content that builds, content
// that doesn't, and no content.
TEST(DeployLevels, KeepsTheLevelTheSaveIsIn) {
  Fixture f;
  const auto one = deploy_level(1), two = deploy_level(2);
  const std::string n1 = game_level_name(one), n2 = game_level_name(two);
  ASSERT_EQ(f.run({{1, one}, {2, two}}), DeployResult(Deployed{false}));

  // Unslotted but unchanged: rebuilt, in levels, with loose files, no entrance.
  ASSERT_EQ(f.run({{2, two}}, SaveLevel{n1, one}), DeployResult(Deployed{false}));
  EXPECT_EQ(f.level_side.built.back(), n1);
  // The kept level comes after the slotted ones, whatever its name, and is built last.
  EXPECT_EQ(f.record().applied->levels, (std::vector<std::string>{n2, n1}));
  EXPECT_EQ(f.live_entry("data-common/overworld.entities"), "overworld|" + n2 + "@2");
  EXPECT_EQ(f.record().applied->added_files, loose_names({n1, n2}));

  // Its content no longer builds: carried from the live package instead.
  auto broken = one;
  broken.name = "broken";
  // The level content differs from the last run, but the carried entries are byte for byte the
  // same, so the files to deploy match the recorded ones and nothing is rebuilt.
  ASSERT_EQ(f.run({{2, two}}, SaveLevel{n1, broken}), DeployResult(Deployed{true}))
      << "the carried files are the ones written last time";
  EXPECT_EQ(f.live_entry("data-common/" + n1 + ".entities"), testing::scripted_entities(n1));

  // Edited since, so only the name is known: carried.
  ASSERT_EQ(f.run({}, SaveLevel{n1, std::nullopt}), DeployResult(Deployed{false}));
  EXPECT_EQ(f.live_entry("data-common/" + n1 + ".entities"), testing::scripted_entities(n1));
  EXPECT_EQ(f.record().applied->levels, (std::vector<std::string>{n1}));
}

}  // namespace
}  // namespace tessaloom::game::deploy
