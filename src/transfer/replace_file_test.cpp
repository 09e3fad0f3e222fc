/*
 * Runs replace_file against a real file system and checks the content, the mode and the names left
 * in the folder. The listing matters as much as the content, since a leftover temporary file would
 * show up there. Failures are provoked with real permissions, a FIFO, a size limit and an overlong
 * name. The parts that rely on permissions are skipped for root, whom they don't stop.
 */
#include "transfer/replace_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scratch_folder.h"

namespace tessaloom::transfer {
namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  // Keeps the same twelve bits that replace_file copies from the old file.
  return info.st_mode & 07777;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

bool running_as_root() { return ::geteuid() == 0; }

TEST(ReplaceFile, CreatesANewFileAndReplacesAnOldOneKeepingItsMode) {
  testing::ScratchFolder folder;
  const fs::path target = folder / "level.json";
  ASSERT_TRUE(replace_file(target, "new"));
  EXPECT_EQ(read_bytes(target), "new");

  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(replace_file(target, "second, longer"));
  EXPECT_EQ(read_bytes(target), "second, longer");
  // The temporary file is created with 0666 less the umask, so 0640 survives because the old mode
  // is set on it before the rename.
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"level.json"});  // no temporary file left
}

TEST(ReplaceFile, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
  testing::ScratchFolder folder;
  fs::create_directory(folder / "real");
  write_bytes(folder / "real/level.json", "old");
  // The link's target is relative and must be resolved from the link's own folder, not from the
  // working directory.
  fs::create_symlink("real/level.json", folder / "link.json");
  ASSERT_TRUE(replace_file(folder / "link.json", "new"));
  EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
  EXPECT_EQ(read_bytes(folder / "real/level.json"), "new");
  // The temporary file is made beside the real file, not beside the link, so this is the folder to
  // look in.
  EXPECT_EQ(names_in(folder / "real"), std::vector<std::string>{"level.json"});

  // A dangling link gets its file made.
  fs::create_symlink("real/later.json", folder / "dangling.json");
  ASSERT_TRUE(replace_file(folder / "dangling.json", "made"));
  EXPECT_EQ(read_bytes(folder / "real/later.json"), "made");
}

TEST(ReplaceFile, LeavesTheOldFileWholeWhenTheWriteFails) {
  testing::ScratchFolder folder;
  fs::create_directory(folder / "target.json");
  write_bytes(folder / "target.json/inside", "kept");
  // A directory is refused before any temporary file is made.
  auto refused = replace_file(folder / "target.json", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "Is a directory");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"target.json"});

  // A file the user may not write stays as it was, though its folder would
  // let a rename replace it.
  if (running_as_root()) GTEST_SKIP() << "permissions don't bind root";
  write_bytes(folder / "locked.json", "locked");
  ::chmod((folder / "locked.json").c_str(), 0444);
  // The rename would need just the folder's permission, so the refusal comes from the separate
  // access check on the file.
  auto locked = replace_file(folder / "locked.json", "x");
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().text, "Permission denied");
  EXPECT_EQ(read_bytes(folder / "locked.json"), "locked");
}

TEST(ReplaceFile, AWriteThatFailsPartWayKeepsTheOldFileAndLeavesNoTemporary) {
  // A file size limit binds root as well: in a child whose files may not
  // grow past 1 KiB (and which ignores the signal that would end it), the
  // temporary file's write stops part-way with EFBIG.
  testing::ScratchFolder folder;
  const fs::path target = folder / "level.json";
  write_bytes(target, "the old level");
  const pid_t child = ::fork();
  // The child leaves through _exit, which skips destructors and the test framework's own ending;
  // those belong to the parent.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    // Of the 65536 bytes the first 1024 fit, so write returns a short count; the loop tries the
    // rest and gets EFBIG.
    const auto written = replace_file(target, std::string(64 * 1024, 'n'));
    ::_exit(!written && written.error().text == "File too large" ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 1 means the replacement succeeded or failed with another text, 2 that the limit couldn't be
  // set.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write didn't fail with \"File too large\"";
  EXPECT_EQ(read_bytes(target), "the old level");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"level.json"});
}

TEST(ReplaceFile, RefusesAFifoWithoutWaitingOnIt) {
  testing::ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pipe.json").c_str(), 0600), 0);
  // The type is learned from stat, so the FIFO is never opened and can't block.
  auto refused = replace_file(folder / "pipe.json", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "not a regular file");
}

TEST(ReplaceFile, WritesInPlaceWhereNoTemporaryFileCanBeMadeBesideTheTarget) {
  testing::ScratchFolder folder;
  // A name so long that the temporary name beside it can't exist.
  const fs::path longest = folder / (std::string(250, 'n') + ".json");
  write_bytes(longest, "the old content, longer");
  ASSERT_TRUE(replace_file(longest, "new"));
  EXPECT_EQ(read_bytes(longest), "new");

  if (running_as_root()) GTEST_SKIP() << "permissions don't bind root";
  fs::create_directory(folder / "shut");
  write_bytes(folder / "shut/level.json", "a much longer old text");
  ::chmod((folder / "shut").c_str(), 0555);
  // No file can be added to a folder with mode 0555, but the existing file is still writable. The
  // mode is put back before the checks, so a failing one doesn't leave the folder shut.
  auto written = replace_file(folder / "shut/level.json", "short");
  ::chmod((folder / "shut").c_str(), 0755);
  ASSERT_TRUE(written) << written.error().text;
  EXPECT_EQ(read_bytes(folder / "shut/level.json"), "short");

  // Nor can a new file be made there at all.
  ::chmod((folder / "shut").c_str(), 0555);
  // The direct write is tried here too, but it would have to create the file, so it meets the same
  // refusal.
  auto refused = replace_file(folder / "shut/new.json", "x");
  ::chmod((folder / "shut").c_str(), 0755);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "Permission denied");
}

}  // namespace
}  // namespace tessaloom::transfer
