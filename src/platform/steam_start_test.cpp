/*
 * Runs start_steam on shell scripts and broken files named "steam" in a scratch folder, and checks
 * both what the program was given and what is left of its process. The script reports back through
 * files, because it isn't a child of the test and can't be waited for. After success and after
 * failure alike no zombie may remain.
 */
#include "platform/steam_start.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the text is written out and the file
// is no longer open for writing when it is executed.
void write_program(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), 0755);
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Zombie children of this process, from /proc.
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = read_text(entry.path() / "stat");
    // The program name stands in parentheses and may itself hold spaces or ")", so the last one
    // counts: "42 (a) b) Z 7" leaves "Z 7", state and parent.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

// Waits for a file the child writes; the child's speed is not this test's
// business, so the bound is generous.
bool appears(const fs::path& path) {
  // Up to 600 waits of 50 ms, about 30 seconds.
  for (int i = 0; i < 600 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path);
}

TEST(StartSteam, RunsSteamFromThePathAndLeavesItRunningWithoutAZombie) {
  testing::ScratchFolder bin;
  const fs::path record = bin / "argument";
  const fs::path pid_file = bin / "pid";
  // The pid is written under another name and moved into place, so pid_file is complete as soon as
  // it exists. The final exec keeps that pid for sleep.
  write_program(bin / "steam", "#!/bin/sh\necho $$ > '" + (bin / "pid.tmp").string() + "'\nmv '" +
                                   (bin / "pid.tmp").string() + "' '" + pid_file.string() + "'\nprintf '%s|%s' \"$#\" \"$1\" > '" +
                                   record.string() + "'\nexec sleep 60\n");
  const std::string search = "/nonexistent:" + bin.path().string() + ":/usr/bin:/bin";

  ASSERT_TRUE(start_steam("steam://rungameid/731950", search));
  ASSERT_TRUE(appears(pid_file));
  const pid_t steam = static_cast<pid_t>(std::stoi(read_text(pid_file)));
  ASSERT_TRUE(appears(record));
  // The record is written in place and may exist while still empty, so its content is awaited too.
  for (int i = 0; i < 600 && read_text(record).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_text(record), "1|steam://rungameid/731950");
  // It still runs, in a session of its own, and isn't this process's child.
  EXPECT_EQ(::kill(steam, 0), 0);
  EXPECT_NE(::getsid(steam), ::getsid(0));
  EXPECT_EQ(zombie_children(), 0);
  ::kill(steam, SIGKILL);
}

TEST(StartSteam, ASteamThatCantRunIsAFailure) {
  testing::ScratchFolder bin;
  EXPECT_EQ(start_steam("steam://x", bin.path().string()).error().text, "couldn't run steam: it isn't on PATH");
  // Executable but no program at all: exec itself fails, and says so.
  write_program(bin / "steam", "\x7f" "ELF but not really");
  // The mode bits satisfy the PATH lookup, but the kernel doesn't know the format. execve, unlike
  // execvp, doesn't hand such a file to a shell.
  const auto failed = start_steam("steam://x", bin.path().string());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().text.starts_with("couldn't run steam: " + (bin / "steam").string() + ": "))
      << failed.error().text;
  EXPECT_EQ(zombie_children(), 0);
}

}  // namespace
}  // namespace tessaloom::platform
