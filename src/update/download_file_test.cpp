/*
 * Exercises the download file and the sweep of leftovers on real files in scratch folders, judging
 * each step by the names left in the folder. Tests that download drive one DownloadFile through
 * open, write, finish and put_in_place, in that order, and share an UpdateDownload with it, which
 * also carries the quit and the hooks. Those hooks, built only with TESSALOOM_TEST_SEAMS, make the
 * nameless open fail with a chosen errno or run a sweep before a named file is locked. The tests
 * that need a hook are compiled out without them.
 */
#include "update/download_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "testing/file_permissions.h"
#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using testing::names_in;

void write_text(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary, so the text is flushed and the file closed by the end of this
  // statement. A failure to write isn't reported here.
  std::ofstream(path, std::ios::binary) << text;
}

// Downloads the two bytes 4 and 5 and puts them in place as folder/program,
// mode 0750.
void place_a_program(UpdateDownload& state, const std::filesystem::path& folder) {
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. On
  // success the destructor finds no path and no descriptor in the state, and so leaves the placed
  // program alone.
  DownloadFile file(state);
  ASSERT_TRUE(file.open(folder));
  const std::uint8_t bytes[] = {4, 5};
  ASSERT_TRUE(file.write(bytes));
  ASSERT_TRUE(file.finish(0750));
  ASSERT_TRUE(file.put_in_place(folder / "program"));
}

// Several wrong names have the full 24 characters, so length alone can't refuse them:
// ".tessaloom-updates-a1B2c" is as long as a right one but has an "s" where the prefix ends in
// "-", and "a1B2c-" fails on its last character.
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
  // "link01", "folder" and "fifo01" are six letters or digits, so these entries pass the name
  // check and are spared only by their kind.
  std::filesystem::create_symlink(dir / "elsewhere" / "kept", dir / ".tessaloom-update-link01");
  std::filesystem::create_symlink(dir / "nowhere", dir / ".tessaloom-update-link02");
  std::filesystem::create_directory(dir / ".tessaloom-update-folder");
  ASSERT_EQ(mkfifo((dir / ".tessaloom-update-fifo01").c_str(), 0600), 0);
  // A download under way holds its file locked.
  write_text(dir / ".tessaloom-update-held01", "being written");
  // flock belongs to the open file, not to the process, so the sweep's own descriptor for this
  // file conflicts with this lock even though both are in one process.
  const int held = open((dir / ".tessaloom-update-held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // Another user's file, where the test may make one.
  const bool as_root = geteuid() == 0;
  // Giving a file away takes root, so other users run the test without this case.
  if (as_root) {
    write_text(dir / ".tessaloom-update-other1", "not ours");
    ASSERT_EQ(chown((dir / ".tessaloom-update-other1").c_str(), 12345, 12345), 0);
  }

  auto removed = remove_download_leftovers(dir);
  // The sweep answers names in the order readdir gave them, which is unspecified.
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
    // rename can't put a regular file over a directory, so placing fails after the nameless file
    // has already been linked under a download name. That name is still in the state, and the
    // destructor must unlink it.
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

  // The same state serves again, because each dropped file reset its descriptor to -1; open
  // refuses a state that still holds one.
  ASSERT_NO_FATAL_FAILURE(place_a_program(state, folder.path()));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"program"});
  struct stat st {};
  ASSERT_EQ(stat((folder / "program").c_str(), &st), 0);
  // The exact mode can be expected because finish uses fchmod, which the umask doesn't affect.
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
  // The quit has also closed the descriptor, but each call checks `ended` first, so the text is
  // about the quit and not a closed or missing file.
  for (const auto& refused : {file.write(bytes), file.finish(0755), file.put_in_place(folder / "program")}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "the app is quitting");
  }
  // `ended` is never reset, so a new DownloadFile on this state is refused too.
  DownloadFile next(state);
  EXPECT_FALSE(next.open(folder.path()));
  EXPECT_TRUE(names_in(folder.path()).empty());
}

#ifdef TESSALOOM_TEST_SEAMS
// The download files in `folder`.
std::set<std::string> download_names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& name : names_in(folder)) {
    if (is_download_file_name(name)) names.insert(name);
  }
  return names;
}

TEST(DownloadFile, WithoutNamelessFilesItHasANameAndNoSweepTakesIt) {
  // What file systems without nameless files answer: FUSE, some NFS, older
  // overlayfs, and kernels that read the flag as O_DIRECTORY.
  for (const int code : {EOPNOTSUPP, EISDIR, EINVAL}) {
    SCOPED_TRACE(std::strerror(code));
    testing::ScratchFolder folder{"tessaloom-download-file"};
    UpdateDownload state;
    state.nameless_open_errno = code;
    {
      DownloadFile file(state);
      ASSERT_TRUE(file.open(folder.path()));
      EXPECT_TRUE(file.named());
      const auto named = download_names(folder.path());
      ASSERT_EQ(named.size(), 1u);
      EXPECT_EQ(names_in(folder.path()), named);
      const std::uint8_t bytes[] = {1, 2, 3};
      ASSERT_TRUE(file.write(bytes));
      EXPECT_TRUE(remove_download_leftovers(folder.path()).empty()) << "while it is written";
      ASSERT_TRUE(file.finish(0750));
      EXPECT_TRUE(remove_download_leftovers(folder.path()).empty()) << "once it is finished";
      // The same single name as after open: finish neither renames the file nor makes a second
      // one.
      EXPECT_EQ(download_names(folder.path()), named);
    }
    EXPECT_TRUE(names_in(folder.path()).empty()) << "dropped, it goes";

    ASSERT_NO_FATAL_FAILURE(place_a_program(state, folder.path()));
    EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"program"});
    EXPECT_EQ(testing::read_text_file(folder / "program"), "\x04\x05");
  }
}

TEST(DownloadFile, ASweepBeforeTheNamedFileIsLockedCostsItOnlyItsName) {
  testing::ScratchFolder folder{"tessaloom-download-file"};
  UpdateDownload state;
  state.nameless_open_errno = EOPNOTSUPP;
  std::vector<std::string> swept;
  state.before_lock = [&](const std::filesystem::path&) {
    // Sweeps on the first attempt only: the hook runs on each one, and sweeping every time would
    // use up the tries and fail the open. It runs with the state's mutex held, which the sweep
    // doesn't take, so it can't deadlock.
    if (swept.empty()) swept = remove_download_leftovers(folder.path());
  };
  DownloadFile file(state);
  ASSERT_TRUE(file.open(folder.path()));
  ASSERT_EQ(swept.size(), 1u) << "the sweep took the first name";
  const auto named = download_names(folder.path());
  ASSERT_EQ(named.size(), 1u);
  // The swept file has no links left once it is locked, so make_named closes it and goes round
  // again with a new name.
  EXPECT_NE(*named.begin(), swept.front());
  const std::uint8_t bytes[] = {7};
  ASSERT_TRUE(file.write(bytes));
  ASSERT_TRUE(file.finish(0700));
  ASSERT_TRUE(file.put_in_place(folder / "program"));
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"program"});
  EXPECT_EQ(testing::read_text_file(folder / "program"), "\x07");
}
#endif

TEST(DownloadFile, AFolderThatCanNeverTakeItSaysWhy) {
  testing::ScratchFolder folder{"tessaloom-download-file"};
  const auto locked = folder / "locked";
  std::filesystem::create_directories(locked);
  chmod(locked.c_str(), 0555);
  struct Case {
    const char* name;
    std::filesystem::path folder;
    int nameless_errno;  // 0: the real open
    FolderRefusal refusal;
  };
  std::vector<Case> cases = {
      {"this user can't write there", locked, 0, FolderRefusal::unwritable},
      {"a folder that is gone may come back", folder / "missing", 0, FolderRefusal::none},
  };
#ifdef TESSALOOM_TEST_SEAMS
  // EOPNOTSUPP sends open on to make_named, whose real open then fails in the unwritable folder;
  // the refusal comes from that second errno.
  cases.push_back({"nor write there under a name", locked, EOPNOTSUPP, FolderRefusal::unwritable});
  // EROFS isn't among the codes that lead to a named file, so open gives up at once and the
  // writable scratch folder stays untouched.
  cases.push_back({"a read-only file system", folder.path(), EROFS, FolderRefusal::takes_no_files});
#endif
  // Even as root: the code under test runs on this thread.
  testing::PermissionsBind bind;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateDownload state;
#ifdef TESSALOOM_TEST_SEAMS
    state.nameless_open_errno = c.nameless_errno;
#endif
    DownloadFile file(state);
    auto opened = file.open(c.folder);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().text.starts_with("couldn't write beside the program: ")) << opened.error().text;
    EXPECT_EQ(file.refusal(), c.refusal);
    // A failed open must leave no descriptor behind, or the next download on the state would be
    // refused as already under way.
    EXPECT_EQ(state.fd, -1);
  }
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"locked"});
  EXPECT_TRUE(names_in(locked).empty());
}

}  // namespace
}  // namespace tessaloom::update
