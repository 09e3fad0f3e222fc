#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_program.h"
#include "testing/file_permissions.h"
#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;

using testing::ChildProgram;

// Whether another process can take the lock at this moment: flock(1) -n.
bool free_for_another_process(const std::filesystem::path& path) {
  ChildProgram probe({"flock", "-n", "-E", "7", path.string(), "true"});
  return probe.end() == 0;
}

bool wait_until_held_elsewhere(const std::filesystem::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto attempt = try_lock_file(path);
    if (attempt && !*attempt) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(FileLock, KeepsOtherProcessesOutWhileHeldAndOnlyThen) {
  testing::ScratchFolder folder;
  const auto path = folder / "game.lock";
  {
    auto lock = try_lock_file(path);
    ASSERT_TRUE(lock) << lock.error().text;
    ASSERT_TRUE(*lock);
    EXPECT_TRUE((*lock)->held());
    EXPECT_FALSE(free_for_another_process(path));
    // Another open file of it in this process is refused too.
    auto again = try_lock_file(path);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
  }
  EXPECT_TRUE(free_for_another_process(path)) << "given back when the value goes";

  // Another process holds it: nothing, until that process ends.
  ChildProgram holder({"flock", "-o", path.string(), "cat"});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(wait_until_held_elsewhere(path));
  EXPECT_EQ(holder.end(), 0);
  auto taken = try_lock_file(path);
  ASSERT_TRUE(taken);
  EXPECT_TRUE(*taken);
}

// Made read-only by another tool: a lock needs an open file, not a writable one.
TEST(FileLock, AReadOnlyFileLocksAsAWritableOneDoes) {
  testing::ScratchFolder folder;
  const auto path = folder / "game.lock";
  std::ofstream{path}.close();
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  testing::PermissionsBind bind;
  if (const int writable = ::open(path.c_str(), O_RDWR | O_CLOEXEC); writable >= 0) {
    ::close(writable);
    FAIL() << "the file can still be opened for writing";
  }
  {
    auto lock = try_lock_file(path);
    ASSERT_TRUE(lock) << lock.error().text;
    ASSERT_TRUE(*lock);
    EXPECT_FALSE(free_for_another_process(path));
    auto again = try_lock_file(path);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
  }
  EXPECT_TRUE(free_for_another_process(path));
  ChildProgram holder({"flock", "-o", path.string(), "cat"});
  ASSERT_TRUE(holder.started());
  EXPECT_TRUE(wait_until_held_elsewhere(path));
  EXPECT_EQ(holder.end(), 0);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A program the app starts (the game through Steam, a browser) may outlive
// it; holding the app's lock, it would keep every later start out.
TEST(FileLock, AProgramStartedWhileHeldNeverHoldsIt) {
  testing::ScratchFolder folder;
  std::filesystem::create_directory(folder / "data");
  const struct {
    const char* what;
    std::filesystem::path path;
    Result<std::optional<FileLock>> (*lock)(const std::filesystem::path&);
  } cases[] = {
      {"a file", folder / "game.lock", &try_lock_file},
      {"a folder", folder / "data", &try_lock_folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto lock = c.lock(c.path);
    ASSERT_TRUE(lock) << lock.error().text;
    ASSERT_TRUE(*lock);
    ChildProgram started({"cat"});
    ASSERT_TRUE(started.started());
    *lock = std::nullopt;
    EXPECT_TRUE(free_for_another_process(c.path)) << "the program started meanwhile still runs";
    EXPECT_EQ(started.end(), 0);
  }
}

TEST(FileLock, KeptUntilExitOutlivesTheValue) {
  testing::ScratchFolder folder;
  const auto path = folder / "game.lock";
  {
    auto lock = try_lock_file(path);
    ASSERT_TRUE(lock && *lock);
    (*lock)->keep_until_exit();
    EXPECT_FALSE((*lock)->held());
  }
  EXPECT_FALSE(free_for_another_process(path));
}

// A pipe in a lock's place would hold a start, a launch or a restore at the
// open for good; a link could point anywhere.
TEST(FileLock, AnythingButARegularFileIsRefusedAtOnce) {
  testing::ScratchFolder folder;
  std::ofstream{folder / "target"}.close();
  const struct {
    const char* what;
    void (*make)(const std::filesystem::path&);
  } cases[] = {
      {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"a link to a file", [](const std::filesystem::path& p) { std::filesystem::create_symlink("target", p); }},
      {"a link to nothing", [](const std::filesystem::path& p) { std::filesystem::create_symlink("missing", p); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = folder / ("game" + std::to_string(++n) + ".lock");
    c.make(path);
    // On a thread, so an open that blocks fails the test instead of hanging it.
    std::promise<Result<std::optional<FileLock>>> promise;
    auto answer = promise.get_future();
    std::thread attempt([&] { promise.set_value(try_lock_file(path)); });
    if (answer.wait_for(10s) != std::future_status::ready) {
      // Opening the other end lets a blocked open of a pipe go on.
      const int other = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      attempt.join();
      if (other >= 0) ::close(other);
      ADD_FAILURE() << "the open blocked";
      continue;
    }
    attempt.join();
    auto locked = answer.get();
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().text, path.string() + " isn't a regular file");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(FileLock, AFileThatCantBeOpenedIsAFailure) {
  testing::ScratchFolder folder;
  auto missing = try_lock_file(folder / "no-such-folder" / "game.lock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "can't open " + (folder / "no-such-folder" / "game.lock").string() + ": No such file or directory");
}

// NFS takes an flock as a POSIX lock on the whole file, and an exclusive
// one of those needs a file open for writing.
TEST(FileLock, TheFileIsOpenForWritingWhereItCanBe) {
  testing::ScratchFolder folder;
  const auto path = folder / "game.lock";
  auto lock = try_lock_file(path);
  ASSERT_TRUE(lock && *lock);
  EXPECT_EQ(::fcntl((*lock)->fd(), F_GETFL) & O_ACCMODE, O_RDWR);

  const auto read_only = folder / "read-only.lock";
  std::ofstream{read_only}.close();
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
  testing::PermissionsBind bind;
  auto on_read_only = try_lock_file(read_only);
  ASSERT_TRUE(on_read_only && *on_read_only);
  EXPECT_EQ(::fcntl((*on_read_only)->fd(), F_GETFL) & O_ACCMODE, O_RDONLY);
}

TEST(FileLock, AFoldersLockKeepsOtherProcessesOutWhateverIsDoneToItsFiles) {
  testing::ScratchFolder scratch;
  const auto folder = scratch / "data";
  std::filesystem::create_directory(folder);
  {
    auto lock = try_lock_folder(folder);
    ASSERT_TRUE(lock) << lock.error().text;
    ASSERT_TRUE(*lock);
    EXPECT_FALSE(free_for_another_process(folder));
    auto again = try_lock_folder(folder);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    // Nothing in it to remove: the lock is on the folder.
    std::ofstream{folder / "app.lock"}.close();
    std::filesystem::remove(folder / "app.lock");
    EXPECT_FALSE(free_for_another_process(folder));
    // A link to it is the folder too.
    std::filesystem::create_directory_symlink(folder, scratch / "link");
    auto by_link = try_lock_folder(scratch / "link");
    ASSERT_TRUE(by_link);
    EXPECT_FALSE(*by_link);
  }
  EXPECT_TRUE(free_for_another_process(folder)) << "given back when the value goes";
  ChildProgram holder({"flock", "-o", folder.string(), "cat"});
  ASSERT_TRUE(holder.started());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool held_elsewhere = false;
  while (!held_elsewhere && std::chrono::steady_clock::now() < deadline) {
    auto attempt = try_lock_folder(folder);
    held_elsewhere = attempt && !*attempt;
    if (!held_elsewhere) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(held_elsewhere);
  EXPECT_EQ(holder.end(), 0);
}

TEST(FileLock, AFolderThatCantBeOpenedIsAFailure) {
  testing::ScratchFolder scratch;
  std::ofstream{scratch / "file"}.close();
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"missing", "No such file or directory"}, {"file", "Not a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto lock = try_lock_folder(scratch / c.name);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().text, "can't open " + (scratch / c.name).string() + ": " + c.text);
  }
}

}  // namespace
}  // namespace tessaloom::platform
