/*
 * Runs both screenshot commands against a fake app and checks what a page would see: the answer,
 * the messages on its channel, the dialog that was opened and the log lines. Most tests go through
 * the app's own command table and so through real decoding and encoding; the last one builds
 * tables with replacement encoders to reach failures that real pictures don't cause. The dialog's
 * answers are queued in the fake before a pick, and a RecordedLog collects what is logged while it
 * lives.
 */
#include "screenshot/commands.h"

#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <stdexcept>

#include "lib/command_table.h"
#include "screenshot/limits.h"
#include "testing/fake_app.h"
#include "testing/picture_samples.h"
#include "testing/recorded_log.h"
#include "testing/scratch_folder.h"
#include "testing/table_call.h"

namespace tessaloom::screenshot {
namespace {

namespace fs = std::filesystem;
using testing::LogLine;

const std::string kTarget(kScreenshotTarget);
const std::string kEditor = "level-editor-3";

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The whole expected line, so that a comparison covers level and target as well as the message.
LogLine warn(std::string message) { return {logs::Level::warn, kTarget, std::move(message)}; }

// Calls come from the window kEditor. A command that isn't in the table is recorded as a failure
// and turned into an error result, so a test's own assertion stops it and no empty value is
// dereferenced.
class ScreenshotCommands : public ::testing::Test {
 protected:
  Result<Answer> make(Bytes body) {
    auto answer = testing::call_command_bytes(app, "screenshot_make", std::move(body), kEditor);
    EXPECT_TRUE(answer) << "screenshot_make is not in the table";
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  Result<Answer> pick() {
    auto answer = testing::call_command(app, "screenshot_pick", pick_args, kEditor);
    EXPECT_TRUE(answer) << "screenshot_pick is not in the table";
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  // The messages sent on the call's channel: "encoding" for the JSON
  // string, "bytes" for a raw message.
  std::vector<std::string> channel_kinds() {
    std::vector<std::string> kinds;
    for (const auto& m : app.channel_messages()) {
      EXPECT_EQ(m.channel.window_label, kEditor);
      EXPECT_EQ(m.channel.id, 7u);
      // A message that is neither raw nor a string shows up as its JSON text, which makes an
      // unexpected one readable in the failed comparison.
      kinds.push_back(m.bytes ? "bytes" : m.json->is_string() ? m.json->get<std::string>() : m.json->dump());
    }
    return kinds;
  }

  // The 7 in the channel reference is the id that channel_kinds expects on each message.
  const Json pick_args = {{"title", "Choose a screenshot"}, {"kind", "Pictures"}, {"events", "__channel__:7"}};
  testing::ScratchFolder folder{"tessaloom-screenshots"};
  testing::RecordedLog log;
  // Declared after folder because it takes the folder's path: members are built in this order and
  // destroyed in reverse.
  testing::FakeApp app{folder.path()};
};

TEST_F(ScreenshotCommands, MakeAnswersTheAvifAsRawBytes) {
  auto answer = make(testing::save_pixels(testing::capture_like_pixels(1280, 720), ".png"));
  ASSERT_TRUE(answer) << answer.error().text;
  ASSERT_TRUE(answer->is_bytes());
  EXPECT_EQ(testing::major_brand(answer->bytes()), "avif");
  // 1280 × 720 scales by 640/1280 = 0.5 on both sides, which gives 640 × 360.
  const auto decoded = testing::decode_avif(answer->bytes());
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 360);
  // A successful screenshot_make logs nothing, unlike a successful pick.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ScreenshotCommands, MakeRefusesAJsonBodyAndAnOversizedOneWithoutLookingOrALogLine) {
  auto json = testing::call_command(app, "screenshot_make", Json::object(), kEditor);
  ASSERT_TRUE(json);
  ASSERT_FALSE(*json);
  EXPECT_EQ(json->error().text, kUnreadable);

  // One byte over the limit, behind a genuine PNG signature, so the size is what gets it refused.
  // The empty log shows that no decoder saw it.
  Bytes over(kLargestInput + 1, 0);
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::copy(signature.begin(), signature.end(), over.begin());
  // Passed as a copy, since the same buffer is shortened and used again below.
  auto refused = make(over);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, kUnreadable);
  EXPECT_TRUE(log.lines().empty());

  // Exactly the limit is handed to the decoder, which says what is wrong.
  over.pop_back();
  // Now exactly kLargestInput bytes, which passes the size check because that check is a strict
  // comparison. The signature is right but only zeros follow it, so decoding fails.
  auto looked_at = make(std::move(over));
  ASSERT_FALSE(looked_at);
  EXPECT_EQ(looked_at.error().text, kUnreadable);
  const auto lines = log.lines();
  // The decoding step logs its detailed reason first, then the command adds its own line with the
  // short answer.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].message.starts_with("couldn't read a screenshot: ")) << lines[0].message;
  EXPECT_EQ(lines[1], warn("couldn't make the level's screenshot (level-editor-3): screenshot_unreadable"));
}

TEST_F(ScreenshotCommands, PickShowsOneFileDialogThenSendsEncodingAndTheBytesBeforeAnsweringTrue) {
  // The content decides, never the name.
  write_bytes(folder / "photo.png", testing::save_pixels(testing::solid_pixels(800, 600, testing::kBlue), ".jpg"));
  // The queued file is a JPEG under a .png name, and it must still be read.
  app.dialogs_.file_answers.push_back(std::vector<fs::path>{folder / "photo.png"});
  auto answer = pick();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->json(), true);

  ASSERT_EQ(app.dialogs_.opened.size(), 1u);
  const OpenFilesDialog& dialog = app.dialogs_.opened[0];
  EXPECT_EQ(dialog.parent_label, kEditor);
  EXPECT_EQ(dialog.title, "Choose a screenshot");
  EXPECT_FALSE(dialog.multiple);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].name, "Pictures");
  EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg", "webp", "gif", "bmp"}));

  EXPECT_EQ(channel_kinds(), (std::vector<std::string>{"encoding", "bytes"}));
  // Index 0 is the "encoding" message, so the picture is at index 1.
  const Bytes avif = *app.channel_messages()[1].bytes;
  // 800 × 600 scales by the smaller of 640/800 = 0.8 and 640/600, which gives 640 × 480.
  const auto decoded = testing::decode_avif(avif);
  EXPECT_EQ(decoded.width, 640);
  EXPECT_EQ(decoded.height, 480);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{logs::Level::info, kTarget,
                                                fmt::format("made a screenshot (level-editor-3, {} bytes)", avif.size())}}));
}

TEST_F(ScreenshotCommands, CancellingThePickAnswersFalseAndSendsNothing) {
  // No file answer was queued, and the fake dialog then acts as if the user had cancelled.
  auto answer = pick();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->json(), false);
  EXPECT_TRUE(app.channel_messages().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ScreenshotCommands, PickFailuresAnswerTheirTextWithTheCommandsWarnLine) {
  const fs::path fifo = folder / "pipe.png";
  // Opening a FIFO for reading can block until a writer appears, and this one has none.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    // Creates the file empty, because resize_file needs one that exists.
    std::ofstream sparse(folder / "huge.png", std::ios::binary);
  }
  fs::resize_file(folder / "huge.png", 65u << 20);  // sparse: no 65 MiB written
  // All zeros at exactly the limit: small enough to be looked at, but without a known signature.
  write_bytes(folder / "exact.png", Bytes(kLargestInput, 0));
  write_bytes(folder / "notes.png", Bytes{'h', 'e', 'l', 'l', 'o'});
  const struct {
    const char* name;
    fs::path path;
    std::string answer;
    // True where the bytes get as far as the decoder, which logs a line of its own before the
    // command's warning.
    bool decoder_line;
  } cases[] = {
      {"a fifo", fifo, std::string(kUnreadable), false},
      {"a 65 MiB file", folder / "huge.png", std::string(kUnreadable), false},
      {"exactly 64 MiB", folder / "exact.png", std::string(kUnreadable), true},
      {"text", folder / "notes.png", std::string(kUnreadable), true},
      {"removed after the dialog", folder / "gone.png", "No such file or directory", false},
      {"a folder", folder.path(), std::string(kUnreadable), false},
  };
  for (const auto& c : cases) {
    // A fresh log and app for each case, so the counts of lines and messages below start from
    // zero.
    testing::RecordedLog lines;
    testing::FakeApp fresh{folder.path()};
    fresh.dialogs_.file_answers.push_back(std::vector<fs::path>{c.path});
    // Runs on another thread with a time limit, so that a read stuck on the FIFO is reported as a
    // failure of that case.
    auto calling = std::async(std::launch::async,
                              [&] { return testing::call_command(fresh, "screenshot_pick", pick_args, kEditor); });
    ASSERT_EQ(calling.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.name;
    auto answer = calling.get();
    ASSERT_TRUE(answer && !*answer) << c.name;
    EXPECT_EQ(answer->error().text, c.answer) << c.name;
    // The one message is "encoding", sent before the file is opened; no bytes follow a failure.
    ASSERT_EQ(fresh.channel_messages().size(), 1u) << c.name;
    EXPECT_EQ(fresh.channel_messages()[0].json, Json("encoding")) << c.name;
    const auto got = lines.lines();
    ASSERT_EQ(got.size(), c.decoder_line ? 2u : 1u) << c.name;
    if (c.decoder_line) {
      EXPECT_TRUE(got[0].message.starts_with("couldn't read a screenshot: ")) << c.name;
    }
    EXPECT_EQ(got.back(), warn("couldn't make a screenshot (level-editor-3): " + c.answer)) << c.name;
  }
}

TEST_F(ScreenshotCommands, AFailingChannelRejectsWithItsTextWithoutALogLine) {
  write_bytes(folder / "a.png", testing::save_pixels(testing::solid_pixels(8, 8, testing::kRed), ".png"));
  app.dialogs_.file_answers.push_back(std::vector<fs::path>{folder / "a.png"});
  // Already the first send, "encoding", fails, so the command returns before it reads the file and
  // reaches neither its warning nor its info line.
  app.fail_channel = "the page's channel is gone";
  auto answer = pick();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "the page's channel is gone");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ScreenshotCommands, PickRefusesADialogAnswerThatIsNoPathAndBadArguments) {
  // One path, but an empty one: the count is right, so the check on the path itself has to refuse
  // it.
  app.dialogs_.file_answers.push_back(std::vector<fs::path>{fs::path()});
  auto empty = pick();
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text, "the file dialog answered something that isn't a file path");
  EXPECT_TRUE(app.channel_messages().empty());

  // A plain number in place of the channel reference.
  auto no_channel = testing::call_command(app, "screenshot_pick", {{"title", "t"}, {"kind", "k"}, {"events", 3}}, kEditor);
  ASSERT_TRUE(no_channel && !*no_channel);
  EXPECT_EQ(no_channel->error().text,
            "invalid args `events` for command `screenshot_pick`: expected a channel reference");
  // Still the one dialog of the first pick, since the arguments are checked before a dialog opens.
  EXPECT_EQ(app.dialogs_.opened.size(), 1u) << "no dialog for bad arguments";
  EXPECT_TRUE(log.lines().empty());
}

// Encoder failures can't be caused through the real encoder, so these run on
// a table whose encoder answers what the case says.
TEST_F(ScreenshotCommands, EncoderFailuresAndATaskThatThrowsReachThePage) {
  const struct {
    const char* name;
    ToAvif to_avif;
    std::string answer;
    // False for the throwing encoder: the exception leaves the command before its warning line,
    // yet its text still becomes the answer.
    bool logged;
  } cases[] = {
      {"too big", [](auto) -> Result<Bytes> { return error(std::string(kTooBig)); }, std::string(kTooBig), true},
      {"encoder error", [](auto) -> Result<Bytes> { return error("aom: unsupported bit depth"); },
       "aom: unsupported bit depth", true},
      {"the task failed", [](auto) -> Result<Bytes> { throw std::runtime_error("out of threads"); }, "out of threads",
       false},
  };
  // Not a picture, which doesn't matter here because the replacement encoders ignore their input.
  write_bytes(folder / "a.png", Bytes{1, 2, 3});
  for (const auto& c : cases) {
    CommandTable table;
    // A table of its own for each case, as the encoder is fixed when the commands are added.
    add_screenshot_commands(table, c.to_avif);
    {
      // Each command is called in its own block with its own log, so the lines of one aren't
      // counted for the other.
      testing::RecordedLog lines;
      auto made = testing::call_on_table_bytes(table, app, "screenshot_make", Bytes{1, 2, 3}, kEditor);
      ASSERT_TRUE(made && !*made) << c.name;
      EXPECT_EQ(made->error().text, c.answer) << c.name;
      EXPECT_EQ(lines.lines(), c.logged ? std::vector<LogLine>{warn("couldn't make the level's screenshot "
                                                                    "(level-editor-3): " + c.answer)}
                                        : std::vector<LogLine>{})
          << c.name;
    }
    {
      testing::RecordedLog lines;
      app.dialogs_.file_answers.push_back(std::vector<fs::path>{folder / "a.png"});
      auto picked = testing::call_on_table(table, app, "screenshot_pick", pick_args, kEditor);
      ASSERT_TRUE(picked && !*picked) << c.name;
      EXPECT_EQ(picked->error().text, c.answer) << c.name;
      EXPECT_EQ(lines.lines(), c.logged ? std::vector<LogLine>{warn("couldn't make a screenshot (level-editor-3): " +
                                                                    c.answer)}
                                        : std::vector<LogLine>{})
          << c.name;
    }
  }
}

}  // namespace
}  // namespace tessaloom::screenshot
