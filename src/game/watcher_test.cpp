/*
 * Drives the watcher loop with scripted process answers and a fake clock, on the test's own
 * thread, and compares the events, log lines and flag it leaves behind. The clock's sleep hook
 * ends the loop after a set number of passes, so these tests need no real waiting. The last test
 * runs the loop on a second thread with the system clock and a started fake game, and polls for
 * the events instead.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <stop_token>
#include <thread>

#include "game/mod.h"
#include "testing/fake_app.h"
#include "testing/fake_game.h"
#include "testing/fake_platform.h"
#include "testing/recorded_log.h"
#include "testing/steam_tree.h"

namespace tessaloom {
namespace {

using namespace std::chrono_literals;
using platform::GameRunning;
using testing::FakeApp;
using testing::FakeClock;
using testing::LogLine;
using testing::ScriptedProcesses;
using Level = logs::Level;

// Also checks that each event, whatever its name, was sent to all targets.
std::vector<Json> game_running_events(FakeApp& app) {
  std::vector<Json> payloads;
  for (const auto& e : app.events()) {
    EXPECT_EQ(e.target, "*");
    if (e.event == "game-running") payloads.push_back(e.payload);
  }
  return payloads;
}

// Runs the watcher on this thread for `passes` passes.
void watch(FakeApp& app, ScriptedProcesses& processes, FakeClock& clock, int passes) {
  std::stop_source stop;
  // The loop tests its stop token just after sleeping, so a stop requested inside the nth sleep
  // lets exactly n passes finish.
  clock.on_sleep = [&](int sleeps) {
    if (sleeps >= passes) stop.request_stop();
  };
  watch_game_running(app, WatcherSeams{&processes, &clock}, stop.get_token());
}

TEST(WatchGameRunning, AnnouncesAndLogsEachChangeOnceEveryTwoSeconds) {
  testing::RecordedLog log;
  FakeApp app;
  auto game = std::make_shared<Game>();
  app.states().manage(game);
  // Unknown counts as not running: the flag goes true at the first answer, false at the third and
  // true at the eighth, giving three events. The two unknowns in a row share one warning, and the
  // no after them rearms it for the seventh answer.
  ScriptedProcesses processes(
      {GameRunning::yes, GameRunning::yes, GameRunning::no, GameRunning::unknown, GameRunning::unknown,
       GameRunning::no, GameRunning::unknown, GameRunning::yes});
  FakeClock clock;
  watch(app, processes, clock, 8);

  EXPECT_EQ(game_running_events(app), (std::vector<Json>{true, false, true}));
  const std::string target = "tessaloom_lib::game";
  const std::string unlisted = "couldn't list the processes; the game counts as not running";
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::info, target, "the game is running"},
                                               {Level::info, target, "the game stopped"},
                                               {Level::warn, target, unlisted},
                                               {Level::warn, target, unlisted},
                                               {Level::info, target, "the game is running"}}));
  // The last pass sleeps too, since the stop is requested from within that sleep.
  EXPECT_EQ(clock.sleeps(), std::vector<platform::Clock::duration>(8, 2s));
  EXPECT_TRUE(game->running.load());
}

TEST(WatchGameRunning, StaysSilentWhenAnotherWriterAlreadyAnnouncedTheChange) {
  testing::RecordedLog log;
  FakeApp app;
  auto game = std::make_shared<Game>();
  // With the flag already true, the exchange returns true for a yes answer and the loop takes no
  // change branch.
  game->running = true;  // the launch saw the game start and announced it
  app.states().manage(game);
  ScriptedProcesses processes({GameRunning::yes});
  FakeClock clock;
  watch(app, processes, clock, 3);
  EXPECT_TRUE(app.events().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(WatchGameRunning, LogsAFailedAnnouncementAndGoesOn) {
  testing::RecordedLog log;
  FakeApp app;
  app.fail_emit = "the windows are gone";
  auto game = std::make_shared<Game>();
  app.states().manage(game);
  // The flag changes before the event is emitted, so a failed emit isn't repeated on the next
  // pass; each of the two changes logs one error.
  ScriptedProcesses processes({GameRunning::yes, GameRunning::no});
  FakeClock clock;
  watch(app, processes, clock, 2);
  const std::string target = "tessaloom_lib::game";
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{Level::info, target, "the game is running"},
                                  {Level::error, target, "couldn't announce whether the game runs: the windows are gone"},
                                  {Level::info, target, "the game stopped"},
                                  {Level::error, target, "couldn't announce whether the game runs: the windows are gone"}}));
  EXPECT_FALSE(game->running.load());
}

TEST(WatchGameRunning, EndsWithALogLineWhenTheGameStateIsMissing) {
  testing::RecordedLog log;
  FakeApp app;
  ScriptedProcesses processes({GameRunning::yes});
  FakeClock clock;
  watch(app, processes, clock, 1);
  // The missing state ends the watcher before it asks for the processes even once.
  EXPECT_EQ(processes.finds(), 0);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::error, "tessaloom_lib::game",
                                                "couldn't watch the game: its state isn't managed"}}));
}

// Waits up to `limit` for the game-running events to be `expected`.
bool events_become(FakeApp& app, const std::vector<Json>& expected, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (game_running_events(app) == expected) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One more look after the deadline catches an event that arrived during the last 10 ms sleep.
  return game_running_events(app) == expected;
}

TEST(WatchGameRunning, SeesTheRealFakeGameStartAndStopWithinThreeSeconds) {
  testing::SteamTree tree;
  FakeApp app;
  app.states().manage(std::make_shared<Game>());
  platform::ProcProcesses own_children(platform::ProcScan{"/proc", ::getpid()});
  // The jthread is declared after the app and the process list it refers to, so it is stopped and
  // joined before they are destroyed, also when an assertion returns early.
  std::jthread watcher([&](std::stop_token stop) {
    watch_game_running(app, WatcherSeams{&own_children, nullptr}, stop);
  });
  std::this_thread::sleep_for(100ms);  // the first pass sees no game
  EXPECT_TRUE(game_running_events(app).empty());

  auto game = testing::FakeGame::start(tree.home());
  ASSERT_TRUE(game);
  // The null clock selects the system clock, so a change may wait almost a full two-second sleep
  // before it is seen; three seconds leave about one to spare.
  EXPECT_TRUE(events_become(app, {true}, 3s));
  game->signal(SIGTERM);
  EXPECT_TRUE(events_become(app, {true, false}, 3s));
  watcher.request_stop();
}

}  // namespace
}  // namespace tessaloom
