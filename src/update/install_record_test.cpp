#include "update/install_record.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <fstream>
#include <thread>

#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using namespace std::chrono_literals;

const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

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

class HeldInstallRecord : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(share_); }
  void write_record(const std::string& text) { std::ofstream(share_ / "installed-files", std::ios::binary) << text; }

  testing::ScratchFolder prefix_{"tessaloom-install-record"};
  std::filesystem::path share_ = prefix_ / "share" / "tessaloom";
};

TEST_F(HeldInstallRecord, IsReadAndWrittenUnderTheLockOfItsFolder) {
  write_record("folder bin\n");
  // The installer holds the folder's lock for a while.
  const int installer = open(share_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(installer, 0);
  ASSERT_EQ(flock(installer, LOCK_EX), 0);
  auto refused = hold_install_record(prefix_.path(), 100ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "the installer kept its record locked");

  // Given time, the update waits for the installer to let go.
  std::optional<Result<HeldRecord>> held;
  std::thread updater([&] { held.emplace(hold_install_record(prefix_.path(), 20s)); });
  write_record("folder bin\nfolder share\n");  // the installer's last word
  close(installer);
  updater.join();
  ASSERT_TRUE(held && *held) << (held && !*held ? (*held).error().text : "");
  EXPECT_EQ((**held).text(), "folder bin\nfolder share\n");

  // While the update holds it, the installer waits.
  const int other = open(share_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE((**held).write("folder bin\n"));
  EXPECT_EQ(testing::read_text_file(share_ / "installed-files"), "folder bin\n");
  EXPECT_EQ(testing::names_in(share_), std::set<std::string>{"installed-files"});
  held.reset();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST_F(HeldInstallRecord, WhatIsNoInstallersRecordIsNotRead) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(share_);
    std::filesystem::create_directories(share_);
    c.make();
    auto held = hold_install_record(prefix_.path(), 100ms);
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().text, c.error);
  }
  EXPECT_EQ(testing::read_text_file(elsewhere / "tessaloom" / "installed-files"), "folder bin\n");
}

}  // namespace
}  // namespace tessaloom::update
