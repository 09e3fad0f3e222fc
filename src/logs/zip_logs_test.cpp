/*
 * Checks the log export on real files. The ZipLogs tests lay out folders under a TempFolder, call
 * zip_logs with the fixed time kNow so that the archive's name is known beforehand, and then look
 * at the answer, the names left in the destination or the archive as Python reads it, which needs
 * python3 on the path. Two of them change process-wide state (the time zone, the file size limit)
 * and put it back before they judge the result. The last two tests run tables of cases through
 * is_exported_log_name and dos_date_time.
 */
#include "logs/zip_logs.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "common/json.h"
#include "logs/dos_time.h"

namespace tessaloom::logs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::system_clock;

const auto kNow = system_clock::time_point(1741503902s);  // 2025-03-09 07:05:02Z
const std::string kStem = "tessaloom-logs-2025-03-09T07-05-02Z";

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaloom-zip-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// The temporary stream closes at the end of its own statement, before utimensat runs; a later
// flush would set the modification time to the present again. The default time is kNow's.
void write_file(const fs::path& path, const std::string& content, std::int64_t mtime_seconds = 1741503902) {
  std::ofstream(path, std::ios::binary) << content;
  const timespec times[2] = {{mtime_seconds, 0}, {mtime_seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

const auto& read_file = tessaloom::testing::read_text_file;
using tessaloom::testing::names_in;

// Reads the archive with Python's zipfile, a reader that shares no code with
// libzip, and answers what it saw as JSON.
Json read_with_python(const fs::path& archive, const fs::path& scratch) {
  const fs::path script = scratch / "read_zip.py";
  const fs::path out = scratch / "read_zip.json";
  std::ofstream(script) << R"(import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    entries = [{"name": i.filename, "method": i.compress_type, "time": list(i.date_time),
                "external": i.external_attr, "flags": i.flag_bits, "system": i.create_system,
                "extra": i.extra.hex(), "content": z.read(i).decode("utf-8", "replace")} for i in z.infolist()]
    json.dump({"bad": bad, "comment": z.comment.decode(), "entries": entries}, open(sys.argv[2], "w"))
)";
  const std::string command = "python3 '" + script.string() + "' '" + archive.string() + "' '" + out.string() + "'";
  // Python ends with a nonzero status when it can't read the archive; the null answer then fails
  // the callers' is_object checks.
  if (std::system(command.c_str()) != 0) return Json();
  return Json::parse(read_file(out));
}

// A stable but incompressible-looking text, so entries span many buffers.
std::string noise(std::size_t bytes, unsigned seed) {
  // mt19937 gives the same sequence for a seed everywhere, unlike the standard distributions, so a
  // plain remainder picks the character. They run from '!' (33) to 'z' (33 + 89 = 122), ASCII that
  // Python decodes unchanged.
  std::mt19937 random(seed);
  std::string text;
  text.reserve(bytes);
  while (text.size() < bytes) text.push_back(static_cast<char>('!' + random() % 90));
  return text;
}

TEST(ZipLogs, ArchivesTheLogFilesWithTheirNamesUtcTimesMethodAndAttributes) {
  TempFolder temp;
  const fs::path logs = temp.path / "logs";
  const fs::path out = temp.path / "out";
  fs::create_directories(logs);
  fs::create_directories(out);
  // A folder whose name fits the pattern; it must not become an entry.
  fs::create_directories(logs / "tessaloom-old.log");
  const std::string current = noise(300'000, 1);
  write_file(logs / "tessaloom.log", current, 1741523699);                          // 2025-03-09 12:34:59Z
  // One second before the first time a ZIP entry can hold, so it is clamped to 1980-01-01. The
  // time in 2108 below ends up there too, not at the latest possible time.
  write_file(logs / "tessaloom_2025-03-08_10-00-00.log", "rotated\n", 315532799);    // 1979-12-31 23:59:59Z
  write_file(logs / "tessaloom.LOG", "upper\n", 4354819200);                       // 2108-01-01 00:00:00Z
  write_file(logs / "tessaloom-\u00e9t\u00e9.log", "accented\n", 4354819199);       // 2107-12-31 23:59:59Z
  write_file(logs / "tessaloom_2025-03-09_06-00-00.log.bak", "displaced\n");
  write_file(logs / "Tessaloom.log", "other case\n");
  write_file(logs / "notes.log", "notes\n");

  // Entry times are UTC whatever the zone, also across a daylight-saving change.
  const char* zone = std::getenv("TZ");
  // Copied, since setenv may invalidate the pointer that getenv gave.
  const std::string zone_before = zone ? zone : "";
  ::setenv("TZ", "XST-5:30XDT,M3.2.0,M11.1.0", 1);
  ::tzset();
  // The zone is 5:30 ahead of UTC, and its summer time has begun at 2025-03-08 20:30Z. A local
  // conversion would turn 12:34:59Z into 19:04:59 and put 13-35-02 in the archive's name.
  auto name = zip_logs(logs, out, kNow);
  // Restored before the assertions, as a failed ASSERT_TRUE leaves the test at once and later
  // tests would inherit the zone.
  zone ? ::setenv("TZ", zone_before.c_str(), 1) : ::unsetenv("TZ");
  ::tzset();
  ASSERT_TRUE(name) << name.error().text;
  EXPECT_EQ(*name, kStem + ".zip");

  const Json seen = read_with_python(out / *name, temp.path);
  ASSERT_TRUE(seen.is_object()) << "python couldn't read the archive";
  EXPECT_TRUE(seen["bad"].is_null());
  EXPECT_EQ(seen["comment"], "");
  // Compared by position, so the archive has to list the names in byte order: '-' before '.'
  // before '_', and 'L' before 'l'. Seconds are stored halved, so 59 becomes 29 and reads back as
  // 58.
  const struct {
    std::string name;
    std::vector<int> time;
    bool utf8;
    std::string content;
  } expected[] = {
      {"tessaloom-\u00e9t\u00e9.log", {2107, 12, 31, 23, 59, 58}, true, "accented\n"},
      {"tessaloom.LOG", {1980, 1, 1, 0, 0, 0}, false, "upper\n"},
      {"tessaloom.log", {2025, 3, 9, 12, 34, 58}, false, current},
      {"tessaloom_2025-03-08_10-00-00.log", {1980, 1, 1, 0, 0, 0}, false, "rotated\n"},
  };
  const Json& entries = seen["entries"];
  ASSERT_EQ(entries.size(), std::size(expected)) << entries.dump();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Json& entry = entries[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entry["name"], expected[i].name);
    EXPECT_EQ(entry["method"], 8);
    EXPECT_EQ(entry["time"].get<std::vector<int>>(), expected[i].time);
    // The upper 16 bits hold the Unix mode, a regular file with rw-r--r--; the lower 16, with the
    // DOS attributes, must be zero.
    EXPECT_EQ(entry["external"].get<std::uint32_t>(), 0100644u << 16);
    EXPECT_EQ(entry["system"], 3);  // Unix, so the mode bits count
    const auto flags = entry["flags"].get<unsigned>();
    EXPECT_EQ((flags & 0x800) != 0, expected[i].utf8);
    EXPECT_EQ(flags & 0x1, 0u);  // not encrypted
    EXPECT_EQ(flags & 0x6, 0u);  // deflate at a normal level (6)
    EXPECT_EQ(entry["extra"], "");  // no ZIP64 or other extra fields
    // EXPECT_TRUE keeps a mismatch from printing 300,000 characters.
    EXPECT_TRUE(entry["content"] == expected[i].content);
  }
}

TEST(ZipLogs, GivesAValidEmptyArchiveWhenThereIsNothingToExport) {
  TempFolder temp;
  fs::create_directories(temp.path / "empty");
  write_file(temp.path / "empty" / "notes.log", "x");
  // A missing log folder counts as an empty one: both give an archive without entries, not an
  // error.
  for (const fs::path& logs : {temp.path / "missing", temp.path / "empty"}) {
    const fs::path out = temp.path / ("out-" + logs.filename().string());
    fs::create_directories(out);
    auto name = zip_logs(logs, out, kNow);
    ASSERT_TRUE(name) << name.error().text;
    const Json seen = read_with_python(out / *name, temp.path);
    ASSERT_TRUE(seen.is_object());
    EXPECT_TRUE(seen["entries"].empty());
  }
}

TEST(ZipLogs, TakesTheNextFreeNameAndNeverTouchesAnExistingFile) {
  TempFolder temp;
  const fs::path logs = temp.path / "logs";
  fs::create_directories(logs);
  write_file(logs / "tessaloom.log", "line\n");
  write_file(temp.path / (kStem + ".zip"), "mine");
  // A folder takes a candidate name just as a file does, so the first free one is -3.
  fs::create_directories(temp.path / (kStem + "-2.zip"));

  auto name = zip_logs(logs, temp.path, kNow);
  ASSERT_TRUE(name) << name.error().text;
  EXPECT_EQ(*name, kStem + "-3.zip");
  EXPECT_EQ(read_file(temp.path / (kStem + ".zip")), "mine");

  // With the plain name, -2 and the -3 just made, these 97 files take all 100 names.
  for (int n = 4; n <= 100; ++n) write_file(temp.path / (kStem + "-" + std::to_string(n) + ".zip"), "taken");
  const auto before = names_in(temp.path);
  auto full = zip_logs(logs, temp.path, kNow);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().text, "no free name for " + kStem + ".zip");
  EXPECT_EQ(names_in(temp.path), before);
}

TEST(ZipLogs, ExportsIntoTheLogFolderItselfWithoutTakingAnArchiveIn) {
  TempFolder temp;
  write_file(temp.path / "tessaloom.log", "line\n");
  auto first = zip_logs(temp.path, temp.path, kNow);
  // The folder now holds the first archive, whose name also begins with "tessaloom"; its extension
  // keeps it out.
  auto second = zip_logs(temp.path, temp.path, kNow);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*second, kStem + "-2.zip");
  const Json seen = read_with_python(temp.path / *second, temp.path);
  ASSERT_EQ(seen["entries"].size(), 1u);
  EXPECT_EQ(seen["entries"][0]["name"], "tessaloom.log");
}

TEST(ZipLogs, LeavesNoArchiveBehindWhenItFails) {
  TempFolder temp;
  const fs::path logs = temp.path / "logs";
  const fs::path out = temp.path / "out";
  fs::create_directories(logs);
  fs::create_directories(out);

  auto no_destination = zip_logs(logs, temp.path / "gone", kNow);
  ASSERT_FALSE(no_destination);
  EXPECT_EQ(no_destination.error().text, "can't make the zip: No such file or directory");

  // The archive exists by the time the folder turns out unreadable.
  write_file(temp.path / "not-a-folder", "x");
  auto unreadable = zip_logs(temp.path / "not-a-folder", out, kNow);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().text, "can't read " + (temp.path / "not-a-folder").string() + ": Not a directory");
  EXPECT_TRUE(names_in(out).empty());

  // Writing fails halfway through an entry: a file size limit stands in for a
  // full disk, and works for every user, root included.
  const fs::path big = logs / "tessaloom.log";
  // With 90 possible characters each carries about 6.5 bits, so the deflated entry still needs
  // some 53,000 bytes, far over the limit of 4096.
  write_file(big, noise(64 * 1024, 2));
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // A write past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with EFBIG, the "File too large" expected below.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto halfway = zip_logs(logs, out, kNow);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, previous);
  ASSERT_FALSE(halfway);
  EXPECT_EQ(halfway.error().text, "can't zip " + big.string() + ": File too large");
  EXPECT_TRUE(names_in(out).empty());
}

// Sets near misses beside the names that fit: no dot, a longer extension, a second extension, a
// capital first letter. The name with the byte 0xFF begins and ends correctly and is refused only
// because that byte never occurs in UTF-8.
TEST(ExportedLogName, BeginsWithTheStemAndEndsInLogOfAnyCase) {
  const struct {
    const char* name;
    bool exported;
  } cases[] = {
      {"tessaloom.log", true},        {"tessaloom_2025-03-08_10-00-00.log", true},
      {"tessaloom.LOG", true},        {"tessaloom-x.Log", true},
      {"Tessaloom.log", false},       {"notes.log", false},
      {"tessaloom.log.bak", false},   {"tessaloom-logs-2025.zip", false},
      {"tessaloom", false},           {"tessaloomlog", false},
      {"tessaloom.logs", false},      {"tessaloom\xff.log", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_exported_log_name(c.name), c.exported) << c.name;
}

TEST(DosDateTime, HalvesTheSecondsAndClampsTimesOutsideTheDosRange) {
  const struct {
    std::int64_t seconds;
    // `time` packs hours << 11, minutes << 5 and half the seconds; `date` packs years since 1980
    // << 9, month << 5 and the day. So 59 seconds give 29, 2025 gives 45, and 0x21 is 1 << 5 | 1,
    // the first of January 1980. The year has 7 bits, which makes 1980 + 127 = 2107 the last one.
    std::uint16_t time, date;
  } cases[] = {
      {0, 0, 0x21},                                              // 1970: before DOS
      {315532799, 0, 0x21},                                      // 1979-12-31 23:59:59
      {315532800, 0, 0x21},                                      // 1980-01-01 00:00:00
      {1741523699, 12 << 11 | 34 << 5 | 29, 45 << 9 | 3 << 5 | 9},  // 2025-03-09 12:34:59
      {4354819199, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
      {4354819200, 0, 0x21},  // 2108
  };
  for (const auto& c : cases) {
    const DosDateTime d = dos_date_time(c.seconds);
    EXPECT_EQ(d.time, c.time) << c.seconds;
    EXPECT_EQ(d.date, c.date) << c.seconds;
  }
}

}  // namespace
}  // namespace tessaloom::logs
