#include "update/download_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <fstream>

#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using testing::names_in;

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DownloadFileName, IsThePrefixAndSixLettersOrDigits) {
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {".tessaloom-update-a1B2c3", true},
      {".tessaloom-update-ZZZZZZ", true},
      {".tessaloom-update-a1B2c", false},    // five
      {".tessaloom-update-a1B2c3d", false},  // seven
      {".tessaloom-update-a1B2c-", false},
      {".tessaloom-update-a1B.c3", false},
      {".tessaloom-update-", false},
      {"tessaloom-update-a1B2c3", false},
      {".tessaloom-updates-a1B2c", false},
      {".Tessaloom-update-a1B2c3", false},
      {"x.tessaloom-update-a1B2c3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_download_file_name(c.name), c.matches) << c.name;
}

TEST(DownloadLeftovers, OnlyUnheldRegularFilesOfThatNameAreRemoved) {
  testing::ScratchFolder folder{"tessaloom-leftovers"};
  const auto& dir = folder.path();
  std::filesystem::create_directories(dir / "elsewhere");
  write_text(dir / "elsewhere" / "kept", "the link's target");
  write_text(dir / ".tessaloom-update-aaaaaa", std::string(4096, 'x'));
  write_text(dir / ".tessaloom-update-bbbbbb", "");
  write_text(dir / "tessaloom", "the program");
  write_text(dir / ".tessaloom-update-cccc", "another name");
  write_text(dir / ".tessaloom-update-dddddd.keep", "another name");
  std::filesystem::create_symlink(dir / "elsewhere" / "kept", dir / ".tessaloom-update-link01");
  std::filesystem::create_symlink(dir / "nowhere", dir / ".tessaloom-update-link02");
  std::filesystem::create_directory(dir / ".tessaloom-update-folder");
  ASSERT_EQ(mkfifo((dir / ".tessaloom-update-fifo01").c_str(), 0600), 0);
  // A download under way holds its file locked.
  write_text(dir / ".tessaloom-update-held01", "being written");
  const int held = open((dir / ".tessaloom-update-held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // Another user's file, where the test may make one.
  const bool as_root = geteuid() == 0;
  if (as_root) {
    write_text(dir / ".tessaloom-update-other1", "not ours");
    ASSERT_EQ(chown((dir / ".tessaloom-update-other1").c_str(), 12345, 12345), 0);
  }

  auto removed = remove_download_leftovers(dir);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".tessaloom-update-aaaaaa", ".tessaloom-update-bbbbbb"}));
  std::set<std::string> left = {"elsewhere",
                                "tessaloom",
                                ".tessaloom-update-cccc",
                                ".tessaloom-update-dddddd.keep",
                                ".tessaloom-update-link01",
                                ".tessaloom-update-link02",
                                ".tessaloom-update-folder",
                                ".tessaloom-update-fifo01",
                                ".tessaloom-update-held01"};
  if (as_root) left.insert(".tessaloom-update-other1");
  EXPECT_EQ(names_in(dir), left);
  EXPECT_EQ(testing::read_text_file(dir / "elsewhere" / "kept"), "the link's target");

  // Once its download has let go, the file is a leftover like the others.
  close(held);
  EXPECT_EQ(remove_download_leftovers(dir), std::vector<std::string>{".tessaloom-update-held01"});
  EXPECT_TRUE(remove_download_leftovers(dir / "missing").empty());
}

TEST(DownloadFile, IsRemovedWhenDroppedAndKeptOncePutInPlace) {
  testing::ScratchFolder folder{"tessaloom-download-file"};
  UpdateDownload state;
  {
    DownloadFile file(state);
    ASSERT_TRUE(file.open(folder.path()));
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(file.write(bytes));
    // Nameless while under way: a kill leaves nothing.
    EXPECT_TRUE(names_in(folder.path()).empty());
  }
  EXPECT_TRUE(names_in(folder.path()).empty());

  {
    SCOPED_TRACE("a file that couldn't be put in place goes when dropped");
    std::filesystem::create_directories(folder / "taken" / "inside");
    DownloadFile file(state);
    ASSERT_TRUE(file.open(folder.path()));
    ASSERT_TRUE(file.finish(0750));
    auto placed = file.put_in_place(folder / "taken");
    ASSERT_FALSE(placed);
    EXPECT_TRUE(placed.error().text.starts_with("couldn't put the update in place: ")) << placed.error().text;
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"taken"});
  std::filesystem::remove_all(folder / "taken");

  {
    DownloadFile file(state);
    ASSERT_TRUE(file.open(folder.path()));
    const std::uint8_t bytes[] = {4, 5};
    ASSERT_TRUE(file.write(bytes));
    ASSERT_TRUE(file.finish(0750));
    ASSERT_TRUE(file.put_in_place(folder / "program"));
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"program"});
  struct stat st {};
  ASSERT_EQ(stat((folder / "program").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(st.st_size, 2);
}

TEST(DownloadFile, TheQuitEndsItAndRefusesEveryLaterUse) {
  testing::ScratchFolder folder{"tessaloom-download-file"};
  UpdateDownload state;
  DownloadFile file(state);
  ASSERT_TRUE(file.open(folder.path()));
  const std::uint8_t bytes[] = {1};
  ASSERT_TRUE(file.write(bytes));

  end_update_download(state);
  EXPECT_TRUE(names_in(folder.path()).empty());
  EXPECT_EQ(state.fd, -1);
  for (const auto& refused : {file.write(bytes), file.finish(0755), file.put_in_place(folder / "program")}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "the app is quitting");
  }
  DownloadFile next(state);
  EXPECT_FALSE(next.open(folder.path()));
  EXPECT_TRUE(names_in(folder.path()).empty());
}

}  // namespace
}  // namespace tessaloom::update
