/*
 * Tests the launch through the command table, as a window would call it, and the progress filter,
 * the step's JSON and save_level_of directly. Harness builds a Steam tree and a levels database on
 * disk and replaces processes, time, deployment and the Steam command with scripted ones. A test
 * sets up the harness's members, calls launch, then compares the recorded events, log lines and
 * arguments. The events accumulate in the fake app, so a second launch on one harness adds to
 * those of the first.
 */
#include "game/launch.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "game/deploy/game_level_name.h"
#include "game/mod.h"
#include "game/save_commands.h"
#include "lib/command_table.h"
#include "testing/fake_platform.h"
#include "testing/game_files.h"
#include "testing/levels_db.h"
#include "testing/recorded_log.h"
#include "testing/save_trees.h"
#include "testing/steam_tree.h"
#include "testing/table_call.h"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using game::deploy::Deployed;
using game::deploy::DeployError;
using game::deploy::DeployResult;
using game::deploy::Failed;
using game::deploy::NoHero;
using platform::GameRunning;
using testing::LogLine;
using Level = logs::Level;

// Spelled out here and not taken from kGameTarget, so a change of the log target fails the log
// checks.
const std::string kTarget = "tessaloom_lib::game";

Json step(std::string s, std::string state) { return Json{{"step", s}, {"state", state}}; }
// Adds one key to the two-key step; a step with two extra keys is written out in full where it is
// needed.
Json step(std::string s, std::string state, std::string key, Json value) {
  Json out = step(std::move(s), std::move(state));
  out[key] = std::move(value);
  return out;
}
// Progress is expected only within the running apply step, so step and state are fixed.
Json progress(double p) { return step("apply", "running", "progress", p); }

// A home with the game installed and a save in its prefix, two levels in
// slots 1 and 12, and the launch on scripted processes, virtual time, a
// scripted deployment and a recording Steam command.
struct Harness {
  // The script holds the answers to the process probes in order: the launch's own probe first,
  // then those of closing and of waiting for the start. Without installed there is no manifest,
  // game folder or save, and game_folder stays empty.
  explicit Harness(std::deque<GameRunning> script, bool installed = true) : processes(std::move(script)) {
    if (installed) {
      tree.write_manifest(tree.native_root(), std::nullopt);
      game_folder = tree.install_game(tree.native_root());
      fs::create_directories(game_folder / "data");
      // The save step looks into this package for custom levels, so an installed game needs a
      // readable one.
      testing::TestPackage package;
      package.entries = {testing::package_entry("data-common/heroes1_1.entities", "x")};
      testing::write_test_package(game_folder / "data/levels.package", package);
      tree.write_save(tree.native_root(), testing::small_save("a"));
    }
    // Level 2 goes into slot 12, so number and slot differ and a mix-up of the two would show in
    // the log text and in deployed_slots.
    for (const auto& [n, slot] : {std::pair{1, 1}, std::pair{2, 12}}) {
      const auto level = testing::named_level(testing::level_id(n), "level " + std::to_string(n));
      EXPECT_TRUE(levels::save_level(*db.levels, level, std::nullopt));
      EXPECT_TRUE(levels::set_level_slot(*db.levels, level.id, static_cast<std::uint8_t>(slot)));
    }
    // The app shares this Game with the harness, so a test can set busy before a call and read
    // running and busy after it.
    app.states().manage(game);
    app.states().manage(db.levels);
    GameSeams seams{&processes, &clock};
    // Records what it was given, sends the scripted reports, then lets deploy decide the result.
    // It reads the members when it is called, so tests may change reports and deploy after
    // construction. The slots are appended, not replaced: two launches leave four entries.
    seams.deploy = [this](const game::deploy::DeployPaths& paths, std::span<const levels::SlottedLevel> slotted,
                          const game::deploy::SaveLevel& save, const game::deploy::DeployProgress& report) {
      deployed_paths = paths;
      for (const auto& s : slotted) deployed_slots.push_back(s.slot);
      deployed_save = save;
      for (const double p : reports) report(p);
      return deploy();
    };
    // The address is recorded before the failure is looked at, so steam_urls holds failed attempts
    // too.
    seams.start_steam = [this](std::string_view url) -> Status {
      steam_urls.emplace_back(url);
      if (steam_failure) return error(*steam_failure);
      return {};
    };
    // The commands get the seams here, after both functions are set; a seam assigned later
    // wouldn't reach them by way of this local variable.
    add_game_commands(table, seams);
    add_save_commands(table, seams);
  }

  // A command missing from the table becomes an ordinary error, so a misspelled name fails the
  // test with a readable text.
  Result<Answer> call(const std::string& name, const Json& args = Json::object()) {
    auto answer = testing::call_on_table(table, app, name, args);
    return answer ? std::move(*answer) : Result<Answer>(error(name + " isn't in the table"));
  }
  Result<Answer> launch() { return call("game_launch"); }
  // The payloads of all launches so far, in the order sent; other events are left out.
  std::vector<Json> steps() {
    std::vector<Json> out;
    for (const auto& e : app.events())
      if (e.event == "game-launch-step") out.push_back(e.payload);
    return out;
  }
  std::vector<Json> running_events() {
    std::vector<Json> out;
    for (const auto& e : app.events())
      if (e.event == "game-running") out.push_back(e.payload);
    return out;
  }

  // Members are built in the order of their declaration, which matters here: home and data need
  // tree, and app needs data. The table comes after the processes and the clock its seams point
  // to, so it is also destroyed before them.
  testing::SteamTree tree;
  testing::ProcessHome home{tree.home()};
  fs::path data = tree.home() / ".local/share/com.tessaloom.desktop";
  fs::path game_folder;
  testing::LevelsFixture db;
  testing::ScriptedProcesses processes;
  testing::FakeClock clock;
  testing::FakeApp app{data};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  CommandTable table;

  // The default deployment reports three fractions and succeeds with a change, which gives
  // progress 0, 0.1 and 1 and a done step without a note.
  std::vector<double> reports{0.0, 0.1, 1.0};
  std::function<DeployResult()> deploy = [] { return DeployResult{Deployed{false}}; };
  // Unset, the scripted Steam command succeeds; set, it fails with this text.
  std::optional<std::string> steam_failure;
  game::deploy::DeployPaths deployed_paths;
  std::vector<int> deployed_slots;
  std::optional<game::deploy::SaveLevel> deployed_save;
  std::vector<std::string> steam_urls;
};

// The text slot_list makes for the harness's two levels, in slot order.
const std::string kSlots = "slot 1: " + testing::level_id(1) + ", slot 12: " + testing::level_id(2);

TEST(GameLaunch, AFullLaunchOfARunningGameAnnouncesEveryStepInOrder) {
  // Our probe, close_game's first check, gone; then the started game.
  Harness h({GameRunning::yes, GameRunning::yes, GameRunning::no, GameRunning::yes});
  // Eight reports make seven announcements: the second 0.0 repeats the first, and the sum, which
  // falls just short of 0.45, is announced as 0.45.
  h.reports = {0.0, 0.0, 0.1, 0.15, 0.15 + 0.75 * 2 / 5, 0.9, 0.92, 1.0};
  testing::RecordedLog log;
  auto answer = h.launch();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->json(), Json(nullptr));
  EXPECT_EQ(h.steps(), (std::vector<Json>{step("close", "running"), step("close", "done"), step("save", "running"),
                                          step("save", "done"), step("apply", "running"), progress(0),
                                          progress(0.1), progress(0.15), progress(0.45), progress(0.9),
                                          progress(0.92), progress(1), step("apply", "done"),
                                          step("start", "running"), step("start", "done")}));
  EXPECT_EQ(h.running_events(), std::vector<Json>{Json(true)});
  EXPECT_TRUE(h.game->running);
  // Running and busy are separate: the started game goes on, while the hold of the launch on it
  // has ended.
  EXPECT_FALSE(h.game->busy);
  EXPECT_EQ(h.app.opener_.urls, std::vector<std::string>{steam_start_url()});
  // The opener took the address, so the Steam command isn't tried.
  EXPECT_TRUE(h.steam_urls.empty());
  EXPECT_EQ(h.deployed_paths.game_folder, h.game_folder);
  EXPECT_EQ(h.deployed_paths.data_folder, h.data);
  EXPECT_EQ(h.deployed_slots, (std::vector<int>{1, 12}));
  EXPECT_EQ(h.deployed_save->name, std::optional<std::string>("garden_a"));
  // The save's level is neither of the two stored ones, so it has a name and no content.
  EXPECT_FALSE(h.deployed_save->content);

  const auto lines = log.lines();
  // The first line comes from the command around launch_game, the other four from the steps, one
  // each.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (LogLine{Level::info, kTarget, "starting the game"}));
  EXPECT_EQ(lines[1], (LogLine{Level::info, kTarget, "closed the game"}));
  // The save step passes the real system time to the backup, not the fake clock's, so only the
  // start of the folder's name can be compared.
  EXPECT_TRUE(lines[2].message.starts_with("backed up the save as 20")) << lines[2].message;
  EXPECT_EQ(lines[3], (LogLine{Level::info, kTarget, "put 2 custom levels in the game (" + kSlots + ")"}));
  EXPECT_EQ(lines[4], (LogLine{Level::info, kTarget, "started the game"}));
}

TEST(GameLaunch, AGameThatIsntRunningHasNoCloseStepAndAnUnchangedSaveSaysSo) {
  // Two answers for each launch: "no" to the first probe, then "yes" while waiting for the start.
  Harness h({GameRunning::no, GameRunning::yes, GameRunning::no, GameRunning::yes});
  ASSERT_TRUE(h.launch());
  h.deploy = [] { return DeployResult{Deployed{true}}; };
  // The first launch only makes the backup that the second one finds; its steps are counted here
  // so that they can be cut off below.
  const std::size_t before = h.steps().size();
  testing::RecordedLog log;
  ASSERT_TRUE(h.launch());
  const auto all = h.steps();
  const std::vector<Json> second(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(second, (std::vector<Json>{step("save", "running"), step("save", "done", "note", "unchanged"),
                                       step("apply", "running"), progress(0), progress(0.1), progress(1),
                                       step("apply", "done", "note", "unchanged"), step("start", "running"),
                                       step("start", "done")}));
  const auto lines = log.lines();
  // One line fewer than in the full launch, since nothing had to be closed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].message, "the save is already backed up");
  EXPECT_EQ(lines[2].message, "already 2 custom levels in the game (" + kSlots + ")");
}

TEST(GameLaunch, AGameThatNeverRanHasNoPrefixAndSoNoSaveToBackUp) {
  Harness h({GameRunning::no, GameRunning::yes});
  // Takes away the prefix together with the save the harness wrote, while the game stays
  // installed.
  fs::remove_all(h.tree.native_root() / "steamapps/compatdata");
  testing::RecordedLog log;
  auto answer = h.launch();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(h.steps(), (std::vector<Json>{step("save", "running"), step("save", "done", "note", "no_save"),
                                          step("apply", "running"), progress(0), progress(0.1), progress(1),
                                          step("apply", "done"), step("start", "running"), step("start", "done")}));
  // The deployment still runs, with a SaveLevel that has neither name nor content.
  ASSERT_TRUE(h.deployed_save);
  EXPECT_FALSE(h.deployed_save->name);
  // Looking for the save mustn't create the folder it is looking in.
  EXPECT_FALSE(fs::exists(h.tree.native_root() / "steamapps/compatdata"));
  const auto lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].message, "no save to back up yet");
}

// Each case runs the whole launch on a fresh harness and gives the exact steps up to the failure,
// so a step that starts after it would fail the comparison.
TEST(GameLaunch, EachFailureEndsTheLaunchWithItsAnnouncementAndAnswer) {
  struct Case {
    std::string what;
    std::deque<GameRunning> script;
    // Runs on the finished harness just before the launch; null leaves the harness as it is.
    std::function<void(Harness&)> arrange;
    std::vector<Json> steps;
    // Empty means that the launch succeeds, and "*" stands for any text that isn't empty, where
    // the wording isn't fixed here.
    std::string answer;
  };
  const Json save_done = step("save", "done");
  // The steps of a launch whose first three parts went well, for the cases that differ only in the
  // start step. There is no close step, as their scripts begin with "no".
  const std::vector<Json> through_apply = {step("save", "running"), save_done, step("apply", "running"),
                                           progress(0), progress(0.1), progress(1), step("apply", "done")};
  const auto plus = [](std::vector<Json> a, const std::vector<Json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"not installed", {GameRunning::no}, nullptr,
       {step("save", "failed", "error", "game_not_installed")}, "game_not_installed"},
      {"no data folder", {GameRunning::no}, [](Harness& h) { h.app.data_dir_failure = "no data folder"; }, {},
       "no data folder"},
      {"the game stubborn", {GameRunning::yes}, nullptr, {step("close", "running"), step("close", "failed")},
       "the game didn't close"},
      {"an unknown probe", {GameRunning::unknown}, nullptr, {step("close", "running"), step("close", "failed")},
       "the game's processes can't be listed"},
      {"the backup failing", {GameRunning::no},
       [](Harness& h) {
         // A plain file stands where the backups folder belongs, so no backup can be put there.
         fs::create_directories(h.data);
         testing::write_file_bytes(h.data / "save-backups", testing::bytes_of("a file"));
       },
       {step("save", "running"), step("save", "failed")}, "*"},
      // Never "no save": the game would start without its save.
      {"the save linked to a disk that isn't mounted", {GameRunning::no},
       [](Harness& h) {
         // The save folder is replaced by a link whose target doesn't exist: something is there,
         // yet it can't be read.
         const fs::path save = h.tree.write_save(h.tree.native_root(), {});
         fs::remove_all(save);
         fs::create_directory_symlink(h.tree.home() / "disk/Gloamreach", save);
       },
       {step("save", "running"), step("save", "failed")}, "*"},
      {"no database", {GameRunning::no}, [](Harness& h) { h.db.levels->connection.reset(); },
       {step("save", "running"), save_done, step("apply", "running"), step("apply", "failed")},
       "the levels database couldn't be opened"},
      {"no hero", {GameRunning::no},
       [](Harness& h) { h.deploy = [] { return DeployResult{DeployError{NoHero{testing::level_id(2)}}}; }; },
       {step("save", "running"), save_done, step("apply", "running"), progress(0), progress(0.1), progress(1),
        Json{{"step", "apply"}, {"state", "failed"}, {"error", "level_no_hero"}, {"level", testing::level_id(2)}}},
       "level_no_hero"},
      {"a deployment text", {GameRunning::no},
       [](Harness& h) { h.deploy = [] { return DeployResult{DeployError{Failed{"the game is running"}}}; }; },
       {step("save", "running"), save_done, step("apply", "running"), progress(0), progress(0.1), progress(1),
        step("apply", "failed")},
       "the game is running"},
      {"the opener failing, Steam starting", {GameRunning::no, GameRunning::yes},
       [](Harness& h) { h.app.opener_.fail_with = "no handler for steam"; },
       plus(through_apply, {step("start", "running"), step("start", "done")}), ""},
      {"the opener and Steam failing", {GameRunning::no},
       [](Harness& h) {
         // Both ways to Steam fail, and the expected answer is the opener's text, not this
         // command's.
         h.app.opener_.fail_with = "no handler for steam";
         h.steam_failure = "couldn't run steam: it isn't on PATH";
       },
       plus(through_apply, {step("start", "running"), step("start", "failed")}), "no handler for steam"},
      {"no process within 90 s", {GameRunning::no}, nullptr,
       plus(through_apply, {step("start", "running"), step("start", "failed", "error", "game_not_started")}),
       "game_not_started"},
      {"a deployment that throws", {GameRunning::no},
       [](Harness& h) { h.deploy = []() -> DeployResult { throw std::runtime_error("the deployment broke"); }; },
       {step("save", "running"), save_done, step("apply", "running"), progress(0), progress(0.1), progress(1)},
       "the deployment broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is picked out by its label, so renaming it would give it an installed game.
    Harness h(c.script, c.what != "not installed");
    if (c.arrange) c.arrange(h);
    testing::RecordedLog log;
    auto answer = h.launch();
    EXPECT_EQ(h.steps(), c.steps);
    // Holds for every case, the throwing deployment included: the next launch mustn't be refused.
    EXPECT_FALSE(h.game->busy);
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), (LogLine{Level::info, kTarget, "starting the game"}));
    // The one success in the table goes through the Steam command, hence the check of steam_urls.
    // A success by way of the opener would need another check.
    if (c.answer.empty()) {
      ASSERT_TRUE(answer) << answer.error().text;
      EXPECT_TRUE(h.game->running);
      EXPECT_EQ(h.steam_urls, std::vector<std::string>{steam_start_url()});
      continue;
    }
    ASSERT_FALSE(answer);
    if (c.answer != "*") {
      EXPECT_EQ(answer.error().text, c.answer);
    }
    EXPECT_FALSE(answer.error().text.empty());
    // The command logs the failure with the same text it answers. For the throwing deployment this
    // line and the answer are the only signs, as no failed step is announced.
    EXPECT_EQ(lines.back(), (LogLine{Level::error, kTarget, "couldn't start the game: " + answer.error().text}));
    // Exactly one error line, so the steps mustn't log a failure that the command logs as well.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == Level::error; }),
              1);
    EXPECT_FALSE(h.game->running);
    // The event goes out only after the process was seen, so a failed launch sends not even a
    // false one.
    EXPECT_TRUE(h.running_events().empty());
  }
}

// Busy is set by hand, as if another command held the game. The refusal comes before the first log
// line and before any step.
TEST(GameLaunch, ABusyGameRefusesWithoutAWord) {
  Harness h({GameRunning::no});
  h.game->busy = true;
  testing::RecordedLog log;
  EXPECT_EQ(h.launch().error().text, "game_busy");
  EXPECT_TRUE(h.app.events().empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(h.game->busy);  // still the other holder's
}

TEST(GameLaunch, WhileADeploymentRunsALaunchAndARestoreAreRefused) {
  Harness h({GameRunning::no, GameRunning::yes});
  // entered tells the test that the first launch is inside its deployment and holds the game;
  // release keeps it there until both refusals are checked.
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  h.deploy = [&] {
    // A promise can be set only once, so a second launch that got this far would throw here.
    entered.set_value();
    released.wait();
    return DeployResult{Deployed{false}};
  };
  auto first = std::async(std::launch::async, [&] { return h.launch(); });
  entered.get_future().wait();
  // Checks with EXPECT between here and the release: an early return would destroy first, whose
  // destructor waits for a launch that nobody lets go on.
  EXPECT_EQ(h.launch().error().text, "game_busy");
  // Restoring shares the hold with launching, so a save can't be replaced while levels for it are
  // being deployed.
  EXPECT_EQ(h.call("save_restore", Json{{"name", "x"}, {"steps", "__channel__:7"}}).error().text, "game_busy");
  release.set_value();
  EXPECT_TRUE(first.get());
  EXPECT_FALSE(h.game->busy);
}

// In the repeats case 0.105 is cut to 10 hundredths, the same as the 0.1 before it, so seven
// reports leave three announcements.
TEST(LaunchProgress, AnnouncesEachNewWholeHundredthOnce) {
  struct Case {
    std::string what;
    std::vector<double> reports;
    std::vector<double> announced;
  };
  const std::vector<Case> cases = {
      {"0.371 and 0.379", {0.371, 0.379}, {0.37}},
      {"a sum just under its hundredth", {0.15 + 0.75 * 2 / 5}, {0.45}},
      {"repeats", {0, 0, 0.1, 0.1, 0.105, 1, 1}, {0, 0.1, 1}},
      {"the first report is announced", {0.5}, {0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new filter for each case, so its first report has nothing to be compared with.
    testing::FakeApp app;
    LaunchProgress report(app);
    for (const double r : c.reports) report(r);
    std::vector<double> announced;
    for (const auto& e : app.events()) {
      EXPECT_EQ(e.event, "game-launch-step");
      // Step, state and progress, with no empty note, error or level beside them.
      EXPECT_EQ(e.payload.size(), 3u);
      announced.push_back(e.payload.at("progress").get<double>());
    }
    EXPECT_EQ(announced, c.announced);
  }

  testing::FakeApp app;
  LaunchProgress report(app);
  // 10001 reports in steps of a ten-thousandth cover the hundredths from 0 to 100, so 101 events
  // are expected and the last one is the full 1.
  for (int i = 0; i <= 10000; ++i) report(i / 10000.0);
  const auto events = app.events();
  EXPECT_EQ(events.size(), 101u);
  EXPECT_EQ(events.back().payload.at("progress"), Json(1.0));
}

TEST(LaunchStep, KeysInOrderAndAbsentOnesLeftOut) {
  LaunchStep s{"apply", "failed"};
  s.error = "level_no_hero";
  s.level = "0191e5a2-7c3b-7d40-8e21-5a17e0000001";
  // Compares the text and not the Json value, so the order of the keys counts too.
  EXPECT_EQ(launch_step_json(s).dump(),
            R"({"step":"apply","state":"failed","error":"level_no_hero","level":"0191e5a2-7c3b-7d40-8e21-5a17e0000001"})");
  // The values are given by position, so this also depends on the order of the fields in
  // LaunchStep: progress, then note.
  EXPECT_EQ(launch_step_json({"save", "done", 0.5, "no_save"}).dump(),
            R"({"step":"save","state":"done","progress":0.5,"note":"no_save"})");

  testing::FakeApp app;
  // A failed send leaves one error line and nothing else, since announce_launch_step has no result
  // to return.
  app.fail_emit = "the window is gone";
  testing::RecordedLog log;
  announce_launch_step(app, {"start", "running"});
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::error, kTarget,
                                                "couldn't announce a step of starting the game: the window is gone"}}));
}

// The level goes through four states as seen from the save: stored unchanged, edited, not a stored
// level, and no save name at all. Content is expected only in the first.
TEST(SaveLevelOf, GivesTheContentOnlyWhileItStillMakesTheSavesName) {
  testing::LevelsFixture db;
  levels::LevelContent level = testing::named_level(testing::level_id(7), "kept");
  ASSERT_TRUE(levels::save_level(*db.levels, level, std::nullopt));
  // Taken before the edit, as the game would have written it into the save.
  const std::string name = game::deploy::game_level_name(level);

  const auto unedited = save_level_of(*db.levels, name);
  EXPECT_EQ(unedited.name, name);
  ASSERT_TRUE(unedited.content);
  EXPECT_EQ(unedited.content->id, level.id);

  levels::LevelContent edited = level;
  // There must be an object to remove; taking it away changes the content while the id stays the
  // same.
  ASSERT_FALSE(edited.objects.empty());
  edited.objects.pop_back();
  ASSERT_TRUE(levels::save_level(*db.levels, edited, std::nullopt));
  // The id in the old name still finds the level, but the edited content makes another name, so
  // only the name is given.
  const auto changed = save_level_of(*db.levels, name);
  EXPECT_EQ(changed.name, name);
  EXPECT_FALSE(changed.content);

  // A name that belongs to no stored level is passed on as it is, so the deployment still learns
  // where the save stands.
  const auto own = save_level_of(*db.levels, "heroes1_1");
  EXPECT_EQ(own.name, std::optional<std::string>("heroes1_1"));
  EXPECT_FALSE(own.content);

  // The name is made the usual way from a level that was never stored, so the lookup in the
  // database is what fails.
  const auto deleted = save_level_of(*db.levels, game::deploy::game_level_name(testing::named_level(
                                                     testing::level_id(8), "never saved")));
  EXPECT_TRUE(deleted.name);
  EXPECT_FALSE(deleted.content);

  const auto none = save_level_of(*db.levels, std::nullopt);
  EXPECT_FALSE(none.name);
  EXPECT_FALSE(none.content);
}

}  // namespace
}  // namespace tessaloom
