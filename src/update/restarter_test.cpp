#include "update/restarter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using namespace std::chrono_literals;

// Runs `body` in a child process and answers its exit status.
template <class Body>
int in_child(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool appears_within(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return std::filesystem::exists(path);
}

TEST(Restarter, StartsTheTargetOnlyAfterTheAppHasEnded) {
  testing::ScratchFolder folder("tessaloom-restarter");
  const auto marker = folder / "marker";
  setenv("TESSALOOM_FAKE_UPDATE_MARKER", marker.c_str(), 1);
  // The child stands for the app: it starts the restarter, says go, and
  // lives on a while; the marker must not appear before it has ended.
  int status = in_child([&] {
    auto restarter = start_restarter(TESSALOOM_FAKE_UPDATE, {"--automation", "two words"});
    if (!restarter || !restarter->go()) return 2;
    std::this_thread::sleep_for(400ms);
    return std::filesystem::exists(marker) ? 3 : 0;
  });
  ASSERT_EQ(status, 0) << "2: not started, 3: the target ran while the app lived";
  ASSERT_TRUE(appears_within(marker, 5s));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(testing::read_text_file(marker), "--automation\ntwo words\n");
  unsetenv("TESSALOOM_FAKE_UPDATE_MARKER");
}

TEST(Restarter, NeverStartsWithoutGo) {
  testing::ScratchFolder folder("tessaloom-restarter");
  const auto marker = folder / "marker";
  setenv("TESSALOOM_FAKE_UPDATE_MARKER", marker.c_str(), 1);
  struct Case {
    const char* name;
    bool drop_first;  // the restarter dropped while the app runs, else the app ends holding it
  };
  for (const Case c : {Case{"dropped", true}, Case{"app ended", false}}) {
    SCOPED_TRACE(c.name);
    int status = in_child([&] {
      auto restarter = start_restarter(TESSALOOM_FAKE_UPDATE, {});
      if (!restarter) return 2;
      if (!c.drop_first) _exit(0);  // ends with the pipe still open
      restarter = error("dropped");
      return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(appears_within(marker, 600ms));
  }
  unsetenv("TESSALOOM_FAKE_UPDATE_MARKER");
}

}  // namespace
}  // namespace tessaloom::update
