/*
 * Tests the install record's two text functions on plain strings, then its locked reading and
 * writing on real folders. The test plays the installer itself, holding flock on the record's
 * folder while hold_install_record waits, in two tests after a refusal or replacement, on a second
 * thread. A flock belongs to the opened file, not to the process, so two separate opens here
 * exclude each other as two processes would. A result made on the thread is read only after the
 * join, which is what makes sharing it without a mutex sound.
 */
#include "update/install_record.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <fstream>
#include <thread>

#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using namespace std::chrono_literals;

// Each has the length of a SHA-256 in hex and uses one valid lower-case digit, so a failed
// comparison shows at a glance which hash came from which line.
const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

// Three of the nine lines count: the plain kA line, the kB line with a tab and extra blanks, and
// the unfinished last one. kC stands in four lines but is expected once, so a reader that let in a
// comment, a longer name or a line without a name would give too many.
TEST(InstallRecord, TheProgramsHashesAreItsFileLinesReadByWords) {
  const std::string record = "# file " + kC + " bin/tessaloom\n" +  // a comment
                             "folder bin\n" +                        //
                             "file " + kA + " bin/tessaloom\n" +     //
                             "file " + kB + " share/applications/tessaloom.desktop\n" +
                             "file\t" + kB + "  bin/tessaloom \n" +  // words apart by any blanks
                             "file " + std::string(64, 'A') + " bin/tessaloom\n" +  // not lower-case hex
                             "file " + kC + " bin/tessaloom2\n" +                   // another file
                             "file " + kC + "\n" +                                  // no file at all
                             "file " + kC + " bin/tessaloom";                       // no final newline
  EXPECT_EQ(recorded_hashes(record, "bin/tessaloom"), (std::vector<std::string>{kA, kB, kC}));
  EXPECT_TRUE(recorded_hashes("", "bin/tessaloom").empty());
}

// Whole records are compared, so a lost comment, a moved entry or a missing newline fails as
// surely as a wrong hash.
TEST(InstallRecord, ReplacingTheProgramsHashesKeepsEveryOtherLine) {
  const std::string head = "# What scripts/install-app wrote here.\nfolder bin\n";
  const std::string entry = "file " + kC + " share/applications/tessaloom.desktop\n";
  const struct {
    const char* name;
    std::string record;
    std::vector<std::string> hashes;
    std::string expected;
  } cases[] = {
      {"one line becomes two", head + "file " + kA + " bin/tessaloom\n" + entry, {kA, kB},
       head + "file " + kA + " bin/tessaloom\nfile " + kB + " bin/tessaloom\n" + entry},
      {"two lines become one, where the first was",
       head + "file " + kA + " bin/tessaloom\n" + entry + "file " + kB + " bin/tessaloom\n", {kB},
       head + "file " + kB + " bin/tessaloom\n" + entry},
      {"a record without the program gets its line at the end", head + entry, {kB},
       head + entry + "file " + kB + " bin/tessaloom\n"},
      {"a last line without its newline gets one", head + "file " + kA + " bin/tessaloom", {kB},
       head + "file " + kB + " bin/tessaloom\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record_with_hashes(c.record, "bin/tessaloom", c.hashes), c.expected);
  }
}

// Whether a descriptor of this process other than `except` is open on
// `folder`, as it is named now.
bool opened_elsewhere(const std::filesystem::path& folder, int except) {
  std::error_code ec;
  // The links in /proc/self/fd show resolved paths, so the folder's name has to be resolved too,
  // or a scratch folder reached through a link would not match.
  const auto named = std::filesystem::weakly_canonical(folder, ec);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    // The installer's own descriptor is open on the same folder and would count as the update's;
    // the entries are named by descriptor number.
    if (entry.path().filename() == std::to_string(except)) continue;
    // A descriptor can be closed between the listing and this read. The error code keeps that from
    // throwing, and the empty path it gives isn't the folder's.
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path(), gone) == named) return true;
  }
  return false;
}

// The folder opened and locked, as the installer holds it.
int lock_folder(const std::filesystem::path& folder) {
  // Without LOCK_NB the flock below waits as long as another holder keeps the folder. A failed
  // open and a failed lock both come back as -1, with nothing left open.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

class HeldInstallRecord : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(share_); }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before the next step, such as letting go of the lock.
  void write_record(const std::string& text) { std::ofstream(share_ / "installed-files", std::ios::binary) << text; }
  // Waits until the update has opened the record's folder: from then on it
  // waits for `installer`'s lock on that very folder.
  void wait_for_the_update(int installer) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!opened_elsewhere(share_, installer) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    // The loop also ends at its deadline, so the condition is asked again. A failure leaves only
    // this helper; the calling test goes on.
    ASSERT_TRUE(opened_elsewhere(share_, installer)) << "the update never opened the record's folder";
  }
  // The installer puts a new record folder in the old one's place and
  // locks it, then lets the old one go: the lock the update waited for is
  // no longer the record's. Answers the new folder's lock.
  int replace_folder(int installer, const std::string& moved_to, const std::string& record) {
    // A lock stays with the folder through a rename, so the update goes on waiting for the moved
    // one.
    std::filesystem::rename(share_, prefix_ / "share" / moved_to);
    std::filesystem::create_directories(share_);
    write_record(record);
    // The new folder is locked before the old one is released. The other way round, the update
    // could take the new folder's lock before the installer did.
    const int next = lock_folder(share_);
    // Closing the descriptor releases the old lock and wakes the update, which now holds a folder
    // that no longer bears the record's name.
    close(installer);
    return next;
  }

  // Must be declared before share_, whose initializer uses it: members are initialized in the
  // order of their declaration.
  testing::ScratchFolder prefix_{"tessaloom-install-record"};
  std::filesystem::path share_ = prefix_ / "share" / "tessaloom";
};

TEST_F(HeldInstallRecord, IsReadAndWrittenUnderTheLockOfItsFolder) {
  write_record("folder bin\n");
  // The installer holds the folder's lock for a while.
  const int installer = open(share_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(installer, 0);
  ASSERT_EQ(flock(installer, LOCK_EX), 0);
  // Nobody lets go within these 100ms, so the wait runs out and the refusal names the lock.
  auto refused = hold_install_record(prefix_.path(), 100ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "the installer kept its record locked");

  // Given time, the update waits for the installer to let go.
  std::optional<Result<HeldRecord>> held;
  // The 20s are a limit, not a delay: closing the installer's descriptor ends the wait. The
  // outcome is the same if the thread starts only after that.
  std::thread updater([&] { held.emplace(hold_install_record(prefix_.path(), 20s)); });
  // Written while the lock is still held. An update that read before it had the lock could come
  // back with the single line from the start of the test.
  write_record("folder bin\nfolder share\n");  // the installer's last word
  close(installer);
  updater.join();
  ASSERT_TRUE(held && *held) << (held && !*held ? (*held).error().text : "");
  EXPECT_EQ((**held).text(), "folder bin\nfolder share\n");

  // While the update holds it, the installer waits.
  const int other = open(share_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // LOCK_NB makes a held lock fail at once. A waiting call would hang here, since this same thread
  // holds the record.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE((**held).write("folder bin\n"));
  EXPECT_EQ(testing::read_text_file(share_ / "installed-files"), "folder bin\n");
  // Only the record is left: the temporary file became it by the rename.
  EXPECT_EQ(testing::names_in(share_), std::set<std::string>{"installed-files"});
  // Dropping the value releases the lock, so the very call that failed above now succeeds.
  held.reset();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST_F(HeldInstallRecord, AFolderReplacedWhileTheUpdateWaitedIsLeftForTheOneInItsPlace) {
  write_record("folder old\n");
  int installer = lock_folder(share_);
  ASSERT_GE(installer, 0);
  std::optional<Result<HeldRecord>> held;
  std::thread updater([&] { held.emplace(hold_install_record(prefix_.path(), 20s)); });
  // Needed before the replacement: an update that hadn't opened the folder yet would find the new
  // one at its first try, and the retry would go untested.
  wait_for_the_update(installer);
  installer = replace_folder(installer, "replaced", "folder new\n");
  ASSERT_GE(installer, 0);
  close(installer);
  updater.join();
  ASSERT_TRUE(held && *held) << (held && !*held ? (*held).error().text : "");
  // Getting the old folder's lock isn't enough; the update has to notice that the name leads
  // elsewhere and start again, or this would read "folder old".
  EXPECT_EQ((**held).text(), "folder new\n");
  // Its lock is the new folder's, and what it writes goes there.
  const int other = open(share_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  ASSERT_TRUE((**held).write("folder newer\n"));
  EXPECT_EQ(testing::read_text_file(share_ / "installed-files"), "folder newer\n");
  EXPECT_EQ(testing::read_text_file(prefix_ / "share" / "replaced" / "installed-files"), "folder old\n");
}

// Three replacements, each made while the update waits, bring it to give up with the folder's
// error, not the lock's, though its 20s aren't over.
TEST_F(HeldInstallRecord, AFolderReplacedAtEveryTryIsAnInstallerAtWork) {
  write_record("folder bin\n");
  int installer = lock_folder(share_);
  ASSERT_GE(installer, 0);
  std::optional<Result<HeldRecord>> held;
  std::thread updater([&] { held.emplace(hold_install_record(prefix_.path(), 20s)); });
  for (int i = 0; i < 3 && installer >= 0; ++i) {
    // From the second round on this means a fresh open: the update's descriptor on an earlier
    // folder now shows under that folder's moved name and doesn't match.
    wait_for_the_update(installer);
    // Each round needs its own name, replaced-0 to replaced-2, because a folder can't be renamed
    // over one that isn't empty.
    installer = replace_folder(installer, "replaced-" + std::to_string(i), "folder bin\n");
  }
  updater.join();
  if (installer >= 0) close(installer);
  ASSERT_TRUE(held && !*held);
  EXPECT_EQ((*held).error().text, kRecordFolderChanging);
  EXPECT_TRUE(installer_at_work((*held).error()));
  EXPECT_TRUE(installer_at_work(Error{std::string(kRecordLocked)}));
  // A missing record is no sign of an installer at work, unlike the two messages above.
  EXPECT_FALSE(installer_at_work(Error{"there is no install record"}));
}

TEST_F(HeldInstallRecord, IsWrittenReadableByAllWhateverTheUmask) {
  write_record("folder bin\n");
  // The old record is private to its owner, so a writer that copied its mode would fail the check
  // for 0644.
  chmod((share_ / "installed-files").c_str(), 0600);
  auto held = hold_install_record(prefix_.path(), 100ms);
  ASSERT_TRUE(held) << held.error().text;
  // Under this mask a file created with 0644 gets 0600. The mask holds for the whole process, so
  // it is put back before an assertion can leave the test.
  const mode_t umask_before = umask(077);
  const auto written = held->write("folder bin\nfolder share\n");
  umask(umask_before);
  ASSERT_TRUE(written) << written.error().text;
  struct stat st {};
  ASSERT_EQ(stat((share_ / "installed-files").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(HeldInstallRecord, WhatIsNoInstallersRecordIsNotRead) {
  // A valid record outside the prefix: a reader that followed a link to the folder or to the file
  // would succeed with it instead of failing.
  const auto elsewhere = prefix_ / "elsewhere";
  std::filesystem::create_directories(elsewhere / "tessaloom");
  std::ofstream(elsewhere / "tessaloom" / "installed-files") << "folder bin\n";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* error;
  } cases[] = {
      {"no folder", [&] { std::filesystem::remove_all(share_); }, "there is no install record"},
      {"no record", [] {}, "there is no install record"},
      {"a linked folder",
       [&] {
         std::filesystem::remove_all(share_);
         std::filesystem::create_directory_symlink(elsewhere / "tessaloom", share_);
       },
       "the install record's folder isn't a folder"},
      {"a file for a folder",
       [&] {
         std::filesystem::remove_all(share_);
         std::ofstream(share_) << "folder bin\n";
       },
       "the install record's folder isn't a folder"},
      {"a linked record",
       [&] {
         std::filesystem::create_symlink(elsewhere / "tessaloom" / "installed-files", share_ / "installed-files");
       },
       "the install record isn't a plain file"},
      {"a folder for a record", [&] { std::filesystem::create_directories(share_ / "installed-files"); },
       "the install record isn't a plain file"},
      {"a record larger than any installer writes",
       [&] { write_record(std::string(kMaxRecordSize + 1, '#')); },
       "the install record is larger than an installer writes"},
  };
  // Each case starts from an empty record folder. remove_all takes away a link left by the case
  // before, not what it points to, so the record elsewhere lasts through the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(share_);
    std::filesystem::create_directories(share_);
    c.make();
    auto held = hold_install_record(prefix_.path(), 100ms);
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().text, c.error);
  }
  // Neither linked case may have changed the record its link leads to.
  EXPECT_EQ(testing::read_text_file(elsewhere / "tessaloom" / "installed-files"), "folder bin\n");
}

}  // namespace
}  // namespace tessaloom::update
