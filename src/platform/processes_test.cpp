/*
 * Tries the /proc scan chiefly in two settings. Some tests start real child processes and scan the
 * system's /proc, kept to children of this process, so that a game started by anyone else can't
 * change the outcome. Others write a folder of made-up entries and point the scan's root at it,
 * which allows states that are hard to bring about, such as a dead process or a kernel thread.
 * Signals can only be seen to land in the first setting, since `signal_all` does nothing for a
 * root other than /proc.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "testing/fake_game.h"
#include "testing/steam_tree.h"

namespace tessaloom::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeGame;
using testing::FakeGameOptions;

// The real /proc, kept to this test's own children.
ProcProcesses own_children() { return ProcProcesses(ProcScan{"/proc", ::getpid()}); }

// True when `pid` is listed exactly once, so a duplicate counts as a miss. A failed scan also
// gives false, but marks the test failed first, so it can't pass for a process rightly left out.
bool lists(Processes& processes, std::string_view name, pid_t pid) {
  auto found = processes.find(name);
  EXPECT_TRUE(found) << found.error().text;
  return found && std::count(found->begin(), found->end(), pid) == 1;
}

TEST(ProcProcesses, FindsTheFakeGameByItsProcessNameInAnyCase) {
  testing::SteamTree tree;
  auto game = FakeGame::start(tree.home());
  ASSERT_TRUE(game) << game.error().text;
  auto processes = own_children();
  EXPECT_TRUE(lists(processes, "gloamreach.exe", game->pid()));
  EXPECT_TRUE(lists(processes, "GloamReach.EXE", game->pid()));
  // Names are compared whole: neither a missing suffix nor a trailing blank is forgiven.
  EXPECT_FALSE(lists(processes, "gloamreach", game->pid()));
  EXPECT_FALSE(lists(processes, "gloamreach.exe ", game->pid()));
}

TEST(ProcProcesses, FindsAProgramWhoseArgvZeroNamesTheGame) {
  testing::SteamTree tree;
  // As under Wine: the kernel's name is the loader's, argv[0] a Windows path.
  auto wine = FakeGame::start(tree.home(), FakeGameOptions{.file_name = "wine-preloader",
                                                           .argv0 = "C:\\Games\\Gloamreach\\Gloamreach.EXE"});
  auto unix_path = FakeGame::start(tree.home(), FakeGameOptions{.file_name = "loader", .argv0 = "/opt/gloamreach.exe"});
  auto other = FakeGame::start(tree.home(), FakeGameOptions{.file_name = "bystander", .argv0 = "gloamreach.exe.bak"});
  ASSERT_TRUE(wine && unix_path && other);
  auto processes = own_children();
  EXPECT_TRUE(lists(processes, "gloamreach.exe", wine->pid()));
  EXPECT_TRUE(lists(processes, "gloamreach.exe", unix_path->pid()));
  EXPECT_FALSE(lists(processes, "gloamreach.exe", other->pid()));
}

TEST(ProcProcesses, PassesOverAGameThatHasEndedButNotBeenReaped) {
  testing::SteamTree tree;
  auto game = FakeGame::start(tree.home(), FakeGameOptions{.mode = "exit"});
  ASSERT_TRUE(game);
  // Polls for about two seconds at most (400 times 5 ms), so a game that doesn't exit fails the
  // test rather than hanging it.
  for (int i = 0; i < 400 && !game->ended(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(game->ended());
  // Still a zombie in the process table: it doesn't count.
  ASSERT_TRUE(fs::exists("/proc/" + std::to_string(game->pid())));
  auto processes = own_children();
  EXPECT_FALSE(lists(processes, "gloamreach.exe", game->pid()));
}

TEST(ProcProcesses, FailsOnlyWhenTheListItselfCantBeRead) {
  ProcProcesses missing(ProcScan{"/nonexistent-proc"});
  auto found = missing.find("gloamreach.exe");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().text, "couldn't read /nonexistent-proc: No such file or directory");
}

TEST(ProcProcesses, ReadsTheEntriesOfAProcessListAndPassesOverBrokenOnes) {
  testing::SteamTree tree;
  const fs::path proc = tree.home() / "proc";
  // `stat` is given up to the parent id; the zeros added here fill the fields after it, so the
  // flags read as 0 unless the entry brings its own. With no `stat` the file is left out.
  const auto entry = [&](const std::string& pid, std::optional<std::string> stat, std::string cmdline = "") {
    fs::create_directories(proc / pid);
    if (stat) tree.write_file(proc / pid / "stat", *stat + " 0 0 0 0 0 0\n");
    tree.write_file(proc / pid / "cmdline", cmdline);
  };
  entry("100", "100 (gloamreach.exe) S 1");
  // The explicit length of 15 keeps the NUL that ends argv[0], which the literal alone would lose.
  entry("101", "101 (Gloamreach.exe) R 1", std::string("gloamreach.exe\0", 15));
  entry("102", "102 (gloamreach.exe) Z 1");                       // a zombie
  entry("103", std::nullopt, std::string("gloamreach.exe\0", 15)); // ended mid-scan: no stat
  entry("104", "104 (wine64-preloader) S 1", std::string("Z:\\home\\ada\\GLOAMREACH.exe\0-windowed\0", 37));
  entry("105", "105 (a) (b) S 1", std::string("/usr/bin/a) (b\0", 15));  // a name with ") ("
  // Its flags are 0, so what rules it out is the empty cmdline, not the check for kernel threads.
  entry("106", "106 (kworker/0:1) I 2");                          // no cmdline
  // 69238880 is 0x04208060, which has the kernel thread bit 0x00200000. It stands sixth after the
  // state, where `parse_stat` looks, so the matching argv is never reached.
  entry("110", "110 (kworker/u8:1) I 2 0 0 0 -1 69238880",         // a kernel thread's argv isn't read
        std::string("gloamreach.exe\0", 15));
  entry("107", "107 (gloamreach.exe) S 7");                       // another parent
  entry("108", "garbage");
  entry("self", "100 (gloamreach.exe) S 1");                      // not a process id
  // Parsed as 109 with a matching name, so only the state X keeps it out.
  entry("0109", "109 (gloamreach.exe) X 1");                      // a dead one

  ProcProcesses everyone(ProcScan{proc});
  auto found = everyone.find("gloamreach.exe");
  ASSERT_TRUE(found) << found.error().text;
  // `find` answers in the order the folder is read, which isn't fixed.
  std::sort(found->begin(), found->end());
  EXPECT_EQ(*found, (std::vector<ProcessId>{100, 101, 104, 107}));

  ProcProcesses children(ProcScan{proc, 1});
  found = children.find("gloamreach.exe");
  ASSERT_TRUE(found);
  std::sort(found->begin(), found->end());
  EXPECT_EQ(*found, (std::vector<ProcessId>{100, 101, 104}));

  found = everyone.find("a) (b");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, std::vector<ProcessId>{105});
}

TEST(ProcProcesses, AMarkKeepsToTheProcessesWhoseEnvironmentCarriesIt) {
  testing::SteamTree tree;
  const fs::path proc = tree.home() / "proc";
  // Every entry has the same matching name and a live state, so only the environment can tell them
  // apart.
  const auto entry = [&](const std::string& pid, std::optional<std::string> environment) {
    fs::create_directories(proc / pid);
    tree.write_file(proc / pid / "stat", pid + " (gloamreach.exe) S 1 0 0 0 0 0 0\n");
    if (environment) tree.write_file(proc / pid / "environ", *environment);
  };
  using namespace std::string_literals;
  entry("200", "HOME=/h\0TESSALOOM_TEST_PROCESS_MARK=/tmp/a\0PATH=/bin\0"s);
  entry("201", "TESSALOOM_TEST_PROCESS_MARK=/tmp/a"s);                 // last, no closing NUL
  // The wanted text is a prefix here and a suffix in 204; only a whole entry counts.
  entry("202", "TESSALOOM_TEST_PROCESS_MARK=/tmp/ab\0"s);             // another test's
  entry("203", "TESSALOOM_TEST_PROCESS_MARK=\0"s);
  entry("204", "X_TESSALOOM_TEST_PROCESS_MARK=/tmp/a\0"s);
  entry("205", "HOME=/h\0"s);                                         // a process of nobody's test
  entry("206", std::nullopt);                                          // environment unreadable

  ProcScan scan = marked_scan("/tmp/a");
  scan.root = proc;
  ProcProcesses marked(scan);
  auto found = marked.find("gloamreach.exe");
  ASSERT_TRUE(found) << found.error().text;
  std::sort(found->begin(), found->end());
  EXPECT_EQ(*found, (std::vector<ProcessId>{200, 201}));

  // No mark: every process called by the name.
  ProcScan unmarked = marked_scan("");
  EXPECT_FALSE(unmarked.environment_entry);
  unmarked.root = proc;
  found = ProcProcesses(unmarked).find("gloamreach.exe");
  ASSERT_TRUE(found);
  // With no mark asked for, environ isn't opened, so even 206, which has none, is counted.
  EXPECT_EQ(found->size(), 7u);
}

TEST(ProcProcesses, SignalsOnlyTheProcessesCalledByTheName) {
  testing::SteamTree tree;
  auto polite = FakeGame::start(tree.home());
  auto stubborn = FakeGame::start(tree.home(), FakeGameOptions{.mode = "stubborn"});
  auto bystander = FakeGame::start(tree.home(), FakeGameOptions{.file_name = "bystander"});
  ASSERT_TRUE(polite && stubborn && bystander);
  auto processes = own_children();

  processes.signal_all("gloamreach.exe", ProcessSignal::terminate);
  EXPECT_TRUE(polite->wait_exit(5s));
  // Gives the signal time to end the other two, if it were going to, before they are looked at.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(stubborn->ended());
  EXPECT_FALSE(bystander->ended());

  processes.signal_all("gloamreach.exe", ProcessSignal::kill);
  EXPECT_TRUE(stubborn->wait_exit(5s));
  EXPECT_FALSE(bystander->ended());
}

TEST(ProcProcesses, NeverSignalsFromAListOtherThanTheSystems) {
  testing::SteamTree tree;
  auto game = FakeGame::start(tree.home());
  ASSERT_TRUE(game);
  const fs::path proc = tree.home() / "proc";
  const std::string pid = std::to_string(game->pid());
  // The picture matches in name, state and owner, so `find` would list the live game's id; what
  // spares it is the check of the root in `signal_all`.
  tree.write_file(proc / pid / "stat", pid + " (gloamreach.exe) S " + std::to_string(::getpid()) + " 0\n");
  ProcProcesses pictures(ProcScan{proc});
  pictures.signal_all("gloamreach.exe", ProcessSignal::kill);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(game->ended());
}

}  // namespace
}  // namespace tessaloom::platform
