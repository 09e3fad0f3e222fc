/*
 * Checks the page's rows as one JSON text, so a change in order, in key order or in a fallback
 * shows up in a single comparison. The scratch folder itself serves as the backups folder and
 * mixes proper backups with entries that must not be listed. Folders that can't be listed are
 * tested apart.
 */
#include "game/saves/backup_list.h"

#include <gtest/gtest.h>

#include "testing/save_trees.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;

TEST(ListSaveBackups, GivesTheRowsNewestFirstInTheirKeyOrder) {
  testing::ScratchFolder backups;
  // These two entries come out as "solved":1 and "custom":1; the backups without a status file
  // give a null progress.
  const std::string status = testing::status_bytes({.entries = {{"garden_01", true}, {"vqz_1", false}}});
  const std::string t1 = testing::stamp_at(1), t2 = testing::stamp_at(2), t3 = testing::stamp_at(3);
  testing::write_backup(backups.path(), t1, {.files = {{"default/Status.sokoban_status", status}}, .clean = true});
  testing::write_backup(backups.path(), t1 + "-002", {.files = {{"a", "1"}}, .no_record = true});
  // The record's time wins over the name's; a record without a stamp falls back to the name.
  testing::write_backup(backups.path(), t2, {.files = {{"a", "1"}}, .created = t3});
  testing::write_backup(backups.path(), t3, {.files = {{"a", "1"}}, .created = "yesterday"});
  // Left out: no time anywhere; not folders; work folders; links.
  testing::write_backup(backups.path(), "notes", {.files = {{"a", "1"}}, .no_record = true});
  testing::write_files(backups.path(), {{"2031-04-07T18-05-04Z", "a file"}, {testing::stamp_at(5) + ".tmp/a", "1"}});
  // The link leads to a backup with a good record, so it would add a row if links were followed.
  fs::create_directory_symlink(backups / t1, backups / testing::stamp_at(6));
  // The name gives no time but the record does, so this folder gets a row. It comes first because
  // "s" sorts after the digits: rows are ordered by name, not by created, which is why two rows
  // can share 18:05:03.
  testing::write_backup(backups.path(), "stray", {.files = {{"a", "1"}}, .created = testing::stamp_at(7)});

  Json rows = Json::array();
  for (const auto& row : list_save_backups(platform::system_files(), backups.path())) {
    rows.push_back(save_backup_json(row));
  }
  EXPECT_EQ(rows.dump(),
            R"([{"name":"stray","created":"2031-04-07T18:05:07Z","progress":null,"clean":false},)"
            R"({"name":"2031-04-07T18-05-03Z","created":"2031-04-07T18:05:03Z","progress":null,"clean":false},)"
            R"({"name":"2031-04-07T18-05-02Z","created":"2031-04-07T18:05:03Z","progress":null,"clean":false},)"
            R"({"name":"2031-04-07T18-05-01Z-002","created":"2031-04-07T18:05:01Z","progress":null,"clean":false},)"
            R"({"name":"2031-04-07T18-05-01Z","created":"2031-04-07T18:05:01Z","progress":{"solved":1,"custom":1},"clean":true}])");
}

TEST(ListSaveBackups, AnAbsentOrUnreadableFolderListsNothing) {
  testing::ScratchFolder scratch;
  EXPECT_TRUE(list_save_backups(platform::system_files(), scratch / "nowhere").empty());
  // A plain file in the folder's place makes the listing fail, which gives no rows, just as an
  // absent folder does.
  testing::write_files(scratch.path(), {{"save-backups", "a file"}});
  EXPECT_TRUE(list_save_backups(platform::system_files(), scratch / "save-backups").empty());
}

}  // namespace
}  // namespace tessaloom::game::saves
