// The level commands' answers as the page's level store meets them: the
// files under web/testing/level-answers are what the commands answer here
// and what the store's tests are answered with, so a change on either side
// breaks a test. TESSALOOM_WRITE_FIXTURES=1 writes the files afresh instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "level_editor/windows.h"
#include "levels/database.h"
#include "levels/manage_levels.h"
#include "levels/records_json.h"
#include "testing/fake_app.h"
#include "testing/level_samples.h"
#include "testing/levels_db.h"
#include "testing/scratch_folder.h"

namespace tessaloom::levels {
namespace {

using testing::level_id;
using testing::named_level;

// Locates the committed answers. TESSALOOM_SOURCE_DIR wins when set; otherwise the root is found
// by stripping three levels from this source's path: the file name, then `levels`, then `src`.
std::filesystem::path answers_folder() {
  const char* source = std::getenv("TESSALOOM_SOURCE_DIR");
  const std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return root / "web" / "testing" / "level-answers";
}

// Only the exact text `1` switches to writing. Unset, empty, `0` or `true` all leave the test
// comparing.
bool writing() {
  const char* flag = std::getenv("TESSALOOM_WRITE_FIXTURES");
  return flag && std::string_view(flag) == "1";
}

// Compares the answer with the committed file, or writes the file.
void expect_file(const std::string& name, const Json& answer) {
  const auto path = answers_folder() / name;
  // Returns before any comparison, so a writing run checks nothing against the files.
  if (writing()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << answer.dump(2) << '\n';
    return;
  }
  // A failed ASSERT leaves only this helper, so the test goes on to the remaining files.
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  // Parsing the file and dumping it again drops its two-space indentation, so only the data and
  // its key order have to match.
  EXPECT_EQ(answer.dump(), Json::parse(testing::read_text_file(path)).dump()) << name;
}

// Runs the commands against a database in a scratch folder. Every call comes from the window
// `main`, which isn't tracked as an editor, so saving here leaves no level held open.
class LevelCommandAnswers : public ::testing::Test {
 protected:
  LevelCommandAnswers() {
    app.states().manage(std::make_shared<EditorWindows>());
    manage_levels(app);
  }

  // Two results are nested: the outer one is empty when the table has no such command, the inner
  // one is the command's own. A missing command becomes an ordinary error, so `ok` and `refusal`
  // can carry on.
  Result<Answer> call(const std::string& name, const Json& args) {
    auto answer = testing::call_command(app, name, args, "main");
    EXPECT_TRUE(answer) << name;
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  Json ok(const std::string& name, const Json& args) {
    auto answer = call(name, args);
    EXPECT_TRUE(answer) << name << ": " << answer.error().text;
    return answer ? answer->json() : Json();
  }
  std::string refusal(const std::string& name, const Json& args) {
    auto answer = call(name, args);
    EXPECT_FALSE(answer) << name;
    return answer ? std::string() : answer.error().text;
  }
  Json save_args(const LevelContent& level, Json history = nullptr) {
    return Json{{"content", level_content_json(level)}, {"history", std::move(history)}};
  }

  // Declared before `app`, which is built from its path and is destroyed first.
  testing::ScratchFolder folder{"tessaloom-level-answers"};
  testing::FakeApp app{folder.path()};
};

TEST_F(LevelCommandAnswers, RecordsListsHistoriesAndRefusalsAnswerTheCommittedFiles) {
  const LevelContent first = named_level(level_id(1), "First");
  LevelContent second = named_level(level_id(2), "Second level");
  second.screenshot = testing::avif_data_url(64);
  LevelContent third = named_level(level_id(3), "Third");
  third.screenshot = testing::avif_data_url(40, "avis");
  const Json history = Json{{"write", Json::array({Json{{"step", 0}, {"state", Json{{"draft", 1}}}},
                                                  Json{{"step", 1}, {"state", Json::array({1, "two"})}}})},
                            {"first", 0},
                            {"last", 1},
                            {"cursor", 1}};
  // The three levels differ on purpose: one with a history and no picture, two with pictures and
  // no history.
  ok("level_save", save_args(first, history));
  ok("level_save", save_args(second));
  ok("level_save", save_args(third));
  // Takes slot 3, which the refusals below need to find occupied.
  ok("level_set_slot", {{"id", level_id(1)}, {"slot", 3}});
  // Fixed times, so the answers are the same on every run.
  testing::sql_run(folder.path() / "levels.db",
                   "UPDATE levels SET created_at = '2026-01-02T03:04:05.678Z', updated_at = "
                   "'2026-01-02T03:04:05.678Z' WHERE id LIKE '%1';"
                   "UPDATE levels SET created_at = '2026-01-03T00:00:00.000Z', updated_at = "
                   "'2026-02-01T10:20:30.400Z' WHERE id LIKE '%2';"
                   "UPDATE levels SET created_at = '2026-01-04T00:00:00.000Z', updated_at = "
                   "'2026-01-05T00:00:00.000Z' WHERE id LIKE '%3';");

  expect_file("level-get.json", ok("level_get", {{"id", level_id(1)}}));
  const Json list = ok("level_list", Json::object());
  expect_file("level-list.json", list);
  Json known = Json::array();
  for (const auto& row : list) {
    // The first level has no picture and so a null key, which leaves two known keys.
    if (!row["screenshotKey"].is_null()) known.push_back(row["screenshotKey"]);
  }
  ASSERT_EQ(known.size(), 2u);
  expect_file("level-list-known.json", ok("level_list", {{"known", known}}));
  expect_file("level-history.json", ok("level_history", {{"id", level_id(1)}}));
  // A stored level without a history answers null, while an unknown id is refused.
  EXPECT_TRUE(ok("level_history", {{"id", level_id(2)}}).is_null());

  // Level 1 must be held by an editor window for its deletion to be refused.
  ASSERT_TRUE(register_editor_window(*app.states().get<EditorWindows>(), "level-editor-1", level_id(1)));
  // The range claims steps 4 to 5 but carries only step 5, and level 2 has no stored history to
  // supply step 4.
  const Json gap = Json{{"write", Json::array({Json{{"step", 5}, {"state", 5}}})}, {"first", 4}, {"last", 5}, {"cursor", 5}};
  Json refusals = Json::array();
  const auto refused = [&](const std::string& command, const Json& args) {
    refusals.push_back(Json{{"command", command}, {"args", args}, {"error", refusal(command, args)}});
  };
  refused("level_get", {{"id", level_id(9)}});
  refused("level_history", {{"id", level_id(9)}});
  refused("level_delete", {{"id", level_id(1)}});
  refused("level_save", save_args(second, gap));
  refused("level_set_slot", {{"id", level_id(2)}, {"slot", 3}});
  refused("level_set_slot", {{"id", level_id(9)}, {"slot", 4}});
  // 13 fits the argument's 0 to 255 range, so the refusal comes from the slot rule of 1 to 12.
  refused("level_set_slot", {{"id", level_id(2)}, {"slot", 13}});
  expect_file("refusals.json", refusals);
}

}  // namespace
}  // namespace tessaloom::levels
