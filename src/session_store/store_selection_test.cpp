#include "session_store/store_selection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "lib/run.h"
#include "session_store/token_store.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/scratch_folder.h"

extern char** environ;

namespace tessaloom::session_store {
namespace {

using namespace std::chrono_literals;
using testing::FakeApp;
using testing::RecordedLog;

constexpr std::string_view kUnavailable = "credential store unavailable: ";

// libsecret and GDBus keep their bus connection for the life of a process,
// so each case runs its side in a child process of this test program, with
// the session bus it needs.
void run_child_side(const std::string& test, const std::optional<std::string>& bus_address) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    if (!bus_address || !std::string_view(*e).starts_with("DBUS_SESSION_BUS_ADDRESS=")) env_text.emplace_back(*e);
  }
  if (bus_address) env_text.push_back("DBUS_SESSION_BUS_ADDRESS=" + *bus_address);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=StoreSelectionChildSide.DISABLED_" + test;
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv{program.data(), filter.data(), disabled.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child side failed; its output is above";
}

// The reasons of the "credential store unavailable" lines logged so far.
std::vector<testing::LogLine> unavailable_lines(RecordedLog& log) {
  std::vector<testing::LogLine> found;
  for (const auto& line : log.lines()) {
    if (line.message.starts_with(kUnavailable)) found.push_back(line);
  }
  return found;
}

std::size_t count(RecordedLog& log, const std::string& message) {
  std::size_t n = 0;
  for (const auto& line : log.lines()) n += line.message == message;
  return n;
}

TEST(StoreSelection, WithoutAServiceSetupLogsTheFailureAndTheCommandsAnswerIt) {
  run_child_side("NoService", "unix:path=/nonexistent/tessaloom-test-bus");
}

TEST(StoreSelection, SetupDoesntWaitForAServiceThatDoesntAnswer) { run_child_side("SilentService", std::nullopt); }

TEST(StoreSelectionChildSide, DISABLED_NoService) {
  ASSERT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent/tessaloom-test-bus");
  RecordedLog log;
  FakeApp app;
  // Before the choice: every operation says so.
  auto early = load_token();
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().text, "no credential store has been chosen");

  EXPECT_TRUE(setup(app)) << "setup carries on";
  // No plain-file fallback: each command answers the store's failure. They
  // run after the connection attempt, so its line is logged by then.
  std::vector<std::string> failures;
  for (const char* name : {"session_token_load", "session_token_save", "session_token_clear"}) {
    auto answer = testing::call_command(app, name, Json{{"token", "t"}});
    ASSERT_TRUE(answer) << name;
    ASSERT_FALSE(*answer) << name;
    failures.push_back(answer->error().text);
  }
  auto unavailable = unavailable_lines(log);
  ASSERT_EQ(unavailable.size(), 1u);
  EXPECT_EQ(unavailable[0].level, logs::Level::error);
  EXPECT_EQ(unavailable[0].target, "tessaloom_lib");
  const std::string reason = unavailable[0].message.substr(kUnavailable.size());
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(failures, std::vector<std::string>(3, reason));
  EXPECT_EQ(count(log, "signed in: the session is kept"), 1u);
  EXPECT_EQ(count(log, "signed out: the session is forgotten"), 1u);
}

// A session bus that takes the connection and never says a word, as a hung
// bus or service does; closing it is the release.
struct SilentBus {
  testing::ScratchFolder folder{"tessaloom-silent-bus"};
  std::string path = (folder / "bus").string();
  int listener = -1;
  int peer = -1;

  SilentBus() {
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    EXPECT_EQ(listen(listener, 4), 0);
  }
  ~SilentBus() { release(); }
  std::string address() const { return "unix:path=" + path; }

  // Takes the first connection; false when none came within `limit`.
  bool take_connection(std::chrono::milliseconds limit) {
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(limit.count())) != 1) return false;
    peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return peer >= 0;
  }
  void release() {
    if (peer >= 0) close(peer);
    if (listener >= 0) close(listener);
    peer = listener = -1;
  }
};

TEST(StoreSelectionChildSide, DISABLED_SilentService) {
  SilentBus bus;
  // Before anything in this process has touched the session bus.
  ASSERT_EQ(setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1), 0);
  RecordedLog log;
  FakeApp app;

  auto set_up = std::async(std::launch::async, [&] { return setup(app); });
  ASSERT_TRUE(bus.take_connection(10s)) << "the store's connection attempt reaches the bus";
  if (set_up.wait_for(10s) != std::future_status::ready) {
    bus.release();  // so the child can end
    FAIL() << "setup waits on the silent service";
  }
  EXPECT_TRUE(set_up.get());

  auto load = std::async(std::launch::async,
                         [&] { return testing::call_command(app, "session_token_load", Json::object()); });
  EXPECT_EQ(load.wait_for(300ms), std::future_status::timeout) << "the load waits for the connection's answer";
  EXPECT_TRUE(unavailable_lines(log).empty());

  bus.release();
  auto answer = load.get();
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  auto unavailable = unavailable_lines(log);
  ASSERT_EQ(unavailable.size(), 1u) << "logged when the attempt ends";
  EXPECT_EQ(answer->error().text, unavailable[0].message.substr(kUnavailable.size()))
      << "the load answers the store's failure";
}

}  // namespace
}  // namespace tessaloom::session_store
