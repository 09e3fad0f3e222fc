/*
 * Drives LogFile against real files in a fresh temporary folder and checks the names, sizes and
 * contents it leaves. Most tests prefill tessaloom.log close to its limit or shrink the limit to
 * 10 bytes, so that one or two short lines cause a rotation. The clock is fixed by default, which
 * makes the stamped names predictable; the threaded test supplies one that advances.
 */
#include "logs/log_file.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace tessaloom::logs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::system_clock;

const auto kMarch7 = system_clock::time_point(1741356309s);  // 2025-03-07 14:05:09Z

// Declared before the LogFile in each test, so the file is closed before the folder goes. The
// destructor also cleans up when an ASSERT leaves the test early.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaloom-logfile-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, hence the writable buffer.
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

void write_file(const fs::path& path, std::size_t bytes, char fill = 'x') {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, fill);
}

const auto& read_file = tessaloom::testing::read_text_file;
using tessaloom::testing::names_in;

// The fixed clock puts every rotation in the same second unless a test passes its own.
LogFileOptions options_for(const fs::path& folder, Clock clock = [] { return kMarch7; }) {
  LogFileOptions options;
  options.folder = folder;
  options.clock = std::move(clock);
  return options;
}

TEST(LogFile, CreatesAMissingFolderWithItsParents) {
  TempFolder temp;
  const fs::path folder = temp.path / "share" / "com.tessaloom.desktop" / "logs";
  auto file = LogFile::open(options_for(folder));
  ASSERT_TRUE(file) << file.error().text;
  (*file)->write_line("first");
  EXPECT_EQ(read_file(folder / "tessaloom.log"), "first\n");
}

TEST(LogFile, RotatesWhenTheNextLineWouldPassTheLimit) {
  TempFolder temp;
  // Below the limit, so opening doesn't rotate; 999,990 + 20 then passes it by 10 bytes.
  write_file(temp.path / "tessaloom.log", 999'990);
  auto file = LogFile::open(options_for(temp.path));
  ASSERT_TRUE(file);
  const std::string line(19, 'a');  // 20 bytes with its line feed
  (*file)->write_line(line);
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom_2025-03-07_14-05-09.log"), 999'990u);
  EXPECT_EQ(read_file(temp.path / "tessaloom.log"), line + "\n");
}

TEST(LogFile, FillsAFileUpToExactlyItsLimit) {
  TempFolder temp;
  // 999,980 + 20 is exactly the limit, which is still allowed.
  write_file(temp.path / "tessaloom.log", 999'980);
  auto file = LogFile::open(options_for(temp.path));
  ASSERT_TRUE(file);
  (*file)->write_line(std::string(19, 'a'));
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom.log"), 1'000'000u);
  EXPECT_EQ(names_in(temp.path), std::set<std::string>{"tessaloom.log"});
}

TEST(LogFile, RotatesAFullFileAtOpeningBeforeTheFirstLine) {
  TempFolder temp;
  // Opening rotates at the limit itself, since not even an empty line would fit any more.
  write_file(temp.path / "tessaloom.log", 1'000'000);
  auto file = LogFile::open(options_for(temp.path));
  ASSERT_TRUE(file);
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom_2025-03-07_14-05-09.log"), 1'000'000u);
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom.log"), 0u);
}

// The limit gives way to keeping lines whole: the empty file takes all 1,200,001 bytes, and only
// the following line moves it away.
TEST(LogFile, WritesAnOverlongLineWholeIntoAnEmptyFileAndRotatesOnTheNext) {
  TempFolder temp;
  auto file = LogFile::open(options_for(temp.path));
  ASSERT_TRUE(file);
  (*file)->write_line(std::string(1'200'000, 'b'));
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom.log"), 1'200'001u);
  (*file)->write_line("next");
  EXPECT_EQ(fs::file_size(temp.path / "tessaloom_2025-03-07_14-05-09.log"), 1'200'001u);
  EXPECT_EQ(read_file(temp.path / "tessaloom.log"), "next\n");
}

TEST(LogFile, KeepsFourRotatedFilesOldestStampFirstOut) {
  TempFolder temp;
  for (const char* name : {"tessaloom_2025-01-01_00-00-00.log", "tessaloom_2025-01-02_00-00-00.log",
                           "tessaloom_2025-01-03_00-00-00.log", "tessaloom_2025-01-04_00-00-00.log",
                           "tessaloom_2025-01-05_00-00-00.log", "tessaloom_notes.log"}) {
    write_file(temp.path / name, 10);
  }
  // One byte short of the limit: opening leaves the file alone, and any line that follows rotates
  // it.
  write_file(temp.path / "tessaloom.log", 999'999);
  // Neither this file nor other.log counts among the rotated ones: displaced files are counted
  // apart, and the other has a different stem.
  write_file(temp.path / "tessaloom_2025-01-01_00-00-00.log.bak", 10);
  write_file(temp.path / "other.log", 10);

  auto file = LogFile::open(options_for(temp.path));
  ASSERT_TRUE(file);
  // Opening leaves four: the two smallest stamps are gone ("notes" sorts last).
  EXPECT_EQ(names_in(temp.path),
            (std::set<std::string>{"tessaloom.log", "tessaloom_2025-01-03_00-00-00.log",
                                   "tessaloom_2025-01-04_00-00-00.log", "tessaloom_2025-01-05_00-00-00.log",
                                   "tessaloom_notes.log", "tessaloom_2025-01-01_00-00-00.log.bak", "other.log"}));

  (*file)->write_line("rotates");
  // The rotation first prunes four files to three, which drops January 3, and then adds the file
  // stamped March 7.
  EXPECT_EQ(names_in(temp.path),
            (std::set<std::string>{"tessaloom.log", "tessaloom_2025-01-04_00-00-00.log",
                                   "tessaloom_2025-01-05_00-00-00.log", "tessaloom_2025-03-07_14-05-09.log",
                                   "tessaloom_notes.log", "tessaloom_2025-01-01_00-00-00.log.bak", "other.log"}));
}

// The second rotation finds its stamped name taken by the first, so "one" moves on to .bak and
// "two" takes the name.
TEST(LogFile, MovesTheEarlierFileAsideWhenTwoRotationsFallInOneSecond) {
  TempFolder temp;
  LogFileOptions options = options_for(temp.path);
  options.max_bytes = 10;
  auto file = LogFile::open(std::move(options));
  ASSERT_TRUE(file);
  (*file)->write_line("one-12345");    // 10 bytes: fills the file
  (*file)->write_line("two-12345");    // rotation 1 at 14:05:09
  (*file)->write_line("three-1234");  // rotation 2 in the same second
  const fs::path rotated = temp.path / "tessaloom_2025-03-07_14-05-09.log";
  EXPECT_EQ(read_file(fs::path(rotated.string() + ".bak")), "one-12345\n");
  EXPECT_EQ(read_file(rotated), "two-12345\n");
  EXPECT_EQ(read_file(temp.path / "tessaloom.log"), "three-1234\n");
}

TEST(LogFile, PassesOverAFolderNamedLikeARotatedLogAndGoesOnRotating) {
  TempFolder temp;
  // Sorts oldest and can't be deleted as a file: it must not stop pruning.
  fs::create_directories(temp.path / "tessaloom_0000.log" / "inside");
  // Opening prunes these five to four and the rotation prunes to three before adding its own, so
  // four remain at the end.
  for (int day = 1; day <= 5; ++day) {
    write_file(temp.path / ("tessaloom_2025-01-0" + std::to_string(day) + "_00-00-00.log"), 10);
  }
  LogFileOptions options = options_for(temp.path);
  options.max_bytes = 10;
  auto file = LogFile::open(std::move(options));
  ASSERT_TRUE(file) << file.error().text;
  (*file)->write_line("one-12345");
  (*file)->write_line("two");
  // Still there with its content, as the listing takes regular files only.
  EXPECT_TRUE(fs::is_directory(temp.path / "tessaloom_0000.log" / "inside"));
  EXPECT_EQ(rotated_log_files(temp.path, "tessaloom").size(), 4u);
  EXPECT_EQ(read_file(temp.path / "tessaloom_2025-03-07_14-05-09.log"), "one-12345\n");
  EXPECT_EQ(read_file(temp.path / "tessaloom.log"), "two\n");
}

TEST(LogFile, KeepsEveryLineWholeWhenManyThreadsWriteThroughRotations) {
  TempFolder temp;
  // rotate is the sole caller of this clock, so each rotation gets a second of its own and no file
  // is displaced.
  std::atomic<std::int64_t> tick{0};
  LogFileOptions options = options_for(temp.path, [&] { return kMarch7 + std::chrono::seconds(tick++); });
  // The 8000 lines come to 143,120 bytes with their line feeds, enough for seven rotations.
  options.max_bytes = 20'000;
  // Far more than the rotations here, so pruning removes no line the test counts.
  options.keep = 1000;
  auto file = LogFile::open(std::move(options));
  ASSERT_TRUE(file);
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) (*file)->write_line("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& w : writers) w.join();

  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(temp.path)) {
    // Holds for the current file as well as the rotated ones.
    EXPECT_LE(fs::file_size(entry.path()), 20'000u) << entry.path();
    std::istringstream lines(read_file(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.rfind("thread ", 0) == 0) << line;
      seen.insert(line);
    }
  }
  // All 8 × 1000 texts differ, so a lost line would leave the set short; a line torn by a rotation
  // would add strange entries or fail the prefix check.
  EXPECT_EQ(seen.size(), 8000u);
}

}  // namespace
}  // namespace tessaloom::logs
