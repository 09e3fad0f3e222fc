// The back end's half of the history replay: web/testing/history-replay.json
// holds the saves the page makes in scripted editing sessions (undo, redo, a
// name group, 150 edits, typing during a save), with the steps the page holds
// after each. Every save goes through the command table to a real database,
// and the database must then hold exactly the page's steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "level_editor/windows.h"
#include "levels/manage_levels.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/scratch_folder.h"

namespace tessaloom::levels {
namespace {

constexpr const char* kEditor = "level-editor-1";

std::filesystem::path replay_path() {
  const char* source = std::getenv("TESSALOOM_SOURCE_DIR");
  const std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return root / "web" / "testing" / "history-replay.json";
}

// Steps of the fixture name their state by its index in `states`.
nlohmann::json resolved(const nlohmann::json& steps, const nlohmann::json& states) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& s : steps) out.push_back({{"step", s.at("step")}, {"state", states.at(s.at("state").get<std::size_t>())}});
  return out;
}

TEST(HistoryReplay, EverySaveOfThePageIsTakenAndTheStoreHoldsThePagesSteps) {
  const auto path = replay_path();
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const auto replay = nlohmann::json::parse(testing::read_text_file(path));
  const auto& states = replay.at("states");
  ASSERT_GE(replay.at("sessions").size(), 5u);

  testing::ScratchFolder folder{"tessaloom-history-replay"};
  testing::RecordedLog log;
  testing::FakeApp app{folder.path()};
  app.states().manage(std::make_shared<EditorWindows>());
  app.add_window(kEditor);
  manage_levels(app);

  for (const auto& session : replay.at("sessions")) {
    const std::string name = session.at("name");
    const std::string id = session.at("id");
    int n = 0;
    for (const auto& save : session.at("saves")) {
      const std::string where = name + ", save " + std::to_string(n++);
      auto history = save.at("history");
      history["write"] = resolved(history.at("write"), states);
      const Json args{{"content", save.at("content")}, {"history", history}};
      auto saved = testing::call_command(app, "level_save", args, kEditor);
      ASSERT_TRUE(saved && *saved) << where << ": " << (saved && !*saved ? saved->error().text : "");

      auto held = testing::call_command(app, "level_history", Json{{"id", id}}, kEditor);
      ASSERT_TRUE(held && *held) << where;
      const auto stored = nlohmann::json::parse((*held)->json().dump());
      const nlohmann::json expected{{"steps", resolved(save.at("held").at("steps"), states)},
                                    {"cursor", save.at("held").at("cursor")}};
      ASSERT_EQ(stored, expected) << where;
    }
  }
}

}  // namespace
}  // namespace tessaloom::levels
