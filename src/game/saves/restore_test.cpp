/*
 * Runs real restores in scratch folders, with chosen file operations made to fail, and checks the
 * error text, the save's files and what is left beside the save. Place builds one save and two
 * backups, and its restore overloads pass them to restore_save with a fixed time. The swap under
 * test copies the backup to .vqz-restore, renames the save to .vqz-replaced, renames the copy in,
 * then renames the old save to .vqz-discarded, where it waits for remove_discarded_save. When the
 * save can't be renamed, the files are overwritten in place instead, and a failure there is rolled
 * back.
 */
#include "game/saves/restore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/saves/back_up.h"
#include "game/saves/backup_list.h"
#include "game/saves/names.h"
#include "testing/faulty_files.h"
#include "testing/recorded_log.h"
#include "testing/save_trees.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using platform::GameRunning;
using testing::FileMap;
using testing::FileOp;

// A fixed time makes backup names predictable: this one gives kSafety, and an hour later gives
// "2031-04-07T19-30-00Z".
const auto kNow = sys_days{2031y / 4 / 7} + 18h + 30min;
const std::string kSafety = "2031-04-07T18-30-00Z";  // the safety backup's name
const std::string kChosen = testing::stamp_at(1);

// One save with two finished backups, kept in a scratch folder of its own so that a test can use
// two Places at once. The root is declared first because the other paths are built from it, and
// members are initialised in the order they are declared. Tests that change the save on disk
// change old_save to match, so it stays the expected content after a failed restore.
struct Place {
  Place() {
    testing::write_files(save, old_save);
    testing::write_backup(backups, testing::stamp_at(0), {.files = testing::small_save("zero")});
    testing::write_backup(backups, kChosen, {.files = chosen});
  }
  Status restore(platform::Files& files, std::string_view name = kChosen, GameRunning running = GameRunning::no) {
    // The true is the clean flag, which the first test finds again in the safety backup's info.
    // The callback answers with a fixed state, standing in for a look at the running processes.
    return restore_save(files, save, backups, name, true, kNow, [running] { return running; });
  }
  Status restore(std::string_view name = kChosen) { return restore(platform::system_files(), name); }
  // Names next to the save, the save's own included. A lone "Gloamreach" therefore means that no
  // copy, replaced or discarded folder was left behind.
  std::set<std::string> beside() { return testing::names_in(save.parent_path()); }
  std::set<std::string> backup_names() { return testing::names_in(backups); }

  testing::ScratchFolder root{"tessaloom-restore"};
  fs::path save = root / "Saved Games/Gloamreach";
  fs::path backups = root / "data/save-backups";
  // These three siblings share the save's parent folder, so the swap can be made of renames within
  // one folder rather than copies.
  fs::path restoring = root / "Saved Games/Gloamreach.vqz-restore";
  fs::path replaced = root / "Saved Games/Gloamreach.vqz-replaced";
  fs::path discarded = root / "Saved Games/Gloamreach.vqz-discarded";
  // The chosen backup has a file the old save lacks and lacks one it has.
  FileMap old_save = [] {
    FileMap m = testing::small_save("old");
    m["only-old/deep/x.txt"] = "goes";
    return m;
  }();
  FileMap chosen = [] {
    FileMap m = testing::small_save("new");
    m["only-new.txt"] = "comes";
    return m;
  }();
};

TEST(RestoreSave, SwapsTheVerifiedCopyInAndKeepsTheOldSaveAsTheNewestBackup) {
  Place p;
  testing::RecordedLog log;
  testing::FaultyFiles files;
  ASSERT_TRUE(p.restore(files));
  EXPECT_EQ(testing::read_files(p.save), p.chosen);
  EXPECT_EQ(p.backup_names(), (std::set<std::string>{testing::stamp_at(0), kChosen, kSafety}));
  FileMap safety = testing::read_files(p.backups / kSafety);
  // The record belongs to the backup, not to the save, so it has to go before the two file maps
  // can be equal.
  safety.erase("snapshot.json");
  EXPECT_EQ(safety, p.old_save);
  // The folders are expected oldest first, so back() is the safety backup: kNow is later than the
  // two backups that Place made.
  const auto listed = list_backup_folders(platform::system_files(), p.backups);
  EXPECT_TRUE(listed.back().info && listed.back().info->clean) << "clean goes to the safety backup";
  // Without this flush a power cut after the renames could leave a save whose names are in place
  // but whose contents never reached the disk.
  EXPECT_EQ(files.calls(FileOp::flush_file_system, ".vqz-restore"), 1) << "the copy reaches the disk before the swap";
  EXPECT_TRUE(log.lines().empty());

  // The replaced save waits beside the save until it is removed after the answer.
  EXPECT_EQ(p.beside(), (std::set<std::string>{"Gloamreach", "Gloamreach.vqz-discarded"}));
  EXPECT_EQ(testing::read_files(p.discarded), p.old_save);
  // Removal is a separate call, so the caller can answer first and delete afterwards. It takes the
  // save's path and finds the discarded folder from that.
  remove_discarded_save(files, p.save);
  EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
  EXPECT_EQ(testing::read_files(p.save), p.chosen);
}

TEST(RestoreSave, ALeftOverReplacedSaveIsRemovedByTheNextBackupOrRestore) {
  {
    SCOPED_TRACE("the next restore");
    Place p;
    ASSERT_TRUE(p.restore());
    ASSERT_EQ(testing::read_files(p.discarded), p.old_save) << "the application ended before removing it";
    // Before this call the save holds `chosen` and the discarded folder holds `old_save`. The
    // second restore has to clear that folder before it can use the name again, and then sets
    // aside the `chosen` files it replaced.
    ASSERT_TRUE(p.restore());
    EXPECT_EQ(testing::read_files(p.discarded), p.chosen) << "the left-over went; this one replaced the second";
  }
  {
    SCOPED_TRACE("the next backup");
    Place p;
    ASSERT_TRUE(p.restore());
    // An hour later than the restore, so this backup can't share a name with the safety backup
    // taken at kNow.
    ASSERT_TRUE(back_up_save(platform::system_files(), p.save, p.backups, false, kNow + 1h));
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
  }
  {
    SCOPED_TRACE("the replaced save can't be renamed out of the way: it goes at once");
    Place p;
    testing::FaultyFiles files;
    // Only the last rename fails here. The new save is already in place by then, so the restore
    // still succeeds, and the old files are deleted within the call instead of waiting for
    // remove_discarded_save.
    files.fail(FileOp::rename, "Gloamreach.vqz-discarded", ENOTEMPTY);
    ASSERT_TRUE(p.restore(files));
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
    EXPECT_EQ(testing::read_files(p.save), p.chosen);
  }
}

// A save folder the player linked elsewhere (a synced folder, another disk).
TEST(RestoreSave, ALinkedSaveIsRestoredIntoTheLinksTargetAndStaysLinked) {
  struct Case {
    const char* what;
    std::function<fs::path(Place&, const fs::path& target)> link_to;  // what the save's link holds
  };
  const Case cases[] = {
      {"absolute", [](Place&, const fs::path& target) { return target; }},
      {"relative", [](Place&, const fs::path&) { return fs::path("../elsewhere/synced/Gloamreach"); }},
      {"through a second link, written with a closing slash",
       [](Place& p, const fs::path& target) {
         // Two hops: the save's link names "second/", and "second" names the target. The closing
         // slash leaves the path with an empty file name, which save_target strips before it looks
         // at the next link.
         fs::create_directory_symlink(target, p.root / "second");
         return fs::path(p.root / "second/");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    const fs::path target = p.root / "elsewhere/synced/Gloamreach";
    fs::create_directories(target.parent_path());
    // The real files move to the target first, which frees the save's path for the link.
    fs::rename(p.save, target);
    const fs::path held = c.link_to(p, target);
    fs::create_directory_symlink(held, p.save);

    ASSERT_TRUE(p.restore());
    ASSERT_TRUE(fs::is_symlink(p.save));
    // The link's own text is compared, not where it leads, so a link rewritten to another spelling
    // of the same target would fail here.
    EXPECT_EQ(fs::read_symlink(p.save), held);
    // symlink_status doesn't follow links, so this proves that the target is a real folder and not
    // a link put in its place.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(target)));
    EXPECT_EQ(testing::read_files(target), p.chosen);
    // The sibling folders belong beside the target, not beside the link. Renames then stay within
    // the target's folder, even when the link crosses to another disk.
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
    EXPECT_EQ(testing::names_in(target.parent_path()),
              (std::set<std::string>{"Gloamreach", "Gloamreach.vqz-discarded"}));
    FileMap safety = testing::read_files(p.backups / kSafety);
    safety.erase("snapshot.json");
    EXPECT_EQ(safety, p.old_save) << "the safety backup is of the target's files";
    remove_discarded_save(platform::system_files(), p.save);
    EXPECT_EQ(testing::names_in(target.parent_path()), std::set<std::string>{"Gloamreach"});
  }
  {
    SCOPED_TRACE("a target left aside between the renames is put back there by the next backup");
    Place p;
    const fs::path target = p.root / "elsewhere/Gloamreach";
    fs::create_directories(target.parent_path());
    // The backup comes first because a set-aside folder is put back only when a backup holds its
    // files. The cases in the next test show that one without such a backup is left alone.
    ASSERT_TRUE(back_up_save(platform::system_files(), p.save, p.backups, false, kNow));
    fs::rename(p.save, p.root / "elsewhere/Gloamreach.vqz-replaced");
    fs::create_directory_symlink(target, p.save);
    ASSERT_TRUE(back_up_save(platform::system_files(), p.save, p.backups, false, kNow + 1h));
    EXPECT_TRUE(fs::is_symlink(p.save));
    EXPECT_EQ(testing::read_files(target), p.old_save);
    EXPECT_EQ(testing::names_in(target.parent_path()), std::set<std::string>{"Gloamreach"});
  }
}

// A save linked to a disk that isn't mounted: a restore there would put the
// save on the mount point, hidden once the disk is back.
TEST(RestoreSave, ALinkWhoseTargetIsMissingIsRefusedAndNothingIsMade) {
  // One way for a save's link to lead nowhere. `target` and `second` are relative to the scratch
  // root, and a null `second` makes the save's link name the target directly.
  struct Case {
    const char* what;
    const char* target;  // below the root, where the save's files would be
    const char* second;  // a link between the save's and the target, if any
    // Writes an entry named as an earlier restore's leftover beside the
    // target, which no backup holds.
    std::function<void(const fs::path& leftover)> leave = {};
  };
  const Case cases[] = {
      {"an empty mount point", "disk/Gloamreach", nullptr},
      {"no folder of the path at all", "unmounted/deep/Gloamreach", nullptr},
      {"through a second link", "disk/Gloamreach", "second"},
      {"beside another save of the leftover's name", "disk/Gloamreach", nullptr,
       [](const fs::path& at) { testing::write_files(at, testing::small_save("another")); }},
      {"beside a plain file of the leftover's name", "disk/Gloamreach", nullptr,
       [](const fs::path& at) { std::ofstream(at, std::ios::binary) << "not a save"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    // An existing but empty "disk" plays the mount point of a disk that is away. The
    // "unmounted/deep" case has not even that folder, and must not have it created.
    fs::create_directories(p.root / "disk");
    fs::remove_all(p.save);
    const fs::path target = p.root / c.target;
    const fs::path held = c.second ? p.root / c.second : target;
    if (c.second) fs::create_directory_symlink(target, held);
    if (c.leave) c.leave(target.parent_path() / "Gloamreach.vqz-replaced");
    fs::create_directory_symlink(held, p.save);
    // Both lists are needed: the file map holds files with their contents, so an empty folder made
    // by the refused calls would show up in the folder list alone.
    const auto files_before = testing::read_files(p.root.path());
    const auto folders_before = testing::folders_below(p.root.path());
    // The message names the end of the chain, not the link in between, so the case through
    // "second" expects the same wording as the direct ones.
    const std::string refusal =
        "the save folder " + p.save.string() + " is a link to " + target.string() + ", which can't be found: " +
        "No such file or directory";

    // Each case checked to its end, whatever an earlier one did.
    auto restored = p.restore();
    // Success is turned into a string so that a call that wrongly succeeds shows up as a plain
    // mismatch. Reading error() from a successful result would not do that.
    EXPECT_EQ(restored ? std::string("restored") : restored.error().text, refusal);
    auto backed_up = back_up_save(platform::system_files(), p.save, p.backups, false, kNow);
    EXPECT_EQ(backed_up ? std::string("backed up") : backed_up.error().text, refusal)
        << "never \"no save\": the save is missing, not absent";

    EXPECT_EQ(testing::read_files(p.root.path()), files_before);
    EXPECT_EQ(testing::folders_below(p.root.path()), folders_before);
    EXPECT_EQ(fs::read_symlink(p.save), held);
  }
  {
    SCOPED_TRACE("the target left aside by an earlier restore is put back and restored over");
    Place p;
    // A minute before kNow gives this backup a name of its own, different from kSafety. It also
    // makes the set-aside folder recognisable as this save's files.
    ASSERT_TRUE(back_up_save(platform::system_files(), p.save, p.backups, false, kNow - 1min));
    const fs::path target = p.root / "disk/Gloamreach";
    fs::create_directories(target.parent_path());
    fs::rename(p.save, p.root / "disk/Gloamreach.vqz-replaced");
    fs::create_directory_symlink(target, p.save);
    ASSERT_TRUE(p.restore());
    EXPECT_EQ(testing::read_files(target), p.chosen);
    EXPECT_EQ(testing::names_in(target.parent_path()),
              (std::set<std::string>{"Gloamreach", "Gloamreach.vqz-discarded"}));
  }
}

// The safety backup is skipped when the newest backup already holds the same files. Without that,
// restoring the same backup again and again would fill the list with copies.
TEST(RestoreSave, RestoringTheNewestBackupOfAnUnchangedSaveAddsNoBackup) {
  Place p;
  ASSERT_TRUE(back_up_save(platform::system_files(), p.save, p.backups, false, kNow + 1h));
  const auto before = p.backup_names();
  const std::string newest = "2031-04-07T19-30-00Z";
  ASSERT_TRUE(before.contains(newest));
  testing::FaultyFiles files;
  ASSERT_TRUE(p.restore(files, newest));
  EXPECT_EQ(testing::read_files(p.save), p.old_save);
  EXPECT_EQ(p.backup_names(), before);
  // A rename counts when the path is at either end. The first call has .vqz-replaced as its
  // destination and the second has it as its source.
  EXPECT_EQ(files.calls(FileOp::rename, ".vqz-replaced"), 2) << "the whole swap was made: aside, then out of the way";
}

TEST(RestoreSave, FindsOnlyListedBackupsByTheirExactName) {
  Place p;
  // An unfinished backup, still under its .tmp name. The folder exists and has files in it, but it
  // must not be found even when asked for by that exact name.
  testing::write_files(p.backups / (testing::stamp_at(2) + ".tmp"), p.chosen);
  for (const std::string& name : std::vector<std::string>{testing::stamp_at(9), testing::stamp_at(2) + ".tmp",
                                                         "2031-04-07t18-05-01z", ""}) {
    EXPECT_EQ(p.restore(name).error().text, "backup_not_found") << name;
  }
  fs::remove_all(p.backups / kChosen);
  EXPECT_EQ(p.restore().error().text, "backup_not_found") << "deleted since it was listed";
  EXPECT_EQ(testing::read_files(p.save), p.old_save);
  EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
}

// A folder name can be any bytes, while the list shows UTF-8 text with U+FFFD for what doesn't
// decode. The text is all a caller can send back, so the lookup has to work from it, and two
// folders can share one text.
TEST(RestoreSave, FindsABackupWhoseNameIsntUtf8ByTheTextItIsListedUnder) {
  const std::string listed = "caf\xEF\xBF\xBD";  // "caf" and U+FFFD
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> folders;  // name, the save it holds
    std::string restored;
  };
  const Case cases[] = {
      {"a Latin-1 name", {{"caf\xE9", "latin"}}, "latin"},
      {"two names of one text: the one listed first", {{"caf\xE8", "older"}, {"caf\xE9", "latin"}}, "latin"},
      {"the name that is the text itself", {{"caf\xE9", "latin"}, {listed, "literal"}}, "literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    for (const auto& [name, save] : c.folders) {
      // The shared creation stamp, later than those of Place's backups, puts these folders at the
      // front of the list and leaves their order among themselves to their names.
      testing::write_backup(p.backups, name, {.files = testing::small_save(save), .created = testing::stamp_at(4)});
    }
    const auto rows = list_save_backups(platform::system_files(), p.backups);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().name, listed);
    auto restored = p.restore(listed);
    ASSERT_TRUE(restored) << restored.error().text;
    EXPECT_EQ(testing::read_files(p.save), testing::small_save(c.restored));
  }
}

// Each row fails one step that comes before the save's files are changed. The error must name that
// step, the save must keep its old files and the half-made copy must be gone.
TEST(RestoreSave, EveryFailureBeforeTheSwapLeavesTheSaveUntouched) {
  struct Case {
    const char* what;
    std::vector<testing::FileFault> faults;
    std::string error;  // PATH stands for the copy's folder
  };
  const std::string chosen = kChosen + "/";
  const Case cases[] = {
      {"the backup can't be listed", {{FileOp::list, kChosen + "/profiles"}},
       "can't read BACKUPS/" + chosen + "profiles: Permission denied"},
      {"a file of the backup can't be opened", {{FileOp::open_read, chosen + "top.txt", EIO}},
       "can't read the copy's top.txt: Input/output error"},
      {"the copy's file can't be created", {{FileOp::open_write, ".vqz-restore/top.txt", ENOSPC}},
       "can't write COPY/top.txt: No space left on device"},
      {"the bytes can't be copied", {{FileOp::copy, ".vqz-restore/only-new.txt", ENOSPC}},
       "can't write COPY/only-new.txt: No space left on device"},
      {"a folder of the copy can't be made", {{FileOp::create_folder, ".vqz-restore/profiles", EACCES}},
       "Permission denied"},
      {"the copy's folder can't be made", {{FileOp::create_folders, ".vqz-restore", EROFS}},
       "Read-only file system"},
      {"the copy can't be read back", {{FileOp::read, ".vqz-restore/top.txt", EIO}},
       "can't read the save's top.txt: Input/output error"},
      {"the safety backup fails", {{FileOp::copy, kSafety + ".tmp/top.txt", ENOSPC}},
       "can't copy the save's top.txt: No space left on device"},
      {"the copy can't be flushed", {{FileOp::flush_file_system, ".vqz-restore", EIO}}, "Input/output error"},
      {"in place: a file to overwrite can't be opened",
       {{FileOp::rename, "Saved Games/Gloamreach", EBUSY}, {FileOp::open_write, "Gloamreach/top.txt", ETXTBSY}},
       "the save's top.txt can't be changed (in use, or read-only): Text file busy"},
      {"in place: a file to remove can't be",
       {{FileOp::rename, "Saved Games/Gloamreach", EBUSY}, {FileOp::can_delete, "only-old/deep/x.txt", EROFS}},
       "the save's only-old/deep/x.txt can't be changed (in use, or read-only): Read-only file system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place p;
    testing::FaultyFiles files;
    for (const auto& fault : c.faults) files.add(fault);
    auto restored = p.restore(files);
    ASSERT_FALSE(restored);
    // COPY and BACKUPS are filled in here because the scratch folder's path is known only once
    // Place exists, after the table is built.
    std::string expected = c.error;
    if (auto at = expected.find("COPY"); at != std::string::npos) expected.replace(at, 4, p.restoring.string());
    if (auto at = expected.find("BACKUPS"); at != std::string::npos) expected.replace(at, 7, p.backups.string());
    EXPECT_EQ(restored.error().text, expected);
    EXPECT_EQ(testing::read_files(p.save), p.old_save);
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
  }
}

TEST(RestoreSave, AChangedBackupIsRefusedAndOneWithoutRecordIsRestoredWithAWarning) {
  Place p;
  // Appending changes both the size and the content of top.txt, so its digest no longer matches
  // the one in the backup's record.
  std::ofstream(p.backups / kChosen / "top.txt", std::ios::app) << " edited";
  EXPECT_EQ(p.restore().error().text, "the copy isn't as it was taken");
  EXPECT_EQ(testing::read_files(p.save), p.old_save);
  EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});

  // Without its record the backup has nothing to be compared with, so the edited top.txt is now
  // accepted and a warning is logged. The nested snapshot.json is an ordinary file of the save and
  // has to be restored with the rest.
  fs::remove(p.backups / kChosen / "snapshot.json");
  testing::write_files(p.backups / kChosen, {{"deeper/snapshot.json", "kept: only the top one is the record"}});
  testing::RecordedLog log;
  ASSERT_TRUE(p.restore());
  FileMap expected = testing::read_files(p.backups / kChosen);
  EXPECT_EQ(testing::read_files(p.save), expected);
  EXPECT_EQ(log.lines(), (std::vector<testing::LogLine>{
                             {logs::Level::warn, "tessaloom_lib::game::saves",
                              "restoring " + kChosen + ", which has no record to check it against"}}));
}

TEST(RestoreSave, ALeftOverCopyIsRemovedFirstOrTheRestoreStops) {
  Place p;
  testing::write_files(p.restoring, {{"stale.txt", "from a restore that died"}});
  ASSERT_TRUE(p.restore());
  EXPECT_EQ(testing::read_files(p.save), p.chosen) << "nothing stale joins the restored save";

  Place q;
  testing::write_files(q.restoring, {{"stale.txt", "x"}});
  testing::FaultyFiles files;
  // A copy folder that can't be cleared stops the restore early. Going on would mix stale.txt into
  // the new save.
  files.fail(FileOp::remove_all, ".vqz-restore", EBUSY);
  EXPECT_EQ(q.restore(files).error().text, "can't remove " + q.restoring.string() + ": Device or resource busy");
  EXPECT_EQ(testing::read_files(q.save), q.old_save);
  EXPECT_EQ(testing::read_files(q.restoring), (FileMap{{"stale.txt", "x"}}));
  // The two are those that Place wrote, which shows that the left-over copy is dealt with before
  // the safety backup is taken.
  EXPECT_EQ(q.backup_names().size(), 2u) << "no safety backup was taken";
}

// Not knowing whether the game runs stops the restore just as a running game does. The rename
// count of 0 shows that the save wasn't moved even for a moment.
TEST(RestoreSave, AGameFoundRunningJustBeforeTheSwapStopsIt) {
  for (const auto& [running, error] : {std::pair{GameRunning::yes, "the game is running"},
                                       std::pair{GameRunning::unknown, "the game's processes can't be listed"}}) {
    Place p;
    testing::FaultyFiles files;
    EXPECT_EQ(p.restore(files, kChosen, running).error().text, error);
    EXPECT_EQ(testing::read_files(p.save), p.old_save);
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
    EXPECT_EQ(files.calls(FileOp::rename, "Saved Games/Gloamreach"), 0);
  }
}

TEST(RestoreSave, PutsTheOldSaveBackWhenTheCopyCantMoveIn) {
  {
    SCOPED_TRACE("moved back");
    Place p;
    testing::FaultyFiles files;
    // The save has already been moved aside when this rename fails, so the path is empty until
    // .vqz-replaced is renamed back.
    files.fail(FileOp::rename, "Gloamreach.vqz-restore", EXDEV);
    EXPECT_EQ(p.restore(files).error().text, "can't put the copy in place: Invalid cross-device link");
    EXPECT_EQ(testing::read_files(p.save), p.old_save);
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
  }
  {
    SCOPED_TRACE("no save before: nothing to move back");
    Place p;
    fs::remove_all(p.save);
    // With no save to set aside, this folder can't come from the current restore. Moving it "back"
    // after the failure would turn unrelated files into the player's save.
    testing::write_files(p.replaced, {{"not ours", "x"}});  // not moved by this restore: left alone
    testing::FaultyFiles files;
    files.fail(FileOp::rename, "Gloamreach.vqz-restore", EXDEV);
    files.fail(FileOp::remove_all, "Gloamreach.vqz-replaced", EBUSY);
    EXPECT_EQ(p.restore(files).error().text, "can't put the copy in place: Invalid cross-device link");
    EXPECT_FALSE(fs::exists(p.save));
    EXPECT_EQ(testing::read_files(p.replaced), (FileMap{{"not ours", "x"}}));
  }
  {
    SCOPED_TRACE("the move back fails too");
    Place p;
    testing::FaultyFiles files;
    files.fail(FileOp::rename, "Gloamreach.vqz-restore", EXDEV);
    // Moving the save aside goes through; moving it back doesn't.
    files.add({FileOp::rename, "Gloamreach.vqz-replaced", EXDEV, 1});
    // This error stands for a save that is neither the old nor the new one, unlike the plain
    // messages, after which the old save is in its place. Here the old files survive whole under
    // .vqz-replaced.
    EXPECT_EQ(p.restore(files).error().text, "save_partly_restored");
    EXPECT_FALSE(fs::exists(p.save));
    EXPECT_EQ(testing::read_files(p.replaced), p.old_save) << "the next backup puts it back";
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach.vqz-replaced"});
  }
}

TEST(RestoreSave, RestoresInPlaceWhenTheSaveWontMoveAndRollsBackAFailedOverwrite) {
  // Makes the save folder refuse to be renamed, as one in use can, which sends the restore down
  // the in-place path.
  const auto unmovable = [](testing::FaultyFiles& files) {
    files.fail(FileOp::rename, "Saved Games/Gloamreach", EBUSY);
  };
  {
    SCOPED_TRACE("overwritten");
    Place p;
    testing::FaultyFiles files;
    unmovable(files);
    ASSERT_TRUE(p.restore(files));
    EXPECT_EQ(testing::read_files(p.save), p.chosen);
    EXPECT_EQ(testing::folders_below(p.save), (std::vector<std::string>{"default", "profiles", "profiles/one"}))
        << "emptied folders are removed";
    EXPECT_EQ(p.beside(), std::set<std::string>{"Gloamreach"});
  }
  // One fault for each kind of change made in place: writing a file, removing a file and making a
  // folder. By then other files may have changed already, so the old content has to be put back.
  for (const auto& [what, fault, error] : std::vector<std::tuple<std::string, testing::FileFault, std::string>>{
           {"a file can't be written", {FileOp::copy, "Gloamreach/only-new.txt", ENOSPC, 0, 1},
            "can't write the save's only-new.txt: No space left on device"},
           {"a file can't be removed", {FileOp::remove, "only-old/deep/x.txt", EBUSY, 0, 1},
            "can't remove the save's only-old/deep/x.txt: Device or resource busy"},
           {"a folder can't be made", {FileOp::create_folder, "Gloamreach/profiles/one", EACCES, 0, 1},
            "Permission denied"},
       }) {
    SCOPED_TRACE(what);
    Place p;
    // Taking "profiles" away makes the in-place restore create it and "profiles/one" again.
    // Otherwise the folders would exist and the create_folder fault would not be reached.
    fs::remove_all(p.save / "profiles");
    p.old_save.erase("profiles/one/slot.bin");
    testing::FaultyFiles files;
    unmovable(files);
    files.add(fault);
    EXPECT_EQ(p.restore(files).error().text, error);
    EXPECT_EQ(testing::read_files(p.save), p.old_save) << "as it was before the restore";
  }
  {
    SCOPED_TRACE("the rollback fails too");
    Place p;
    testing::FaultyFiles files;
    unmovable(files);
    // The safety backup's copy goes through; every write into the save fails.
    files.add({FileOp::copy, "Gloamreach/top.txt", ENOSPC, 1});
    EXPECT_EQ(p.restore(files).error().text, "save_partly_restored");
    FileMap safety = testing::read_files(p.backups / kSafety);
    safety.erase("snapshot.json");
    EXPECT_EQ(safety, p.old_save) << "the safety backup holds the old save";
  }
  {
    SCOPED_TRACE("a link where a file goes is never written through");
    Place p;
    testing::ScratchFolder outside;
    testing::write_files(outside.path(), {{"victim", "untouched"}});
    fs::remove(p.save / "only-old/deep/x.txt");
    p.old_save.erase("only-old/deep/x.txt");
    fs::remove(p.save / "top.txt");
    p.old_save.erase("top.txt");
    // The link points at a file outside the save. Opening it for writing in the usual way would
    // follow the link and empty that file.
    fs::create_symlink(outside / "victim", p.save / "top.txt");
    testing::FaultyFiles files;
    unmovable(files);
    // This is the system's text for ELOOP, which an open that refuses to follow links gives when
    // the last part of the path is a link.
    EXPECT_EQ(p.restore(files).error().text, "can't write the save's top.txt: Too many levels of symbolic links");
    EXPECT_EQ(testing::read_text_file(outside / "victim"), "untouched");
    // The file map leaves links out, which is why top.txt was erased from old_save above.
    EXPECT_EQ(testing::read_files(p.save), p.old_save);
  }
}

TEST(RestoreSave, WithoutASaveTheCopyIsMovedIntoPlace) {
  Place p;
  fs::remove_all(p.save);
  // A backup without files has to restore to an existing, empty folder, not to a missing save.
  testing::write_backup(p.backups, testing::stamp_at(2), {.files = {}});
  ASSERT_TRUE(p.restore(testing::stamp_at(2)));
  EXPECT_TRUE(fs::is_directory(p.save)) << "an empty backup restores to an empty save";
  EXPECT_TRUE(fs::is_empty(p.save));
  EXPECT_EQ(p.backup_names().size(), 3u) << "there was nothing to back up first";
  // Now a save exists, although an empty one, so this restore replaces a folder where the one
  // before had none.
  ASSERT_TRUE(p.restore());
  EXPECT_EQ(testing::read_files(p.save), p.chosen);
}

}  // namespace
}  // namespace tessaloom::game::saves
