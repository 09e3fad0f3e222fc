#include "testing/fake_game.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace tessaloom::testing {
namespace {

// A fake game that can't start names why in the test's failure text.
TEST(FakeGame, AStartThatFailsSaysHowTheGameEndedAndWhy) {
  struct Case {
    FakeGameOptions options;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {{.mode = "window", .display = ""},
       "the fake game didn't get ready: it ended with code 4, saying: couldn't open the display \"\""},
      {{.mode = "dance"}, "the fake game didn't get ready: it ended with code 2, saying: no such mode: dance"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    const auto game = FakeGame::start(folder.path(), c.options);
    ASSERT_FALSE(game) << c.options.mode;
    EXPECT_EQ(game.error().text, c.failure);
  }
  // One that gets ready starts as before.
  auto game = FakeGame::start(folder.path());
  ASSERT_TRUE(game) << game.error().text;
  game->signal(SIGTERM);
  EXPECT_TRUE(game->wait_exit(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace tessaloom::testing
