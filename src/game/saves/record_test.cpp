/*
 * Checks the record's exact text, how strict its parser is, and how it is read and replaced on
 * disk. The parser gets plain strings; the disk tests use scratch folders, and FaultyFiles makes
 * one chosen operation fail so that what is left behind can be examined. Records are compared with
 * Info's defaulted equality, so all four fields count.
 */
#include "game/saves/record.h"

#include <gtest/gtest.h>

#include "testing/faulty_files.h"
#include "testing/scratch_folder.h"
#include "testing/save_trees.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
using testing::FileOp;

const std::string kDigest = "37ab6cf6b0a6772782ea5bdf3846b579fd36c02623d25b94335a1c29b9a4e357";

TEST(RecordText, IsSixLinesInTheRecordsKeyOrderWithoutAFinalNewline) {
  EXPECT_EQ(record_text({"2031-04-07T18-05-09Z", 4, kDigest, true}),
            "{\n"
            "  \"created\": \"2031-04-07T18-05-09Z\",\n"
            "  \"files\": 4,\n"
            "  \"digest\": \"" + kDigest + "\",\n"
            "  \"clean\": true\n"
            "}");
  // "x" and an empty digest come back unchanged: the parser checks the kinds of the values, not
  // their form.
  EXPECT_EQ(parse_record(record_text({"x", 0, "", false})), (Info{"x", 0, "", false}));
}

TEST(ParseRecord, NeedsAllFourKeysOnceWithTheirKinds) {
  // The arguments go in as raw JSON, so a case can pass 1.0 or a quoted number; `extra` lands
  // before the closing brace and brings its own comma.
  const auto with = [](std::string files, std::string clean = "false", std::string extra = "") {
    return "{\"created\": \"2031-04-07T18-05-09Z\", \"files\": " + files + ", \"digest\": \"" + kDigest +
           "\", \"clean\": " + clean + extra + "}";
  };
  struct Case {
    const char* what;
    std::string text;
    std::optional<Info> info;
  };
  // 18446744073709551615 is the largest 64-bit count, and one more is refused. The repeated key is
  // refused although both values are 4. The cut at 40 bytes falls inside the key "files", after
  // the whole of "created".
  const Case cases[] = {
      {"a good record", with("4"), Info{"2031-04-07T18-05-09Z", 4, kDigest, false}},
      {"the largest count", with("18446744073709551615", "true"),
       Info{"2031-04-07T18-05-09Z", 18446744073709551615u, kDigest, true}},
      {"an extra key is ignored", with("4", "false", ", \"note\": [1, {}]"), Info{"2031-04-07T18-05-09Z", 4, kDigest, false}},
      {"files as 1.0", with("1.0"), std::nullopt},
      {"files as -1", with("-1"), std::nullopt},
      {"files as text", with("\"4\""), std::nullopt},
      {"files past 64 bits", with("18446744073709551616"), std::nullopt},
      {"clean as a number", with("4", "1"), std::nullopt},
      {"a key twice", with("4", "false", ", \"files\": 4"), std::nullopt},
      {"a missing key", "{\"created\": \"x\", \"files\": 1, \"digest\": \"d\"}", std::nullopt},
      {"created as a number", "{\"created\": 1, \"files\": 1, \"digest\": \"d\", \"clean\": true}", std::nullopt},
      {"digest as null", "{\"created\": \"x\", \"files\": 1, \"digest\": null, \"clean\": true}", std::nullopt},
      {"an array", "[]", std::nullopt},
      {"a cut file", with("4").substr(0, 40), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_record(c.text), c.info) << c.what;
}

TEST(ReadRecord, ReadsTheBackupsRecordOrNothing) {
  testing::ScratchFolder folder;
  auto& files = platform::system_files();
  EXPECT_EQ(read_record(files, folder.path()), std::nullopt) << "no record";
  testing::write_files(folder.path(), {{"snapshot.json", record_text({"s", 2, kDigest, true})}});
  EXPECT_EQ(read_record(files, folder.path()), (Info{"s", 2, kDigest, true}));
  // One byte over the limit, the smallest length that is refused.
  testing::write_files(folder.path(), {{"snapshot.json", std::string(kRecordLimit + 1, ' ')}});
  EXPECT_EQ(read_record(files, folder.path()), std::nullopt) << "too long to be ours";
  // The oversized file has to go first, as a link can't be created over an existing name.
  fs::remove(folder / "snapshot.json");
  fs::create_symlink(folder / "elsewhere.json", folder / "snapshot.json");
  // The link's target holds a good record, so following the link would give an Info and fail the
  // check below.
  testing::write_files(folder.path(), {{"elsewhere.json", record_text({"s", 2, kDigest, true})}});
  EXPECT_EQ(read_record(files, folder.path()), std::nullopt) << "a link isn't followed";
}

TEST(ReplaceRecord, WritesBesideTheBackupAndRenamesOverTheRecord) {
  testing::ScratchFolder backups;
  const fs::path backup = testing::write_backup(backups.path(), testing::stamp_at(1), {.files = {{"a", "1"}}});
  const std::string before = testing::read_text_file(backup / "snapshot.json");
  Info marked{testing::stamp_at(1), 1, testing::digest_of({{"a", "1"}}), true};

  // The operations stand in the order replace_record performs them, so each round gets one step
  // further before failing. The rename comes last: until it succeeds, the old record is untouched.
  for (const FileOp op : {FileOp::open_write, FileOp::write, FileOp::flush, FileOp::rename}) {
    testing::FaultyFiles files;
    // Only paths matching the work file's suffix are meant to fail.
    files.fail(op, ".snapshot.tmp");
    EXPECT_FALSE(replace_record(files, backup, marked));
    EXPECT_EQ(testing::read_text_file(backup / "snapshot.json"), before) << "the record stays whole";
    // Listing the backups folder, not the backup, shows a leftover, since the work file is made
    // beside the backup.
    EXPECT_EQ(testing::names_in(backups.path()), std::set<std::string>{testing::stamp_at(1)})
        << "the temporary record is removed";
  }
  testing::FaultyFiles files;
  ASSERT_TRUE(replace_record(files, backup, marked));
  EXPECT_EQ(testing::read_text_file(backup / "snapshot.json"), record_text(marked));
  // The work file must not turn up in here, where it would count as one of the save's files.
  EXPECT_EQ(testing::names_in(backup), (std::set<std::string>{"a", "snapshot.json"}));
  // replace_record ignores this flush's result, so its success alone wouldn't show that the flush
  // took place.
  EXPECT_EQ(files.calls(FileOp::flush_folder, testing::stamp_at(1)), 1);
}

}  // namespace
}  // namespace tessaloom::game::saves
