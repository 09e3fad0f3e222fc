/*
 * Checks write_package in two ways: against expected bytes assembled by hand, and by reading the
 * result back through read_package_index and read_package_entry. The tests cover an empty package,
 * the exact layout, copying from a source package, and the error messages. Each one works in its
 * own ScratchFolder. Items only refer to their bytes or index, so those are named locals that live
 * past the write.
 */
#include "game/package/package_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/little_endian.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::bytes_of;
using tessaloom::testing::ByteVector;
using tessaloom::testing::package_entry;
using tessaloom::testing::read_file_bytes;
using tessaloom::testing::ScratchFolder;
using tessaloom::testing::TestPackage;
using tessaloom::testing::write_test_package;

// The item views the vector without copying it, so a temporary must not be passed here.
PackageItem from_bytes(std::string name, const ByteVector& bytes) {
  return PackageItem{std::move(name), PackageSource::bytes(bytes)};
}

// Keeps the address of the index, which must therefore stay alive and in place until the write is
// done.
PackageItem from_package(std::string name, const PackageIndex& index) {
  return PackageItem{std::move(name), PackageSource::from_package(index)};
}

TEST(PackageWriter, WritesAnEmptyPackageAsHeaderAndTableHeadOnly) {
  ScratchFolder dir;
  const auto path = dir / "empty.package";
  int calls = 0;
  const auto header = testing::test_package_header();
  ASSERT_TRUE(write_package(path, header, {}, [&](double) { ++calls; }));
  // Progress is reported per entry, so an empty package gives no call at all, not even a final
  // one.
  EXPECT_EQ(calls, 0);

  ByteVector expected(header.begin(), header.end());
  // With no data the table starts right behind the 64-byte header, and bytes 16 to 23 say so.
  store_le<std::uint64_t>(expected.data() + 16, 64);
  const ByteVector table_head = {'t', 'o', 'c', '!', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), table_head.begin(), table_head.end());
  // Tag, zero word and count take 4 + 4 + 8 = 16 bytes; 48 zeros fill the table head up to 64.
  expected.insert(expected.end(), 48, 0);
  EXPECT_EQ(read_file_bytes(path), expected);
  EXPECT_EQ(expected.size(), 128u);

  auto index = read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;
  EXPECT_TRUE(index->entries.empty());
}

TEST(PackageWriter, LaysOutEntriesTableAndPatchedHeaderByteForByte) {
  ScratchFolder dir;
  const auto path = dir / "three.package";
  // The empty middle entry shows that a size of 0 still gets a record and leaves the next offset
  // where it was.
  const ByteVector a = bytes_of("AAA"), b = bytes_of(""), c = bytes_of("CCCCC");
  const std::vector<PackageItem> items = {from_bytes("x/a", a), from_bytes("b", b), from_bytes("x/c", c)};
  std::vector<double> progress;
  auto header = testing::test_package_header();
  store_le<std::uint64_t>(header.data() + 16, 0xDEADBEEF);  // replaced by the writer
  ASSERT_TRUE(write_package(path, header, items, [&](double f) { progress.push_back(f); }));

  ByteVector expected(header.begin(), header.end());
  // The data takes 3 + 0 + 5 = 8 bytes, so the table is expected at 72.
  store_le<std::uint64_t>(expected.data() + 16, 64 + 8);
  for (auto ch : std::string("AAACCCCC")) expected.push_back(static_cast<std::uint8_t>(ch));
  for (auto ch : std::string("toc!")) expected.push_back(static_cast<std::uint8_t>(ch));
  append_u32_le(expected, 0);
  append_u64_le(expected, 3);
  expected.insert(expected.end(), 48, 0);
  // Builds a record independently of the writer: name length, name, a zero byte, size, offset.
  const auto record = [&](std::string_view name, std::uint64_t size, std::uint64_t offset) {
    append_u32_le(expected, static_cast<std::uint32_t>(name.size()));
    expected.insert(expected.end(), name.begin(), name.end());
    expected.push_back(0);
    append_u64_le(expected, size);
    append_u64_le(expected, offset);
  };
  // Offsets count from the start of the file. "b" and "x/c" share 67 because "b" is empty.
  record("x/a", 3, 64);
  record("b", 0, 67);
  record("x/c", 5, 67);
  EXPECT_EQ(read_file_bytes(path), expected);

  ASSERT_EQ(progress.size(), 3u);
  EXPECT_DOUBLE_EQ(progress[0], 0.15 + 0.75 / 3);
  EXPECT_DOUBLE_EQ(progress[1], 0.15 + 0.75 * 2 / 3);
  EXPECT_DOUBLE_EQ(progress[2], 0.90);

  auto index = read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;
  ASSERT_EQ(index->entries.size(), 3u);
  for (const auto& [name, data] : std::vector<std::pair<std::string, ByteVector>>{{"x/a", a}, {"b", b}, {"x/c", c}}) {
    auto got = read_package_entry(*index, name);
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(*got, data) << name;
  }
}

TEST(PackageWriter, CopiesEntriesFromSourcePackagesAndKeepsDuplicates) {
  ScratchFolder dir;
  // Larger than three full buffers, so the copy has to flush repeatedly and ends on a partly
  // filled buffer.
  ByteVector big(3 * kPackageWriteBufferSize + 17);
  // The i / 251 term keeps the pattern from repeating every 256 bytes, as i * 7 alone would, which
  // makes a misplaced chunk easier to notice.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  TestPackage source;
  // Two entries share the name "dup"; a copy by name has to take the later one, "new".
  source.entries = {package_entry("small", "tiny"), package_entry("dup", "old"), package_entry("dup", "new")};
  source.entries.push_back({"big", big, {}, {}, 0});
  write_test_package(dir / "source.package", source);
  auto index = read_package_index(dir / "source.package");
  ASSERT_TRUE(index) << index.error().text;

  const ByteVector own = bytes_of("mine");
  // The order differs from the source's, and bytes from memory sit between copied entries. "own"
  // appears twice because the writer must keep duplicates as separate records.
  const std::vector<PackageItem> items = {from_package("big", *index), from_bytes("own", own),
                                          from_package("dup", *index), from_package("small", *index),
                                          from_bytes("own", own)};
  const auto out = dir / "out.package";
  std::filesystem::copy_file(dir / "source.package", out);  // replaced, not appended to
  // A null progress callback is allowed and is simply not called.
  ASSERT_TRUE(write_package(out, index->header, items, nullptr));

  auto written = read_package_index(out);
  ASSERT_TRUE(written) << written.error().text;
  ASSERT_EQ(written->entries.size(), 5u);
  EXPECT_EQ(written->entries[1].name, "own");
  EXPECT_EQ(written->entries[4].name, "own");
  // Both records exist, but the lookup by name points to the last one, at position 4.
  EXPECT_EQ(written->by_name.at("own"), 4u);
  EXPECT_EQ(*read_package_entry(*written, "big"), big);
  EXPECT_EQ(*read_package_entry(*written, "dup"), bytes_of("new"));
  EXPECT_EQ(*read_package_entry(*written, "small"), bytes_of("tiny"));
  EXPECT_EQ(*read_package_entry(*written, "own"), own);
  // Together these compare bytes 4 to 15 and 24 to 63. Bytes 16 to 23 are left out because the
  // writer puts the new table offset there.
  EXPECT_EQ(std::memcmp(written->header.data() + 24, index->header.data() + 24, 40), 0);
  EXPECT_EQ(std::memcmp(written->header.data() + 4, index->header.data() + 4, 12), 0);
  // In order: header, the five data sizes, table head, five records of 21 bytes without their
  // names, then the lengths of the five names.
  EXPECT_EQ(std::filesystem::file_size(out), 64 + big.size() + 4 + 3 + 4 + 4 + 64 + 5 * 21 + 3 + 3 + 3 + 5 + 3);
}

TEST(PackageWriter, FailsWithTheMessageOfWhatWentWrong) {
  ScratchFolder dir;
  TestPackage source;
  source.entries = {package_entry("short", "abc"), package_entry("fine", "ok")};
  source.entries[0].recorded_size = 10'000;  // runs past the end of the file
  const auto source_path = write_test_package(dir / "source.package", source);
  auto index = read_package_index(source_path);
  ASSERT_TRUE(index) << index.error().text;
  // Only the path differs, so the entry is still found in the index and the failure comes from
  // opening the file.
  PackageIndex gone = *index;
  gone.path = dir / "gone.package";
  const ByteVector some = bytes_of("x");
  const auto out = dir / "out.package";
  const std::string o = out.string(), s = source_path.string();

  // progress_calls shows how far the write got: 1 means that the first item was written before the
  // second failed.
  struct Case {
    const char* what;
    std::filesystem::path output;
    std::vector<PackageItem> items;
    std::string message;
    int progress_calls;
  };
  // The cases with the same output path can follow each other because each write replaces the file
  // that the failed one left.
  const std::vector<Case> cases = {
      {"an output folder that doesn't exist", dir / "no" / "out.package", {from_bytes("a", some)},
       "can't write " + (dir / "no" / "out.package").string() + ": No such file or directory", 0},
      {"an output that is a folder", dir.path(), {}, "can't write " + dir.path().string() + ": Is a directory", 0},
      {"a name the source lacks", out, {from_bytes("a", some), from_package("absent", *index)},
       "no absent in " + s, 1},
      {"a source file that is gone", out, {from_package("fine", gone)},
       "can't read " + gone.path.string() + ": No such file or directory", 0},
      {"a source entry cut short", out, {from_package("fine", *index), from_package("short", *index)},
       "short is cut short in " + s, 1},
  };
  for (const auto& c : cases) {
    int calls = 0;
    auto result = write_package(c.output, testing::test_package_header(), c.items, [&](double) { ++calls; });
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().text, c.message) << c.what;
    EXPECT_EQ(calls, c.progress_calls) << c.what;
  }
}

}  // namespace
}  // namespace tessaloom::game
