/*
 * Checks the answers, timing and signals of the functions that look for, await and close the game.
 * The first tests feed a scripted process list and a fake clock, so lookups and sleeps can be
 * counted exactly. The RealGame tests start a fake game and find it through /proc, and the
 * WindowedGame tests add an X window. Those last ones also tell a normal exit from an end by
 * signal, which shows how the game was asked.
 */
#include "platform/game_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/x11_close.h"
#include "testing/fake_game.h"
#include "testing/fake_platform.h"
#include "testing/steam_tree.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeGame;
using testing::ScriptedProcesses;
using R = GameRunning;
using Sleeps = std::vector<Clock::duration>;

TEST(GameIsRunning, AnswersInThreeValues) {
  ScriptedProcesses processes({R::yes, R::no, R::unknown});
  EXPECT_EQ(game_is_running(processes), R::yes);
  EXPECT_EQ(game_is_running(processes), R::no);
  EXPECT_EQ(game_is_running(processes), R::unknown);
  // The lookup must use the executable's name each time, not something remembered from an earlier
  // answer.
  EXPECT_EQ(processes.names(), (std::vector<std::string>(3, "gloamreach.exe")));
}

TEST(WaitForGame, ChecksAtOnceThenEvery750MsUntilTheTimeout) {
  struct Case {
    const char* what;
    // One answer for each lookup; the last one repeats, which is how a single `no` serves three
    // lookups below.
    std::deque<R> script;
    Clock::duration timeout;
    bool answer;
    int finds;
    Sleeps sleeps;
  };
  // With 2 s, lookups happen at 0, 750 and 1500 ms. The third sleep ends at 2250 ms, past the
  // deadline, so there are three sleeps but no fourth lookup.
  const std::vector<Case> cases = {
      {"a zero timeout checks nothing", {R::yes}, 0ms, false, 0, {}},
      {"already running", {R::yes}, 90s, true, 1, {}},
      {"appears at the third check", {R::no, R::no, R::yes}, 90s, true, 3, {750ms, 750ms}},
      {"never appears", {R::no}, 2s, false, 3, {750ms, 750ms, 750ms}},
      // A list that can't be read shows no game: the wait goes on through it.
      {"an unreadable list, then the game", {R::no, R::unknown, R::yes}, 90s, true, 3, {750ms, 750ms}},
      {"a list that stays unreadable", {R::unknown}, 2s, false, 3, {750ms, 750ms, 750ms}},
  };
  for (const auto& c : cases) {
    ScriptedProcesses processes(c.script);
    FakeClock clock;
    EXPECT_EQ(wait_for_game(c.timeout, processes, clock), c.answer) << c.what;
    EXPECT_EQ(processes.finds(), c.finds) << c.what;
    EXPECT_EQ(clock.sleeps(), c.sleeps) << c.what;
    // Waiting only looks; it must not signal a process.
    EXPECT_TRUE(processes.signals().empty()) << c.what;
  }
}

TEST(CloseGame, AsksPolitelyThenEndsTheGameByForce) {
  using S = ProcessSignal;
  struct Case {
    const char* what;
    std::deque<R> script;
    bool closes;
    std::string failure;
    std::vector<S> signals;
    int polls;   // sleeps of 500 ms
    int checks;  // sleeps of 250 ms
  };
  // With the callers' 15 s: 30 polls before the forced end.
  const std::deque<R> thirty_one_yes(31, R::yes);
  // The lookup before the request and the 30 polls (15 s at 500 ms) use up 31 answers. Those added
  // here go to the checks after the kill: killed_at(4) adds four `yes`, so the `no` comes at the
  // fifth check, after four sleeps of 250 ms.
  auto killed_at = [&](int check) {
    auto script = thirty_one_yes;
    for (int i = 0; i < check; ++i) script.push_back(R::yes);
    script.push_back(R::no);
    return script;
  };
  // The first answer of each script goes to the lookup before the request. Seven `yes` therefore
  // mean six polls that still see the game, which is 6 x 500 ms = 3 s.
  const std::vector<Case> cases = {
      {"not running: nothing is sent", {R::no}, true, "", {}, 0, 0},
      {"no list to start from", {R::unknown}, false, "the game's processes can't be listed", {}, 0, 0},
      {"closes at once", {R::yes, R::no}, true, "", {S::terminate}, 0, 0},
      // The polite request works after 3 s: found by a 500 ms poll, no forced end.
      {"closes after 3 s", [] { std::deque<R> s(7, R::yes); s.push_back(R::no); return s; }(), true, "",
       {S::terminate}, 6, 0},
      {"an unreadable list meanwhile counts as running", {R::yes, R::unknown, R::unknown, R::no}, true, "",
       {S::terminate}, 2, 0},
      {"ignores the request and is killed", killed_at(0), true, "", {S::terminate, S::kill}, 30, 0},
      {"dies at the fifth check", killed_at(4), true, "", {S::terminate, S::kill}, 30, 4},
      {"survives everything", {R::yes}, false, "the game didn't close", {S::terminate, S::kill}, 30, 20},
  };
  for (const auto& c : cases) {
    ScriptedProcesses processes(c.script);
    FakeClock clock;
    // No display is passed, so the request is the terminate signal and the scripted list records
    // it.
    const Status closed = close_game(15s, processes, clock);
    EXPECT_EQ(closed.ok(), c.closes) << c.what;
    if (!closed) {
      EXPECT_EQ(closed.error().text, c.failure) << c.what;
    }
    EXPECT_EQ(processes.signals(), c.signals) << c.what;
    const auto sleeps = clock.sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 500ms), c.polls) << c.what;
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 250ms), c.checks) << c.what;
    // The total rules out a sleep of any other length.
    EXPECT_EQ(static_cast<int>(sleeps.size()), c.polls + c.checks) << c.what;
  }
}

// Lookups read /proc instead of a script, while each test picks its clock: virtual time for long
// waits, real time where the game needs it to react.
class RealGame : public ::testing::Test {
 protected:
  testing::SteamTree tree;
  ProcProcesses processes{ProcScan{"/proc", ::getpid()}};
};

TEST_F(RealGame, WaitForGameSeesTheFakeGameStart) {
  FakeClock clock;
  // Asked before the game starts, so the `true` further down can only come from the process that
  // appeared in between.
  EXPECT_FALSE(wait_for_game(3s, processes, clock));
  auto game = FakeGame::start(tree.home());
  ASSERT_TRUE(game);
  EXPECT_TRUE(wait_for_game(90s, processes, clock));
  EXPECT_EQ(game_is_running(processes), R::yes);
}

TEST_F(RealGame, CloseGameClosesAPoliteGameWithoutForce) {
  auto game = FakeGame::start(tree.home(), testing::FakeGameOptions{.mode = "slow", .arguments = {"300"}});
  ASSERT_TRUE(game);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(close_game(15s, processes, system_clock()));
  // The lower bound shows that the game took its own time to close. An end by force at the first
  // request would come back almost at once.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  ASSERT_TRUE(game->wait_exit(1s));
  EXPECT_EQ(game_is_running(processes), R::no);
}

// The game as the compatibility layer runs it: an X window that takes
// WM_DELETE_WINDOW, and SIGTERM left at its default.
class WindowedGame : public RealGame {
 protected:
  // Skipping in SetUp keeps the test body from running. Unset and empty both count as no display,
  // the same rule environment_display follows.
  void SetUp() override {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) GTEST_SKIP() << "no X display to show the game's window on";
    display = name;
  }
  std::string display;
};

TEST_F(WindowedGame, CloseGameAsksItsWindowAndTheGameEndsOnItsOwn) {
  auto game = FakeGame::start(tree.home(), testing::FakeGameOptions{.mode = "window"});
  ASSERT_TRUE(game) << game.error().text;
  // Virtual time, each sleep also really taken, so the game has time to react.
  FakeClock clock(1.0);
  EXPECT_TRUE(close_game(15s, processes, clock, display));
  const auto sleeps = clock.sleeps();
  // Sleeps of 250 ms come only after the kill, so even one would mean the request had failed.
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 250ms), 0) << "the game was ended by force";
  ASSERT_TRUE(game->wait_exit(5s));
  const int status = game->exit_status().value_or(-1);
  // A process ended by SIGTERM or SIGKILL doesn't count as exited, so this shows that the window
  // message did the work.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WindowedGame, WithoutADisplayTheRequestIsSigterm) {
  // The first value skips send_delete_window altogether. The second is a present optional, so the
  // call is made and has to report 0 windows before SIGTERM is sent.
  for (const std::optional<std::string>& where : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto game = FakeGame::start(tree.home(), testing::FakeGameOptions{.mode = "window"});
    ASSERT_TRUE(game) << game.error().text;
    FakeClock clock(1.0);
    EXPECT_TRUE(close_game(15s, processes, clock, where));
    ASSERT_TRUE(game->wait_exit(5s));
    const int status = game->exit_status().value_or(-1);
    ASSERT_TRUE(WIFSIGNALED(status));
    // SIGTERM here, and not SIGKILL, shows that the request ended the game and not the forced end
    // after the timeout.
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
  }
}

TEST_F(WindowedGame, AWindowOfAnotherProcessIsLeftAlone) {
  auto game = FakeGame::start(tree.home(), testing::FakeGameOptions{.mode = "window"});
  ASSERT_TRUE(game) << game.error().text;
  // Any id other than the game's will do: the window's owner must not match it.
  const ProcessId others[] = {game->pid() + 100000};
  EXPECT_EQ(send_delete_window(display, others), 0u);
  EXPECT_EQ(send_delete_window(":9999", std::vector<ProcessId>{game->pid()}), 0u);
  // Still running after both calls, so neither of them closed the window.
  EXPECT_FALSE(game->wait_exit(300ms));
  const ProcessId mine[] = {game->pid()};
  // The same window is now found by its owner's id, which proves that the zeros above weren't due
  // to a window that had yet to appear.
  EXPECT_EQ(send_delete_window(display, mine), 1u);
  EXPECT_TRUE(game->wait_exit(5s));
}

TEST_F(RealGame, CloseGameKillsAGameThatIgnoresTheRequest) {
  auto game = FakeGame::start(tree.home(), testing::FakeGameOptions{.mode = "stubborn"});
  ASSERT_TRUE(game);
  // The 15 s wait runs on virtual time; each sleep still lasts a hundredth
  // of its length, so the kill has real time to land.
  FakeClock clock(0.01);
  EXPECT_TRUE(close_game(15s, processes, clock));
  // Virtual time: the whole polite wait, 30 polls of 500 ms, has to pass before the kill. At a
  // hundredth of its length that takes about 0.15 s, and each later check gives the kill 2.5 ms.
  EXPECT_GE(clock.elapsed(), 15s);
  EXPECT_TRUE(game->ended());
}

}  // namespace
}  // namespace tessaloom::platform
