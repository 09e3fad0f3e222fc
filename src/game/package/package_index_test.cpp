/*
 * Writes small packages to a scratch folder, each sound or spoiled in a chosen way, and checks
 * what the index reader and the entry reader make of them. The fields named recorded_* put a false
 * number in the file while the real data stay as they are, and cut_at shortens the file to that
 * many bytes. Reading the index must refuse a broken header or table, but an entry's own offset
 * and size are judged only when that entry is read, so several tests need the first step to
 * succeed before the second can fail.
 */
#include "game/package/package_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "common/little_endian.h"
#include "testing/allocation_meter.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::bytes_of;
using tessaloom::testing::package_entry;
using tessaloom::testing::ScratchFolder;
using tessaloom::testing::TestPackage;
using tessaloom::testing::TestPackageEntry;
using tessaloom::testing::write_test_package;

// The data are 5, 0 and 8 bytes long and follow the 64-byte header back to back, so they start at
// 64, 69 and 69, and the table of contents starts at 77.
TestPackage three_entries() {
  TestPackage package;
  package.entries = {package_entry("data-common/a.entities", "alpha"),
                     package_entry("data/level_sets/b.level_set", ""),
                     package_entry("data-common/c.txt", "charlie!")};
  return package;
}

TEST(PackageIndex, ReadsEveryEntryOfTheTableWithItsHeader) {
  ScratchFolder dir;
  const auto path = write_test_package(dir / "levels.package", three_entries());

  auto index = read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;
  EXPECT_EQ(index->path, path);
  ASSERT_EQ(index->entries.size(), 3u);
  EXPECT_EQ(index->entries[0].name, "data-common/a.entities");
  EXPECT_EQ(index->entries[0].offset, 64u);
  EXPECT_EQ(index->entries[0].size, 5u);
  EXPECT_EQ(index->entries[1].offset, 69u);
  EXPECT_EQ(index->entries[1].size, 0u);
  // The empty entry before it takes no room, so both have the same offset.
  EXPECT_EQ(index->entries[2].offset, 69u);
  EXPECT_EQ(index->entries[2].size, 8u);
  EXPECT_EQ(index->by_name.at("data-common/c.txt"), 2u);

  auto header = testing::test_package_header();
  // The table's offset is the one field expected to differ from the helper's header; the other
  // bytes must come back as they were written.
  store_le<std::uint64_t>(header.data() + kTocOffsetAt, 77);
  EXPECT_EQ(index->header, header);

  auto a = read_package_entry(*index, "data-common/a.entities");
  ASSERT_TRUE(a) << a.error().text;
  EXPECT_EQ(*a, bytes_of("alpha"));
  auto b = read_package_entry(*index, "data/level_sets/b.level_set");
  ASSERT_TRUE(b) << b.error().text;
  // An entry of size 0 is a successful read of no bytes, not a failure.
  EXPECT_TRUE(b->empty());
  auto c = read_package_entry(*index, "data-common/c.txt");
  ASSERT_TRUE(c) << c.error().text;
  EXPECT_EQ(*c, bytes_of("charlie!"));
}

TEST(PackageIndex, RefusesABrokenFileWithTheFirstFaultsMessageInCheckOrder) {
  ScratchFolder dir;
  const auto path = dir / "p.package";
  const std::string p = path.string();
  // Cuts are counted from the start of the file, so those inside the table are written as toc plus
  // a number of table bytes.
  const std::uint64_t toc = 64 + 5;  // one entry "alpha"
  const auto one = [] {
    TestPackage package;
    package.entries = {package_entry("a", "alpha")};
    return package;
  };
  struct Case {
    const char* what;
    TestPackage package;
    std::string message;
  };
  std::vector<Case> cases;
  {
    auto pk = one();
    pk.cut_at = 63;
    cases.push_back({"a file shorter than the header", pk, "can't read " + p + ": unexpected end of file"});
  }
  {
    auto pk = one();
    pk.tag = "simq";
    cases.push_back({"a wrong tag", pk, p + " isn't a Simple_Package file"});
  }
  {
    // Both faults at once: the length is checked before the tag, so the short file is what gets
    // reported.
    auto pk = one();
    pk.tag = "simq";
    pk.cut_at = 20;
    cases.push_back({"a short file with a wrong tag", pk, "can't read " + p + ": unexpected end of file"});
  }
  {
    auto pk = one();
    pk.recorded_toc_offset = 10'000;
    cases.push_back({"a table offset past the end", pk, p + " has a damaged table of contents"});
  }
  {
    // The reader clamps the start of the table to the file's length, so even this offset leaves an
    // empty table and no subtraction wraps.
    auto pk = one();
    pk.recorded_toc_offset = std::numeric_limits<std::uint64_t>::max();
    cases.push_back({"the largest table offset", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    pk.recorded_count = 0;
    // One byte less than the smallest table, so it is refused before the count is looked at.
    pk.cut_at = toc + 15;
    cases.push_back({"a table of 15 bytes", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    pk.toc_tag = "toc?";
    cases.push_back({"a wrong table tag", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    // After the first 16 bytes 24 are left, but a table with entries needs 48 more before its
    // records begin.
    pk.cut_at = toc + 40;
    cases.push_back({"a table cut inside its head", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    // The first record reads well; the second finds no bytes left for its name length.
    pk.recorded_count = 2;
    cases.push_back({"a count above the records", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    // Nothing is reserved from the count, so this ends like the case above, when the bytes run
    // out.
    pk.recorded_count = std::numeric_limits<std::uint64_t>::max();
    cases.push_back({"an absurd count", pk, p + " has a damaged table of contents"});
  }
  // The record of "a" takes 4 + 1 + 1 + 8 + 8 = 22 bytes, and the cuts leave 1 to 21 of them. Up
  // to 3 the name length itself is incomplete; from 4 on, the length is read and the rest is found
  // too short.
  for (std::size_t cut = 1; cut < 4 + 1 + 1 + 8 + 8; ++cut) {
    auto pk = one();
    pk.cut_at = toc + 64 + cut;
    cases.push_back({"a record cut short", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    pk.recorded_count = 2;
    // 22 bytes would be enough for a record with a one-byte name, but the length says 4294967295.
    // The reader adds the 17 bytes that follow a name in 64 bits; in 32 bits the sum would wrap to
    // 16 and pass against the 18 bytes left.
    pk.after_records = {0xFF, 0xFF, 0xFF, 0xFF, 'x', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    cases.push_back({"a name length past the table", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    // 0xC3 begins a two-byte character, and "(" can't be its second byte.
    pk.entries[0].name = "bad\xC3(";
    cases.push_back({"a name that isn't UTF-8", pk, p + " has a damaged table of contents"});
  }
  {
    auto pk = one();
    // 0xE2 0x82 are the first two bytes of a three-byte character, and the name ends before the
    // third.
    pk.entries[0].name = "cut\xE2\x82";
    cases.push_back({"a name ending inside a character", pk, p + " has a damaged table of contents"});
  }

  for (const auto& c : cases) {
    // Each case overwrites the same file, which is why the messages can all be built from one
    // path.
    write_test_package(path, c.package);
    auto index = read_package_index(path);
    ASSERT_FALSE(index) << c.what;
    EXPECT_EQ(index.error().text, c.message) << c.what;
  }
}

TEST(PackageIndex, SaysWhyTheFileCouldNotBeRead) {
  ScratchFolder dir;
  auto missing = read_package_index(dir / "missing.package");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "can't read " + (dir / "missing.package").string() + ": No such file or directory");

  // On Linux a folder can be opened for reading, and it is the first read that fails, so the error
  // comes from a later step than for the missing file.
  auto folder = read_package_index(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text, "can't read " + dir.path().string() + ": Is a directory");
}

TEST(PackageIndex, AcceptsWhatTheFormatLeavesOpen) {
  ScratchFolder dir;
  const auto path = dir / "p.package";

  // An empty table needs only its first 16 bytes.
  TestPackage bare;
  // With a count of 0 the rest of the 64-byte table head is never asked for.
  bare.cut_at = 64 + 16;
  write_test_package(path, bare);
  auto empty = read_package_index(path);
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_TRUE(empty->entries.empty());

  // A non-zero skipped byte, data lying outside the file, trailing bytes, and
  // a duplicate name whose later entry is the one found.
  TestPackage odd;
  odd.entries = {package_entry("same", "first"), package_entry("far", ""), package_entry("same", "second")};
  odd.entries[0].skipped_byte = 0x5A;
  odd.entries[1].recorded_offset = 1'000'000;
  // Reading the index doesn't compare this with the file's length, so the entry is listed as
  // recorded.
  odd.entries[1].recorded_size = 1'000'000;
  odd.after_records = bytes_of("ignored tail");
  write_test_package(path, odd);
  auto index = read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;
  ASSERT_EQ(index->entries.size(), 3u);
  EXPECT_EQ(index->entries[0].size, 5u);
  EXPECT_EQ(index->entries[1].offset, 1'000'000u);
  // The table keeps all three entries, but the map is filled in table order, so position 2
  // replaces position 0 under "same" and two names remain.
  EXPECT_EQ(index->by_name.at("same"), 2u);
  EXPECT_EQ(index->by_name.size(), 2u);
  auto same = read_package_entry(*index, "same");
  ASSERT_TRUE(same) << same.error().text;
  EXPECT_EQ(*same, bytes_of("second"));
}

TEST(PackageEntryRead, RefusesAMissingNameAndDataOutsideTheFile) {
  ScratchFolder dir;
  const auto path = dir / "p.package";
  const std::string p = path.string();
  TestPackage package;
  package.entries = {package_entry("past", "x"), package_entry("wraps", "y"), package_entry("long", "z")};
  package.entries[0].recorded_offset = 5'000;
  package.entries[1].recorded_offset = std::numeric_limits<std::uint64_t>::max() - 1;
  package.entries[1].recorded_size = 4;
  package.entries[2].recorded_size = std::numeric_limits<std::uint64_t>::max() / 2;
  write_test_package(path, package);
  auto index = read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;

  // "wraps" has offset 2^64 - 2 and size 4, whose sum would wrap to 2 and look as if it were
  // inside the file. "long" has a good offset but a size near 2^63, which must be refused before
  // memory is requested for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nothing", "no nothing in the package"},
      {"past", "can't read past from " + p + ": unexpected end of file"},
      {"wraps", "can't read wraps from " + p + ": unexpected end of file"},
      {"long", "can't read long from " + p + ": unexpected end of file"},
  };
  for (const auto& [name, message] : cases) {
    auto bytes = read_package_entry(*index, name);
    ASSERT_FALSE(bytes) << name;
    EXPECT_EQ(bytes.error().text, message);
  }

  // The index holds no open file, so the next read has to open the path again. That comes before
  // the bounds check, so the same entry now fails with a different message.
  std::filesystem::remove(path);
  auto gone = read_package_entry(*index, "past");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text, "can't read past from " + p + ": No such file or directory");
}

TEST(PackageIndex, AHostileTableIsRefusedOrReadWithinAFixedMultipleOfTheFile) {
  ScratchFolder dir;
  // Many entries recorded past the end of the file, an absurd count, and a
  // table that lies past the end: none may size an allocation by itself.
  TestPackage past_the_end;
  for (int i = 0; i < 5000; ++i) {
    TestPackageEntry entry = package_entry(std::to_string(i), "");
    // 2^40 bytes is far more than the file holds, so an allocation sized by either number would
    // break the limit below.
    entry.recorded_offset = std::uint64_t{1} << 40;
    entry.recorded_size = std::uint64_t{1} << 40;
    past_the_end.entries.push_back(entry);
  }
  TestPackage counted = past_the_end;
  // The 5000 real records are read before the table runs out, so the refusal comes with the list
  // already at full length and must still keep within the limit.
  counted.recorded_count = std::uint64_t{1} << 60;
  TestPackage table_past_the_end = past_the_end;
  table_past_the_end.recorded_toc_offset = std::uint64_t{1} << 40;
  const struct {
    const char* what;
    const TestPackage& package;
    bool reads;
  } cases[] = {{"entries past the end", past_the_end, true},
               {"an absurd count", counted, false},
               {"a table past the end", table_past_the_end, false}};
  for (const auto& c : cases) {
    const auto path = write_test_package(dir / "levels.package", c.package);
    const auto size = std::filesystem::file_size(path);
    const testing::AllocationPeak peak;
    auto index = read_package_index(path);
    EXPECT_EQ(static_cast<bool>(index), c.reads) << c.what;
    if (index) {
      // The bounds check has to refuse this entry before its buffer is made.
      EXPECT_FALSE(read_package_entry(*index, "0")) << c.what;
    }
    // With 5000 records the file is about 124,000 bytes, so the limit is about 4 million. It
    // scales with the file because the list of entries and the name map grow with the records
    // actually read.
    EXPECT_LE(peak.bytes(), 32 * size) << c.what << ", file " << size;
  }
}

}  // namespace
}  // namespace tessaloom::game
