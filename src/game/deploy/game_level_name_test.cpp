/*
 * Pins the layout text and the name of one small level, then edits copies of it to see which
 * changes keep the name. The edits are compared with the unedited name, not with fixed digests, so
 * a new layout text mostly touches the worked example. The last test runs the other way, from name
 * to id, and ends with a round trip through game_level_name.
 */
#include "game/deploy/game_level_name.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaloom::game::deploy {
namespace {

using levels::Facing;
using levels::GameObjectKind;
using levels::HeroKind;
using levels::LevelContent;
using levels::LevelObject;
using levels::ObjectColor;
using levels::ObjectKind;

// Holds a gap in a row, an object without a colour and a gate whose colour counts, so the main
// layout rules show in one level. The tests below edit it by index, so the order of its rows and
// objects matters.
LevelContent worked_example() {
  LevelContent level;
  level.id = "0190a3c2-7f1e-7b3a-9c4d-5e6f7a8b9c0d";
  level.name = "Two steps";
  level.size = {3, 2};
  level.blocks = {{0, {"abc", "a c"}}};
  level.objects = {
      LevelObject{0, 0, 1, std::nullopt, Facing::North, ObjectKind::hero(HeroKind::Warrior)},
      LevelObject{2, 1, 1, ObjectColor::Red, Facing::East, ObjectKind::game_object(GameObjectKind::Gate)},
  };
  return level;
}

TEST(GameLevelName, TheWorkedExample) {
  // The level's name is absent and the block letters show only as masks: "a c" becomes "# #".
  EXPECT_EQ(level_layout_text(worked_example()),
            "{\"id\":\"0190a3c2-7f1e-7b3a-9c4d-5e6f7a8b9c0d\",\"size\":{\"columns\":3,\"rows\":2},"
            "\"empty\":\"void\",\"solid\":[{\"top\":0,\"rows\":[\"###\",\"# #\"]}],\"objects\":["
            "{\"kind\":\"warrior\",\"x\":0,\"y\":0,\"z\":1,\"facing\":\"north\"},"
            "{\"kind\":\"gate\",\"x\":2,\"y\":1,\"z\":1,\"facing\":\"east\",\"color\":\"red\"}]}");
  // Fixed digits catch a change to the text or the hash even when it alters all names alike and so
  // passes the comparisons below.
  EXPECT_EQ(game_level_name(worked_example()), "vqz_0190a3c27f1e7b3a9c4d5e6f7a8b9c0d_3fa8ad5f");
}

TEST(GameLevelName, LookOnlyEditsKeepTheNameAndLayoutEditsChangeIt) {
  using Edit = std::function<void(LevelContent&)>;
  struct Case {
    const char* what;
    Edit edit;
    bool keeps_name;
  };
  const auto door = ObjectKind::game_object(GameObjectKind::Door);
  // Close pairs of edits mark the limits: "abc" to "zzz" keeps the mask "###", but "a c" to "abc"
  // turns "# #" into "###". Adding a door changes the name even though its colour doesn't count,
  // because the object itself is listed.
  const Case cases[] = {
      {"renamed", [](LevelContent& l) { l.name = "Another"; }, true},
      {"sun, fog, camera, fill, screenshot",
       [](LevelContent& l) {
         // level_layout_text writes none of the fields set here.
         l.sun = 9.5;
         l.fog = 3;
         l.camera = 2;
         l.fill = levels::FloorKind::Marble;
         l.screenshot = "abc";
         l.screenshot_auto = true;
       },
       true},
      {"a block's look code", [](LevelContent& l) { l.blocks[0].rows[0] = "zzz"; }, true},
      {"a blank slab added", [](LevelContent& l) { l.blocks.push_back({4, {"   ", "   "}}); }, true},
      {"a slab without rows added", [](LevelContent& l) { l.blocks.push_back({4, {}}); }, true},
      {"a door added", [&](LevelContent& l) { l.objects.push_back({1, 1, 1, ObjectColor::Blue, Facing::South, door}); },
       false},
      {"a block added", [](LevelContent& l) { l.blocks[0].rows[1] = "abc"; }, false},
      {"a block removed", [](LevelContent& l) { l.blocks[0].rows[0] = "ab "; }, false},
      {"a solid slab's top", [](LevelContent& l) { l.blocks[0].top = 1; }, false},
      {"an object moved", [](LevelContent& l) { l.objects[0].x = 1; }, false},
      {"an object turned", [](LevelContent& l) { l.objects[0].facing = Facing::West; }, false},
      {"the gate's colour", [](LevelContent& l) { l.objects[1].color = ObjectColor::Blue; }, false},
      {"objects reordered", [](LevelContent& l) { std::swap(l.objects[0], l.objects[1]); }, false},
      {"the size", [](LevelContent& l) { l.size.rows = 3; }, false},
      {"the empty look", [](LevelContent& l) { l.empty = levels::EmptyLook::Water; }, false},
  };
  const std::string before = game_level_name(worked_example());
  for (const auto& c : cases) {
    // A fresh copy each time, so edits don't add up.
    LevelContent level = worked_example();
    c.edit(level);
    EXPECT_EQ(game_level_name(level) == before, c.keeps_name) << c.what;
  }

  // Colour counts only on gates, inverted gates and switches.
  for (const auto kind : {GameObjectKind::Door, GameObjectKind::Boulder, GameObjectKind::InvertedGate,
                          GameObjectKind::Switch}) {
    // The two levels differ only in the added object's colour, so a difference in name can come
    // from nothing else.
    LevelContent a = worked_example(), b = worked_example();
    a.objects.push_back({1, 1, 1, ObjectColor::Blue, Facing::South, ObjectKind::game_object(kind)});
    b.objects.push_back({1, 1, 1, ObjectColor::Green, Facing::South, ObjectKind::game_object(kind)});
    const bool colour_counts = kind == GameObjectKind::InvertedGate || kind == GameObjectKind::Switch;
    EXPECT_EQ(game_level_name(a) != game_level_name(b), colour_counts) << static_cast<int>(kind);
  }
}

TEST(GameLevelName, MasksCountCodePoints) {
  LevelContent level = worked_example();
  level.blocks[0].rows[1] = "\xc3\xa9 c";  // a two-byte character first
  // The row is four bytes but three characters; counted by bytes it would give "## #".
  EXPECT_NE(level_layout_text(level).find("\"# #\""), std::string::npos);
  EXPECT_EQ(game_level_name(level), game_level_name(worked_example()));
}

TEST(LevelIdFromGameName, ReadsTheIdBack) {
  struct Case {
    std::string name;
    std::optional<std::string> id;
  };
  const std::string digits = "0190a3c27f1e7b3a9c4d5e6f7a8b9c0d";
  const std::string id = "0190a3c2-7f1e-7b3a-9c4d-5e6f7a8b9c0d";
  // Text after the 32 digits is ignored, whatever it is, while upper case, a "g" as the 32nd digit
  // or a run of 31 digits gives none.
  const Case cases[] = {
      {"vqz_" + digits + "_3fa8ad5f", id},
      {"vqz_" + digits, id},
      {"vqz_" + digits + "anything", id},
      {"vqz_0190A3C27F1E7B3A9C4D5E6F7A8B9C0D", std::nullopt},
      {"vqz_" + digits.substr(0, 31), std::nullopt},
      {"vqz-" + digits, std::nullopt},
      {"heroes1_1", std::nullopt},
      {"vqz_" + digits.substr(0, 31) + "g", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(level_id_from_game_name(c.name), c.id) << c.name;
  EXPECT_EQ(level_id_from_game_name(game_level_name(worked_example())), id);
}

}  // namespace
}  // namespace tessaloom::game::deploy
