/*
 * Runs secure_original_package against real files in a scratch folder and compares both its answer
 * and what it leaves behind: the backup file, the temporary file beside it and the record. Every
 * case starts from a fresh Fixture, brings files or record into the state under test, and then
 * secures under kNew. FaultyFiles stands between the code and the disk, so a case can count the
 * calls of a file operation or make one of them fail. A last test covers the fingerprint that lets
 * securing recognise an untouched package without reading it.
 */
#include "game/deploy/original_package.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/sha256.h"
#include "testing/faulty_files.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using testing::ByteVector;
using testing::FileFault;
using testing::FileOp;
using testing::package_entry;
using testing::read_file_bytes;

// Securing runs with kNew throughout, so a deployment left under kOld stands for one made before
// the game's executable changed.
constexpr std::string_view kOld = "00000000000000aa";
constexpr std::string_view kNew = "00000000000000bb";

testing::TestPackage original_package() {
  testing::TestPackage package;
  package.entries = {package_entry("data-common/overworld.entities", "overworld"),
                     package_entry("data/levels/heroes1_1.entities", "level one"),
                     package_entry("data/filler.bin", std::string(5000, 'f'))};
  return package;
}

testing::TestPackage deployed_package() {
  auto package = original_package();
  package.entries.push_back(package_entry("data-common/vqz_0123_abcd.entities", "ours"));
  return package;
}

// Members are initialised in the order they are declared: the paths need scratch, live needs game,
// and each hash needs its bytes, so reordering them would read members not yet built.
struct Fixture {
  testing::ScratchFolder scratch;
  fs::path game = scratch / "game";
  fs::path app = scratch / "app";
  fs::path live = live_package_path(game);
  ByteVector original = testing::package_bytes(original_package());
  ByteVector deployed = testing::package_bytes(deployed_package());
  std::string original_sha = sha256_hex(original);
  std::string deployed_sha = sha256_hex(deployed);
  testing::FaultyFiles files;
  State record;

  Fixture() {
    fs::create_directories(game / "data");
    testing::write_file_bytes(live, original);
  }
  fs::path backup(std::string_view key) const { return backup_package_path(app, key); }
  void put_backup(std::string_view key, const ByteVector& bytes) {
    fs::create_directories(backup(key).parent_path());
    testing::write_file_bytes(backup(key), bytes);
  }
  // The record and files as a deployment under `key` leaves them.
  void deploy_under(std::string_view key) {
    put_backup(key, original);
    // The fingerprint has to be taken while the original is still live; after the next write it
    // would describe the deployed package, and the entry would pair that file with the original's
    // hash.
    record.backups[std::string(key)] = Backup{original_sha, file_fingerprint(files, live)};
    testing::write_file_bytes(live, deployed);
    Applied applied;
    applied.build = key;
    applied.package_sha256 = deployed_sha;
    applied.replaces = original_sha;
    record.applied = applied;
  }
  Result<std::string> secure(std::string_view key) {
    return secure_original_package(files, live, backup(key), app, key, record);
  }
};

TEST(SecureOriginalPackage, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> prepare;
    // The answer: "original", "deployed" (the hashes) or an error text.
    std::string answer;
    std::function<void(Fixture&, const State& before)> check;
  };
  // The copy is written as levels.tmp in the same folder and then renamed, so a leftover
  // levels.tmp means a copy that was not finished or not cleaned up.
  const auto backup_is_original = [](Fixture& f, std::string_view key) {
    EXPECT_EQ(read_file_bytes(f.backup(key)), f.original);
    EXPECT_FALSE(fs::exists(fs::path(f.backup(key)).replace_extension("tmp")));
  };
  const auto unchanged = [](Fixture& f, const State& before) { EXPECT_EQ(f.record, before); };
  const Case cases[] = {
      {"first run on a clean installation", [](Fixture&) {}, "original",
       [&](Fixture& f, const State&) {
         backup_is_original(f, kNew);
         EXPECT_EQ(f.record.backups.at(std::string(kNew)),
                   (Backup{f.original_sha, file_fingerprint(f.files, f.live)}));
         // The file is flushed for its bytes and the folder for its new name; without both, a
         // crash could leave the name on disk without the content, or neither.
         EXPECT_EQ(f.files.calls(FileOp::flush, "levels.tmp"), 1);
         EXPECT_EQ(f.files.calls(FileOp::flush_folder, std::string(kNew)), 1);
       }},
      {"second run, live package untouched",
       [](Fixture& f) {
         f.put_backup(kNew, f.original);
         f.record.backups[std::string(kNew)] = Backup{f.original_sha, file_fingerprint(f.files, f.live)};
       },
       "original",
       [&](Fixture& f, const State& before) {
         unchanged(f, before);
         EXPECT_EQ(f.files.calls(FileOp::open_read), 0) << "no file is read";
       }},
      {"seen before as the original, the time since touched",
       [](Fixture& f) {
         f.put_backup(kNew, f.original);
         // One byte and one nanosecond can't match the live file, so it has to be hashed. The hash
         // equals the recorded one, so just the fingerprint is refreshed and the backup is not
         // written again.
         f.record.backups[std::string(kNew)] = Backup{f.original_sha, Fingerprint{1, 1}};
       },
       "original",
       [](Fixture& f, const State&) {
         EXPECT_EQ(f.record.backups.at(std::string(kNew)).live, file_fingerprint(f.files, f.live));
         EXPECT_EQ(f.files.calls(FileOp::open_write), 0);
       }},
      {"record deleted after a deployment",
       [](Fixture& f) {
         f.deploy_under(kNew);
         f.record = State{};
       },
       std::string(kUnaccountedMessage),
       [&](Fixture& f, const State& before) {
         unchanged(f, before);
         EXPECT_EQ(f.files.calls(FileOp::open_write), 0) << "nothing is copied";
       }},
      {"backups folder deleted after a deployment",
       [](Fixture& f) {
         f.deploy_under(kNew);
         // The record survives and identifies the live package, but copying that package now would
         // store custom levels as the original.
         fs::remove_all(f.app / "backups");
       },
       std::string(kCopyMissingMessage), unchanged},
      {"deployment's package under the same build", [](Fixture& f) { f.deploy_under(kNew); }, "deployed",
       unchanged},
      {"the game's executable updated while the package is deployment's", [](Fixture& f) { f.deploy_under(kOld); },
       "deployed",
       [&](Fixture& f, const State& before) {
         // The copy for kNew can't come from the live package, which is the deployed one, so it is
         // taken from kOld's backup. The entry is carried over whole, with the original's
         // fingerprint, and kOld keeps its own, which makes two entries.
         backup_is_original(f, kNew);
         EXPECT_EQ(f.record.backups.at(std::string(kNew)), before.backups.at(std::string(kOld)));
         EXPECT_EQ(f.record.backups.size(), 2u);
       }},
      {"another build's copy that isn't the original is refused",
       [](Fixture& f) {
         f.deploy_under(kOld);
         auto damaged = f.original;
         // One flipped bit leaves the size as it was, so comparing hashes is what exposes the
         // damage.
         damaged[100] ^= 1;
         f.put_backup(kOld, damaged);
       },
       "the copy of levels.package doesn't match the original",
       [](Fixture& f, const State& before) {
         EXPECT_EQ(f.record, before) << "nothing recorded";
         EXPECT_FALSE(fs::exists(f.app / "backups" / std::string(kNew) / "levels.package"));
         EXPECT_FALSE(fs::exists(f.app / "backups" / std::string(kNew) / "levels.tmp"));
       }},
      {"another build's copy without its record",
       [](Fixture& f) {
         f.deploy_under(kOld);
         f.record.backups.clear();
       },
       "the original levels.package wasn't recorded",
       [](Fixture& f, const State& before) {
         EXPECT_EQ(f.record, before);
         EXPECT_FALSE(fs::exists(f.app / "backups" / std::string(kNew)));
       }},
      {"the original restored by Steam after a deployment",
       [](Fixture& f) {
         f.deploy_under(kNew);
         testing::write_file_bytes(f.live, f.original);
         f.record.backups.clear();  // so only `replaces` can account for it
       },
       "original", unchanged},
      {"backup file kept but its record lost",
       [](Fixture& f) { f.put_backup(kNew, testing::bytes_of("stale")); }, "original",
       [&](Fixture& f, const State&) {
         // A file with no entry counts for nothing: the live package holds no custom levels, so it
         // is copied over the stale bytes and recorded.
         backup_is_original(f, kNew);
         EXPECT_EQ(f.record.backups.at(std::string(kNew)).sha256, f.original_sha);
       }},
      {"backup file deleted while the live package is untouched",
       [](Fixture& f) {
         // The fingerprint matches, yet that alone must not end the work: the missing backup has
         // to be made again from the live package.
         f.record.backups[std::string(kNew)] = Backup{f.original_sha, file_fingerprint(f.files, f.live)};
       },
       "original", [&](Fixture& f, const State&) { backup_is_original(f, kNew); }},
      {"a folder where the backup belongs isn't trusted",
       [](Fixture& f) {
         // This makes a folder at the very path the backup file should have, so the finished copy
         // can't take its place.
         fs::create_directories(f.backup(kNew));
         f.record.backups[std::string(kNew)] = Backup{f.original_sha, file_fingerprint(f.files, f.live)};
       },
       "Is a directory", [](Fixture& f, const State&) {
         EXPECT_FALSE(fs::exists(fs::path(f.backup(kNew)).replace_extension("tmp")));
       }},
      {"a live package that can't be read",
       [](Fixture& f) { fs::remove(f.live); },
       "", [](Fixture&, const State&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.prepare(f);
    // Taken after prepare, so that comparing with it shows what securing itself changed and not
    // what the case set up.
    const State before = f.record;
    const auto answer = f.secure(kNew);
    if (c.answer == "original" || c.answer == "deployed") {
      ASSERT_TRUE(answer) << answer.error().text;
      EXPECT_EQ(*answer, c.answer == "original" ? f.original_sha : f.deployed_sha);
    } else if (c.answer.empty()) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().text,
                "can't read " + f.live.string() + ": No such file or directory");
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().text, c.answer);
    }
    c.check(f, before);
  }
}

TEST(SecureOriginalPackage, FileFailuresLeaveNoCopyAndNoRecord) {
  struct Case {
    const char* what;
    FileFault fault;
    std::string message;
  };
  // Changes the finished levels.tmp at its flush without changing its size, which shows that the
  // copy is hashed after it was flushed and not just while being written.
  const auto flip_a_byte = [](const fs::path& path) {
    auto bytes = read_file_bytes(path);
    bytes[10] ^= 0xff;
    testing::write_file_bytes(path, bytes);
  };
  const Case cases[] = {
      {"the copy fails", {FileOp::copy, "levels.tmp", ENOSPC}, "can't copy levels.package: No space left on device"},
      {"the copy changes one byte", {FileOp::flush, "levels.tmp", 0, 0, -1, flip_a_byte},
       "the copy of levels.package doesn't match the original"},
      {"the rename fails", {FileOp::rename, "levels.tmp", EIO}, "Input/output error"},
      {"the folder can't be made", {FileOp::create_folders, std::string(kNew), EACCES}, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.files.add(c.fault);
    const auto answer = f.secure(kNew);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, c.message);
    EXPECT_TRUE(f.record.backups.empty());
    EXPECT_FALSE(fs::exists(f.backup(kNew)));
    EXPECT_FALSE(fs::exists(fs::path(f.backup(kNew)).replace_extension("tmp")));
  }
}

TEST(FileFingerprint, SizeAndNanosecondsOrNone) {
  testing::ScratchFolder scratch;
  testing::FaultyFiles files;
  const fs::path file = scratch / "f";
  testing::write_file_bytes(file, testing::bytes_of("12345"));
  using std::chrono::file_clock;
  using std::chrono::nanoseconds;
  using std::chrono::sys_time;
  // This is 1.7 billion seconds plus 123456789 ns: the fingerprint must keep all nine decimal
  // digits, since rounding to seconds would miss a rewrite within the same second.
  fs::last_write_time(file, file_clock::from_sys(sys_time<nanoseconds>(nanoseconds(1700000000123456789))));
  EXPECT_EQ(file_fingerprint(files, file), (Fingerprint{5, static_cast<u128>(1700000000123456789u)}));
  fs::last_write_time(file, file_clock::from_sys(sys_time<nanoseconds>(nanoseconds(-5'000'000'000))));
  EXPECT_EQ(file_fingerprint(files, file), std::nullopt) << "before 1970";
  EXPECT_EQ(file_fingerprint(files, scratch / "missing"), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::game::deploy
