/*
 * Runs back_up_save and prune_backups on real folders under a scratch root and compares what is on
 * the disk afterwards, so names, contents and leftovers count as much as the returned outcome. A
 * scenario writes a save and some earlier backups, calls the function with a fixed time, then
 * reads the trees back. Failures and outside writes come from FaultyFiles, which picks an
 * operation by its kind and the end of its path. Separate scenarios use separate Places, so state
 * carries over only where a test calls back_up_save repeatedly on one.
 */
#include "game/saves/back_up.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/saves/names.h"
#include "game/saves/record.h"
#include "testing/faulty_files.h"
#include "testing/save_trees.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::FileMap;
using testing::FileOp;

// kNow and S are one moment in two forms: back_up_save turns the first into the second for the
// folder's name and the record's stamp, so they must change together. Seeded stamps such as
// 18-05-01 sort before it.
const auto kNow = sys_days{2031y / 4 / 7} + 18h + 5min + 9s;
const std::string S = "2031-04-07T18-05-09Z";

// Only names the paths; a scenario creates what it needs, so an untouched Place has neither a save
// nor a backups folder. `root` must stay first because the other initializers use it, and
// `replaced` must be the save's own name plus the suffix that back_up_save looks for beside it.
struct Place {
  testing::ScratchFolder root{"tessaloom-backup"};
  fs::path save = root / "Saved Games/Gloamreach";
  fs::path backups = root / "data/save-backups";
  fs::path replaced = root / "Saved Games/Gloamreach.vqz-replaced";
};

// Keeps only the last component of a backup's path, so the scratch root stays out of the expected
// texts. An error's text is kept whole and may still contain full paths.
std::string outcome_text(const Result<BackupOutcome>& outcome) {
  if (!outcome) return "error: " + outcome.error().text;
  if (const auto* c = std::get_if<Created>(&*outcome)) return "created " + c->folder.filename().string();
  if (const auto* a = std::get_if<AlreadyBackedUp>(&*outcome)) return "already " + a->folder.filename().string();
  return "no save";
}

TEST(BackUpSave, TakesNamesAndSkipsBackupsAsTheEdgeCasesSay) {
  const FileMap a = testing::small_save("a");
  const FileMap b = testing::small_save("b");
  struct Case {
    const char* what;
    std::function<void(Place&)> setup;
    bool clean;
    std::string outcome;
    std::set<std::string> backups_after;  // entries of the backups folder
  };
  const std::string older = "2031-04-07T18-05-01Z";
  const Case cases[] = {
      {"no save folder", [](Place&) {}, false, "no save", {}},
      {"a first backup", [&](Place& p) { testing::write_files(p.save, a); }, false, "created " + S, {S}},
      {"an empty save", [&](Place& p) { fs::create_directories(p.save); }, false, "created " + S, {S}},
      {"unchanged since the newest",
       [&](Place& p) {
         // The seeded record carries the digest of `a`, so back_up_save returns before it creates
         // or prunes anything, and kNow never becomes a name.
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, older, {.files = a});
       },
       false, "already " + older, {older}},
      {"changed within the same second: S-002",
       [&](Place& p) {
         // S is taken by a backup with other contents: a new backup is due, and its name needs a
         // number to stay unique and to sort after S.
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, S, {.files = b});
       },
       false, "created " + S + "-002", {S, S + "-002"}},
      {"the third of a second: S-003",
       [&](Place& p) {
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, S, {.files = b});
         testing::write_backup(p.backups, S + "-002", {.files = b});
       },
       false, "created " + S + "-003", {S, S + "-002", S + "-003"}},
      {"a stale work folder counts and is removed by the pruning",
       [&](Place& p) {
         // The naming looks at every entry, work folders included, so -004.tmp leads to -005
         // although no finished backup of that second exists. The second leftover ends in the
         // record's work suffix, which prune_backups tries before the plain ".tmp"; both strip
         // down to a made backup's name and go.
         testing::write_files(p.save, a);
         testing::write_files(p.backups / (S + "-004.tmp"), b);
         testing::write_files(p.backups, {{older + ".snapshot.tmp", "{"}});
       },
       false, "created " + S + "-005", {S + "-005"}},
      {"identical only to an older backup",
       [&](Place& p) {
         // Only the newest made backup is compared. Going back to the contents of an older one
         // therefore gives a new backup, and the newest always shows the save's latest state.
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, "2031-04-07T18-05-01Z", {.files = a});
         testing::write_backup(p.backups, "2031-04-07T18-05-02Z", {.files = b});
       },
       false, "created " + S, {"2031-04-07T18-05-01Z", "2031-04-07T18-05-02Z", S}},
      {"the newest has no readable record",
       [&](Place& p) {
         // A cut-off record reads as no info, so there is no digest to compare and the save is
         // copied again even though the files are equal. The folder itself still counts as a made
         // backup and stays.
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, older, {.files = a, .record = "{\"created\":"});
       },
       false, "created " + S, {older, S}},
      {"strays are neither compared nor removed",
       [&](Place& p) {
         testing::write_files(p.save, a);
         testing::write_backup(p.backups, older, {.files = a});
         // "notes" sorts after every stamp and has a readable record with another digest. Were it
         // not filtered out by name, it would pass for the newest backup and force a needless
         // copy.
         testing::write_backup(p.backups, "notes", {.files = b, .created = S});
         testing::write_backup(p.backups, "zz-mine", {.files = b, .no_record = true});
         testing::write_files(p.backups, {{"readme.txt", "mine"}});
       },
       false, "already " + older, {older, "notes", "zz-mine", "readme.txt"}},
      {"a linked folder is no backup",
       [&](Place& p) {
         testing::write_files(p.save, a);
         // The link's target is a complete backup of this very save, kept outside the backups
         // folder. Following the link would give "already"; since its entry isn't of kind folder,
         // a new backup is made and the link stays.
         testing::write_backup(p.root.path(), older, {.files = a});
         fs::create_directories(p.backups);
         fs::create_directory_symlink(p.root / older, p.backups / older);
       },
       false, "created " + S, {older, S}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    c.setup(p);
    const FileMap save_before = testing::read_files(p.save);
    auto outcome = back_up_save(platform::system_files(), p.save, p.backups, c.clean, kNow);
    EXPECT_EQ(outcome_text(outcome), c.outcome);
    // With no save, back_up_save returns before it creates the backups folder, so a missing folder
    // counts as an empty one.
    EXPECT_EQ(fs::exists(p.backups) ? testing::names_in(p.backups) : std::set<std::string>{}, c.backups_after);
    EXPECT_EQ(testing::read_files(p.save), save_before) << "the save is only read";
    if (outcome && std::holds_alternative<Created>(*outcome)) {
      const fs::path folder = std::get<Created>(*outcome).folder;
      FileMap expected = save_before;
      // The record's stamp is S even in a folder named S-002, because the number belongs to the
      // name alone. The file count and the digest cover the save's files without the record; an
      // empty save gives a count of 0.
      expected["snapshot.json"] = record_text({S, save_before.size(), testing::digest_of(save_before), c.clean});
      EXPECT_EQ(testing::read_files(folder), expected) << "a faithful copy and its record";
    }
  }
}

// The three calls share one Place and build on each other: not asked, asked with a failing
// rewrite, asked with a working one. The save stays equal to the newest backup throughout, so only
// its record may change.
TEST(BackUpSave, MarksTheNewestCleanWhenAskedAndLeavesItOtherwise) {
  Place p;
  const FileMap a = testing::small_save("a");
  testing::write_files(p.save, a);
  const fs::path newest = testing::write_backup(p.backups, S, {.files = a, .clean = false});
  const std::string unmarked = testing::read_text_file(newest / "snapshot.json");

  EXPECT_EQ(outcome_text(back_up_save(platform::system_files(), p.save, p.backups, false, kNow)), "already " + S);
  EXPECT_EQ(testing::read_text_file(newest / "snapshot.json"), unmarked);
  testing::FaultyFiles failing;
  failing.fail(FileOp::rename, "snapshot.json");
  EXPECT_EQ(outcome_text(back_up_save(failing, p.save, p.backups, true, kNow)), "already " + S)
      << "a failed rewrite is passed over";
  EXPECT_EQ(testing::read_text_file(newest / "snapshot.json"), unmarked);
  // The rewrite goes through a work file beside the backup; a failed rename must not leave that
  // file behind.
  EXPECT_EQ(testing::names_in(p.backups), std::set<std::string>{S});

  EXPECT_EQ(outcome_text(back_up_save(platform::system_files(), p.save, p.backups, true, kNow)), "already " + S);
  EXPECT_EQ(testing::read_text_file(newest / "snapshot.json"),
            record_text({S, a.size(), testing::digest_of(a), true}));
  EXPECT_EQ(testing::names_in(p.backups), std::set<std::string>{S});
}

TEST(BackUpSave, PutsASaveLeftAsideBackOnlyWhenItIsTheNewestBackup) {
  const FileMap a = testing::small_save("a");
  const FileMap b = testing::small_save("b");
  {
    SCOPED_TRACE("matching the newest, beside a stray folder that sorts after it");
    Place p;
    testing::write_files(p.replaced, a);
    testing::write_backup(p.backups, S, {.files = a});
    // If "notes" were taken for the newest backup, its digest of `b` would not match and the save
    // would stay aside. Once put back, the save is digested again and found equal to S, hence
    // "already".
    testing::write_backup(p.backups, "notes", {.files = b});
    EXPECT_EQ(outcome_text(back_up_save(platform::system_files(), p.save, p.backups, false, kNow)), "already " + S);
    EXPECT_EQ(testing::read_files(p.save), a);
    EXPECT_FALSE(fs::exists(p.replaced));
  }
  {
    SCOPED_TRACE("matching an older backup only");
    Place p;
    testing::write_files(p.replaced, a);
    testing::write_backup(p.backups, "2031-04-07T18-05-01Z", {.files = a});
    // The newest backup holds `b`, so the folder left aside is not the latest known save. It stays
    // untouched under its own name, and the run reports that there is no save.
    testing::write_backup(p.backups, "2031-04-07T18-05-02Z", {.files = b});
    EXPECT_EQ(outcome_text(back_up_save(platform::system_files(), p.save, p.backups, false, kNow)), "no save");
    EXPECT_EQ(testing::read_files(p.replaced), a);
  }
  {
    SCOPED_TRACE("the save is there");
    Place p;
    testing::write_files(p.save, b);
    // The folder left aside does match the newest backup here, so it is the save's presence alone
    // that stops the rename from being tried.
    testing::write_files(p.replaced, a);
    testing::write_backup(p.backups, "2031-04-07T18-05-01Z", {.files = a});
    EXPECT_EQ(outcome_text(back_up_save(platform::system_files(), p.save, p.backups, false, kNow)), "created " + S);
    EXPECT_EQ(testing::read_files(p.save), b);
    EXPECT_EQ(testing::read_files(p.replaced), a);
  }
  {
    SCOPED_TRACE("the rename back fails: the backup goes on");
    Place p;
    testing::write_files(p.replaced, a);
    testing::write_backup(p.backups, S, {.files = a});
    testing::FaultyFiles files;
    // put_back_replaced drops the error, the save is still absent, and the outcome is the same as
    // if nothing had been left aside.
    files.fail(FileOp::rename, ".vqz-replaced");
    EXPECT_EQ(outcome_text(back_up_save(files, p.save, p.backups, false, kNow)), "no save");
    EXPECT_EQ(testing::read_files(p.replaced), a);
  }
}

TEST(BackUpSave, AFailedStepLeavesNoBackupAndNoWorkFolder) {
  const FileMap a = testing::small_save("a");
  struct Case {
    const char* what;
    testing::FileFault fault;
    std::string error;
  };
  const std::string work = S + ".tmp";
  // The faults follow the order of the steps, from listing the save to the final rename. Reading
  // back the copy gives the same message as reading the save, because save_digest does both. SAVE
  // and BACKUPS stand for paths known only once a Place exists.
  const Case cases[] = {
      {"the save can't be listed", {FileOp::list, "Gloamreach/profiles"},
       "can't read SAVE/profiles: Permission denied"},
      {"a file of the save can't be digested", {FileOp::read, "Gloamreach/top.txt", EIO},
       "can't read the save's top.txt: Input/output error"},
      {"the backups folder can't be made", {FileOp::create_folders, "save-backups", EROFS},
       "can't create BACKUPS: Read-only file system"},
      {"the work folder can't be made", {FileOp::create_folder, work, ENOSPC}, "No space left on device"},
      {"a folder inside it can't be made", {FileOp::create_folder, work + "/profiles/one", ENOSPC},
       "No space left on device"},
      {"a file can't be copied", {FileOp::copy, work + "/default/options.ini", ENOSPC},
       "can't copy the save's default/options.ini: No space left on device"},
      {"a copy can't be created", {FileOp::open_write, work + "/top.txt", EACCES},
       "can't copy the save's top.txt: Permission denied"},
      {"the record can't be written", {FileOp::write, work + "/snapshot.json", ENOSPC}, "No space left on device"},
      {"the copy can't be read back", {FileOp::read, work + "/top.txt", EIO},
       "can't read the save's top.txt: Input/output error"},
      {"the file system can't be flushed", {FileOp::flush_file_system, work, EIO}, "Input/output error"},
      {"the final rename fails", {FileOp::rename, work, EXDEV}, "Invalid cross-device link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    testing::write_files(p.save, a);
    testing::FaultyFiles files;
    files.add(c.fault);
    auto outcome = back_up_save(files, p.save, p.backups, false, kNow);
    std::string expected = c.error;
    if (auto at = expected.find("SAVE"); at != std::string::npos) expected.replace(at, 4, p.save.string());
    if (auto at = expected.find("BACKUPS"); at != std::string::npos) expected.replace(at, 7, p.backups.string());
    EXPECT_EQ(outcome_text(outcome), "error: " + expected);
    // Faults that strike before create_folders leave no backups folder at all; later ones may
    // leave it, but empty.
    EXPECT_TRUE(!fs::exists(p.backups) || fs::is_empty(p.backups)) << "left: " << ::testing::PrintToString(testing::names_in(p.backups));
    EXPECT_EQ(testing::read_files(p.save), a);
  }
}

TEST(BackUpSave, ASaveChangedBetweenDigestAndCopyFailsTheBackup) {
  Place p;
  testing::write_files(p.save, testing::small_save("a"));
  testing::FaultyFiles files;
  // The game writes the file just as it is copied.
  files.add({.op = FileOp::copy, .path_ends_with = "Gloamreach/top.txt", .times = 1,
             .action = [&](const fs::path&) { std::ofstream(p.save / "top.txt", std::ios::app) << "!"; }});
  EXPECT_EQ(outcome_text(back_up_save(files, p.save, p.backups, false, kNow)),
            "error: the save changed while it was being copied");
  EXPECT_TRUE(fs::is_empty(p.backups));
}

TEST(BackUpSave, AnExistingWorkFolderIsNeverReused) {
  Place p;
  testing::write_files(p.save, testing::small_save("a"));
  testing::FaultyFiles files;
  // Appears between the naming and the work folder's creation.
  files.add({.op = FileOp::create_folder, .path_ends_with = S + ".tmp", .times = 1,
             .action = [&](const fs::path& work) { testing::write_files(work, {{"theirs", "x"}}); }});
  // Creating the folder fails before build_backup starts, and that path returns without
  // remove_all, so the other folder's contents survive.
  EXPECT_EQ(outcome_text(back_up_save(files, p.save, p.backups, false, kNow)), "error: File exists");
  EXPECT_EQ(testing::read_files(p.backups / (S + ".tmp")), (FileMap{{"theirs", "x"}}));
}

TEST(PruneBackups, KeepsTheNewestTwentyAndTheOldestAndNewestClean) {
  Place p;
  std::vector<std::string> names;
  for (int i = 0; i < 23; ++i) {
    names.push_back(testing::stamp_at(i));
    // Of 23 backups, the oldest three, 0 to 2, are beyond the newest 20. Number 0 is both the
    // oldest and the newest clean one and stays; 1 and 2 go.
    testing::write_backup(p.backups, names.back(), {.files = {{"n", std::to_string(i)}}, .clean = i == 0});
  }
  testing::write_backup(p.backups, "notes", {.files = {{"n", "mine"}}});
  // Ends in the work suffix, but "notes" without it is no made backup's name, so the pruning
  // passes it over.
  testing::write_files(p.backups, {{"notes.tmp/x", "mine too"}});
  prune_backups(platform::system_files(), p.backups);
  std::set<std::string> expected(names.begin() + 3, names.end());
  expected.insert({names[0], "notes", "notes.tmp"});
  EXPECT_EQ(testing::names_in(p.backups), expected);

  // Clean ones among the older: the oldest and the newest of them stay.
  Place q;
  // Of 26 backups, 0 to 5 are beyond the newest 20. Clean are 1, 2 and 4: the outer two stay,
  // while 2 goes although it is clean, together with 0, 3 and 5.
  for (int i = 0; i < 26; ++i) {
    testing::write_backup(q.backups, testing::stamp_at(i), {.files = {{"n", std::to_string(i)}},
                                                            .clean = i == 1 || i == 2 || i == 4});
  }
  prune_backups(platform::system_files(), q.backups);
  std::set<std::string> kept{testing::stamp_at(1), testing::stamp_at(4)};
  for (int i = 6; i < 26; ++i) kept.insert(testing::stamp_at(i));
  EXPECT_EQ(testing::names_in(q.backups), kept);
}

}  // namespace
}  // namespace tessaloom::game::saves
