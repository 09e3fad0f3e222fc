/*
 * Tests, on real files in scratch folders, how a save is listed and digested, how folders are made
 * below a base and how a save path is resolved through links. The digest tests hand the list from
 * list_save_files to save_digest with the same root, then compare the result with a fixed value or
 * with testing::digest_of, which works from the files held in memory. Where a failure or a change
 * midway is needed, testing::FaultyFiles takes the place of the system's files.
 */
#include "game/saves/save_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "testing/faulty_files.h"
#include "testing/scratch_folder.h"
#include "testing/save_trees.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
using testing::FileOp;

std::vector<std::string> texts(const SaveFileList& list) {
  std::vector<std::string> out;
  for (const auto& f : list) out.push_back(f.text);
  return out;
}

// Worked out with Python's hashlib over the layout: Z, a/c.txt, b.txt and
// caf\xe9.dat, whose name isn't UTF-8 and is hashed as caf\uFFFD.dat.
constexpr const char* kGoldenDigest = "37ab6cf6b0a6772782ea5bdf3846b579fd36c02623d25b94335a1c29b9a4e357";
// In byte order Z (0x5A) comes before a (0x61), which a sort that ignores case would get wrong.
// The last file is empty, so only its name can show in the digest.
const testing::FileMap kGoldenTree = {{"Z", "zed"}, {"a/c.txt", "sea\n"}, {"b.txt", "bee"}, {"caf\xe9.dat", ""}};

TEST(ListSaveFiles, ListsRegularFilesOnlySortedByTheirText) {
  testing::ScratchFolder save;
  testing::write_files(save.path(), kGoldenTree);
  fs::create_directories(save / "empty/deeper");
  const fs::path outside = testing::add_odd_entries(save.path());
  auto& files = platform::system_files();

  auto list = list_save_files(files, save.path());
  ASSERT_TRUE(list) << list.error().text;
  EXPECT_EQ(texts(*list), (std::vector<std::string>{"Z", "a/c.txt", "b.txt", "caf\xEF\xBF\xBD.dat"}));
  EXPECT_EQ(list->back().relative, fs::path("caf\xe9.dat")) << "the name as stored is what is opened";
  fs::remove_all(outside);

  auto missing = list_save_files(files, save / "nowhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "can't read " + (save / "nowhere").string() + ": No such file or directory");

  testing::FaultyFiles faulty;
  // The root still lists; the failure comes one level down, and the message must name that inner
  // folder and not the save.
  faulty.fail(FileOp::list, "/a");
  auto inner = list_save_files(faulty, save.path());
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error().text, "can't read " + (save / "a").string() + ": Permission denied");
}

TEST(ListSaveFiles, AnEntryThatCantBeReadEndsTheWalkWithTheSystemsText) {
  testing::ScratchFolder save;
  testing::write_files(save.path(), {{"a", "1"}});
  // Adds an unreadable entry after the real ones in each folder it lists, so the walk meets it
  // though the folder itself could be read. The entry's own text must come back as it is, without
  // the "can't read" and path that a failed listing gets.
  struct Unreadable : testing::FaultyFiles {
    Result<std::vector<platform::FolderEntry>> list(const fs::path& folder) override {
      auto entries = FaultyFiles::list(folder);
      if (entries) entries->push_back({"gone", platform::EntryKind::unreadable, "Input/output error"});
      return entries;
    }
  } files;
  auto list = list_save_files(files, save.path());
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().text, "Input/output error");
}

TEST(SaveDigest, MatchesTheGoldenValueAndACopyElsewhere) {
  testing::ScratchFolder save;
  testing::write_files(save.path(), kGoldenTree);
  auto& files = platform::system_files();
  const auto list = list_save_files(files, save.path());
  ASSERT_TRUE(list);
  EXPECT_EQ(save_digest(files, save.path(), *list).value(), kGoldenDigest);
  EXPECT_EQ(testing::digest_of(kGoldenTree), kGoldenDigest);
  // An empty list over a folder that has files: the digest covers what is listed, not what lies in
  // the folder.
  EXPECT_EQ(save_digest(files, save.path(), {}).value(), testing::digest_of({}));

  // Three reads' worth in one file, copied elsewhere with other times.
  testing::FileMap large = kGoldenTree;
  large["big/file.bin"] = std::string(3 * kDigestReadSize + 17, '\x5A');
  testing::ScratchFolder other;
  testing::write_files(save.path(), large);
  testing::write_files(other / "deeper", large);
  fs::last_write_time(other / "deeper/Z", fs::file_time_type::clock::now() - std::chrono::hours(48));
  const auto again = list_save_files(files, save.path());
  const auto copied = list_save_files(files, other / "deeper");
  ASSERT_TRUE(again && copied);
  EXPECT_EQ(save_digest(files, save.path(), *again).value(), testing::digest_of(large));
  EXPECT_EQ(save_digest(files, other / "deeper", *copied).value(), testing::digest_of(large));
}

TEST(SaveDigest, FailsOnAFileThatCantBeReadOrChangesWhileRead) {
  testing::ScratchFolder save;
  // Five bytes more than one read takes, so a second read is needed and a change can fall between
  // the two.
  testing::write_files(save.path(), {{"a/grows.bin", std::string(kDigestReadSize + 5, 'g')}, {"b", "bee"}});
  const auto list = list_save_files(platform::system_files(), save.path()).value();

  for (const FileOp op : {FileOp::open_read, FileOp::size, FileOp::read}) {
    testing::FaultyFiles files;
    files.fail(op, "a/grows.bin", EIO);
    auto digest = save_digest(files, save.path(), list);
    ASSERT_FALSE(digest);
    EXPECT_EQ(digest.error().text, "can't read the save's a/grows.bin: Input/output error");
  }
  for (const auto& [what, change] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"grows", [&] { std::ofstream(save / "a/grows.bin", std::ios::app) << "more"; }},
           {"shrinks", [&] { fs::resize_file(save / "a/grows.bin", 3); }},
       }) {
    // Puts the file back to its listed length each round: growing leaves it 4 bytes longer.
    testing::write_files(save.path(), {{"a/grows.bin", std::string(kDigestReadSize + 5, 'g')}});
    // Skipping one read and acting once puts the change before the second read. After growing
    // there are 4 bytes more than expected; after shrinking, the second read finds the end 5 bytes
    // early.
    testing::FaultyFiles files;
    // After the first piece is read, as the game would while it saves.
    files.add({.op = FileOp::read, .path_ends_with = "a/grows.bin", .skip = 1, .times = 1,
               // Named in its own capture: clang 14 can't capture a structured binding.
               .action = [&change = change](const fs::path&) { change(); }});
    auto digest = save_digest(files, save.path(), list);
    ASSERT_FALSE(digest) << what;
    EXPECT_EQ(digest.error().text, "the save's a/grows.bin changed while read") << what;
  }
  // A file replaced by a link after the listing isn't followed.
  fs::remove(save / "b");
  // The link leads to a readable file within the save, so following it would succeed unnoticed;
  // the error has to come from the link itself.
  fs::create_symlink(save / "a/grows.bin", save / "b");
  auto linked = save_digest(platform::system_files(), save.path(), list);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().text, "can't read the save's b: Too many levels of symbolic links");
}

TEST(MakeFoldersBelow, NeverGoesThroughALink) {
  testing::ScratchFolder base;
  auto& files = platform::system_files();
  ASSERT_TRUE(make_folders_below(files, base.path(), "a/b/c"));
  EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
  ASSERT_TRUE(make_folders_below(files, base.path(), "a/b"));
  fs::create_directory_symlink(base / "a", base / "l");
  EXPECT_EQ(make_folders_below(files, base.path(), "l/x").error().text, "Not a directory");
  testing::write_files(base.path(), {{"f", ""}});
  EXPECT_EQ(make_folders_below(files, base.path(), "f/x").error().text, "Not a directory");
  // The link l leads to a, so a folder made through it would have appeared as a/x.
  EXPECT_FALSE(fs::exists(base / "a/x"));
}

TEST(SaveTarget, FollowsLinksToTheFolderTheyNameAndFailsWhereThereIsNone) {
  testing::ScratchFolder base;
  testing::FaultyFiles files;
  fs::create_directories(base / "real");
  // This link is relative and counts from the folder it lies in, the next is absolute, and the
  // last two name each other.
  fs::create_directory_symlink("real", base / "one");
  fs::create_directory_symlink(base / "one", base / "two");
  fs::create_symlink("loop-b", base / "loop-a");
  fs::create_symlink("loop-a", base / "loop-b");
  EXPECT_EQ(save_target(files, base / "real").value(), base / "real");
  EXPECT_EQ(save_target(files, base / "missing").value(), base / "missing") << "nothing there to follow";
  EXPECT_EQ(save_target(files, base / "two").value(), base / "real");
  EXPECT_EQ(save_target(files, base / "loop-a").error().text, "Too many levels of symbolic links");
  // Starting at two, the first link is read and the second fails, so the message must name one,
  // the link that failed, and not the path asked for.
  files.fail(FileOp::read_link, "/one", EIO);
  EXPECT_EQ(save_target(files, base / "two").error().text,
            "can't read the link " + (base / "one").string() + ": Input/output error");
}

// As many links as the system follows in a lookup, and no more.
TEST(SaveTarget, FollowsAChainOfLinksAsFarAsTheSystemDoes) {
  for (const int links : {40, 41}) {
    SCOPED_TRACE(links);
    testing::ScratchFolder base;
    fs::create_directories(base / "real");
    // link1 names real and each later link the one before it, so starting at the last takes
    // exactly as many steps as there are links.
    for (int n = 1; n <= links; ++n) {
      fs::create_directory_symlink(n == 1 ? "real" : "link" + std::to_string(n - 1), base / ("link" + std::to_string(n)));
    }
    const fs::path start = base / ("link" + std::to_string(links));
    struct stat seen {};
    // The system's own lookup decides which result is expected; the check after it pins the limit
    // at 40 links.
    const bool system_resolves = ::stat(start.c_str(), &seen) == 0;
    EXPECT_EQ(system_resolves, links == 40);
    auto target = save_target(platform::system_files(), start);
    if (system_resolves) {
      EXPECT_EQ(target.value(), base / "real");
    } else {
      EXPECT_EQ(target.error().text, "Too many levels of symbolic links");
    }
  }
}

}  // namespace
}  // namespace tessaloom::game::saves
