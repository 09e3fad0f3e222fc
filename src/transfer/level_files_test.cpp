/*
 * Covers the file reader on real files in a scratch folder, then both commands through the command
 * table with a fake app. Dialog answers are queued before a call, and the fake keeps the dialogs
 * it was asked to show, so a test can check what the user would have seen as well as what came
 * back. The recorded log is compared too, because which outcomes are logged is part of the
 * behaviour.
 */
#include "transfer/level_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/scratch_folder.h"

namespace tessaloom::transfer {
namespace {

namespace fs = std::filesystem;
using testing::LogLine;

const std::string kTarget(kTransferTarget);

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReadPickedFile, ReadsUpToTheLimitAndRefusesOneByteMore) {
  testing::ScratchFolder folder;
  // 8 MiB exactly is the last size accepted; one byte more is the first refused.
  write_bytes(folder / "exact.json", std::string(kPickedFileLimit, 'a'));
  write_bytes(folder / "over.json", std::string(kPickedFileLimit + 1, 'a'));
  testing::RecordedLog log;

  const PickedFile exact = read_picked_file(folder / "exact.json");
  EXPECT_EQ(exact.name, "exact.json");
  ASSERT_TRUE(exact.text);
  EXPECT_EQ(exact.text->size(), kPickedFileLimit);
  EXPECT_FALSE(exact.error);

  const PickedFile over = read_picked_file(folder / "over.json");
  EXPECT_EQ(over.name, "over.json");
  EXPECT_FALSE(over.text);
  EXPECT_EQ(over.error, "too_large");
  // A file that is too large is an expected answer and logs nothing, unlike an unreadable one.
  EXPECT_TRUE(log.lines().empty());
}

TEST(ReadPickedFile, ReplacesBadBytesInTheTextAndTheNameAndKeepsAByteOrderMark) {
  testing::ScratchFolder folder;
  // E9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence that the following "." or
  // quote breaks off. That lone byte becomes one replacement character, EF BF BD.
  const fs::path latin1 = folder / "caf\xE9.json";
  write_bytes(latin1, "\xEF\xBB\xBF{\"name\":\"caf\xE9\"}");
  const PickedFile file = read_picked_file(latin1);
  EXPECT_EQ(file.name, "caf\xEF\xBF\xBD.json");
  // The leading EF BB BF is valid UTF-8 and is passed on to the page, not stripped.
  EXPECT_EQ(file.text, "\xEF\xBB\xBF{\"name\":\"caf\xEF\xBF\xBD\"}");
}

TEST(ReadPickedFile, AnswersUnreadableWithAWarningForWhatIsNoReadableFile) {
  testing::ScratchFolder folder;
  const fs::path fifo = folder / "pipe.json";
  // Opening a FIFO for reading normally waits for a writer, and this one never gets any.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder / "folder.json");
  const struct {
    fs::path path;
    std::string name;
    std::string reason;
  } cases[] = {
      {folder / "gone.json", "gone.json", "No such file or directory"},
      {folder / "folder.json", "folder.json", "Is a directory"},
      {fifo, "pipe.json", "not a regular file"},  // no writer: must not wait for one
  };
  for (const auto& c : cases) {
    // A new log for each case, so the comparison below sees one warning and not those of earlier
    // cases.
    testing::RecordedLog log;
    // Reading on another thread lets a read that hangs be reported as a failure after five
    // seconds.
    auto reading = std::async(std::launch::async, [&] { return read_picked_file(c.path); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name;
    const PickedFile file = reading.get();
    EXPECT_EQ(file.name, c.name);
    EXPECT_FALSE(file.text);
    EXPECT_EQ(file.error, "unreadable");
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{logs::Level::warn, kTarget, "couldn't read a picked file: " + c.reason}}));
  }
}

TEST(PickedFileJson, WritesNameThenTextOrErrorAndLeavesTheOtherOut) {
  EXPECT_EQ(picked_file_json({"a.json", "{}", std::nullopt}).dump(), R"({"name":"a.json","text":"{}"})");
  EXPECT_EQ(picked_file_json({"b.json", std::nullopt, "too_large"}).dump(), R"({"name":"b.json","error":"too_large"})");
}

// The folder is declared before the app because the app is built from its path; members are
// constructed in declaration order.
class LevelFileCommands : public ::testing::Test {
 protected:
  Result<Answer> call(const std::string& name, const Json& args) {
    // There are two layers: the outer answer is empty when no such command is registered, the
    // inner result is the command's own success or failure. "main" is the calling window's label,
    // which the dialogs then get as their parent.
    auto answer = testing::call_command(app, name, args, "main");
    EXPECT_TRUE(answer) << name << " is not in the table";
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  testing::ScratchFolder folder{"tessaloom-level-files"};
  testing::RecordedLog log;
  testing::FakeApp app{folder.path()};
};

TEST_F(LevelFileCommands, PickShowsAMultipleJsonDialogAndReadsEveryFileInItsOrder) {
  write_bytes(folder / "b.json", "second");
  write_bytes(folder / "a.json", "first");
  // The order is neither alphabetical nor that of creation, and the missing file sits in the
  // middle, so sorting the files or stopping at the first failure would show.
  app.dialogs_.file_answers.push_back(
      std::vector<fs::path>{folder / "b.json", folder / "missing.json", folder / "a.json"});
  auto answer = call("level_files_pick", {{"title", "Import levels"}, {"kind", "Levels"}});
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->json().dump(),
            R"([{"name":"b.json","text":"second"},{"name":"missing.json","error":"unreadable"},)"
            R"({"name":"a.json","text":"first"}])");

  ASSERT_EQ(app.dialogs_.opened.size(), 1u);
  const OpenFilesDialog& dialog = app.dialogs_.opened[0];
  EXPECT_EQ(dialog.parent_label, "main");
  EXPECT_EQ(dialog.title, "Import levels");
  EXPECT_TRUE(dialog.multiple);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Levels");
  EXPECT_EQ(dialog.filters[0].extensions, std::vector<std::string>{"json"});
  // The count is logged before any reading, so it says 3 although one file is missing; that file's
  // warning follows.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], (LogLine{logs::Level::info, kTarget, "importing 3 level files"}));
  EXPECT_EQ(log.lines()[1].level, logs::Level::warn);
}

TEST_F(LevelFileCommands, CancellingEitherDialogAnswersWithoutALogLine) {
  // With no answer queued, the fake dialog behaves as if the user cancelled.
  auto picked = call("level_files_pick", {{"title", "t"}, {"kind", "k"}});
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->json(), Json::array());
  auto saved = call("level_save_file", {{"fileName", "a.json"}, {"title", "t"}, {"kind", "k"}, {"text", "{}"}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->json(), false);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LevelFileCommands, SaveWritesTheTextAsTheWholeFile) {
  const fs::path target = folder / "Yard.json";
  // If the old content were overwritten without being cut off, its tail would remain after the new
  // text.
  write_bytes(target, std::string(1000, 'o'));  // longer than what replaces it
  app.dialogs_.save_answers.push_back(target);
  // Letters outside ASCII and a CRLF ending must reach the disk byte for byte.
  const std::string text = "{\"name\":\"Größe\"}\r\n";
  auto saved = call("level_save_file", {{"fileName", "Yard.json"}, {"title", "Export"}, {"kind", "Level"}, {"text", text}});
  ASSERT_TRUE(saved) << saved.error().text;
  EXPECT_EQ(saved->json(), true);
  EXPECT_EQ(read_bytes(target), text);
  ASSERT_EQ(app.dialogs_.saved.size(), 1u);
  EXPECT_EQ(app.dialogs_.saved[0].suggested_name, "Yard.json");
  EXPECT_EQ(app.dialogs_.saved[0].title, "Export");
  EXPECT_EQ(app.dialogs_.saved[0].filters[0].extensions, std::vector<std::string>{"json"});
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{logs::Level::info, kTarget, "exported a level to a file"}}));
}

TEST_F(LevelFileCommands, SaveFailsWithTheSystemsTextAndLogsIt) {
  // The folder doesn't exist, so making the temporary file fails with ENOENT. That isn't one of
  // the codes that lead to a direct write, so it is returned as it is.
  app.dialogs_.save_answers.push_back(folder / "no/such/folder/x.json");
  auto saved = call("level_save_file", {{"fileName", "x.json"}, {"title", "t"}, {"kind", "k"}, {"text", "{}"}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, "No such file or directory");
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{logs::Level::error, kTarget,
                                                "couldn't export a level to a file: No such file or directory"}}));
}

TEST_F(LevelFileCommands, ArgumentsAreReadInTableOrder) {
  // Both "fileName" and "text" are missing; the error names the first one read.
  auto saved = call("level_save_file", {{"title", "t"}, {"kind", "k"}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text,
            "invalid args `fileName` for command `level_save_file`: command level_save_file missing required key fileName");
  // Arguments are checked before the dialog, so the user is never asked for a place that couldn't
  // be used.
  EXPECT_TRUE(app.dialogs_.saved.empty());
}

}  // namespace
}  // namespace tessaloom::transfer
