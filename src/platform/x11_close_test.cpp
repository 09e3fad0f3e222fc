#include "platform/x11_close.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_process.h"
#include "testing/fake_game.h"
#include "testing/fake_platform.h"
#include "testing/own_display.h"
#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;

std::string this_host() {
  char name[HOST_NAME_MAX + 1] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A window manager as far as finding a client goes: frames around the
// client, WM_STATE on it and the root's _NET_CLIENT_LIST. It only arranges
// windows and marks, and notes the close requests its own windows get.
class Manager {
 public:
  explicit Manager(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(connection_.get())) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  }
  bool connected() const { return root_ != XCB_WINDOW_NONE; }

  // The root's child whose _NET_WM_PID is `pid`, looked for from the newest.
  xcb_window_t window_of(pid_t pid) {
    auto* c = connection_.get();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr), &std::free);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
      std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> owner(
          xcb_get_property_reply(
              c, xcb_get_property(c, 0, children[i], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr),
          &std::free);
      if (owner && xcb_get_property_value_length(owner.get()) == 4 &&
          *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == static_cast<std::uint32_t>(pid)) {
        return children[i];
      }
    }
    return XCB_WINDOW_NONE;
  }

  // Puts `client` `depth` levels below the root, inside frames nested one
  // in another (depth 1: no frame).
  void frame(xcb_window_t client, int depth) {
    xcb_window_t parent = root_;
    for (int level = 1; level < depth; ++level) parent = new_window(parent);
    if (parent != root_) xcb_reparent_window(connection_.get(), client, parent, 0, 0);
  }
  // A window of the manager's own, inside a frame, as another program's
  // client would be (it carries no _NET_WM_PID).
  xcb_window_t other_client() { return new_window(new_window(root_)); }
  // A window of the manager's own at the root that carries `pid` and takes
  // WM_DELETE_WINDOW, as another program's window whose pid number is the
  // game's would.
  xcb_window_t window_with_pid(pid_t pid) {
    auto* c = connection_.get();
    const xcb_window_t window = new_window(root_);
    const auto owner = static_cast<std::uint32_t>(pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &owner);
    const xcb_atom_t close = atom("WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &close);
    return window;
  }
  // `count` windows at the root, unmapped, to come before the ones made next.
  std::vector<xcb_window_t> windows(int count) {
    std::vector<xcb_window_t> made;
    for (int i = 0; i < count; ++i) made.push_back(new_window(root_, false));
    return made;
  }
  void name_host(xcb_window_t window, const std::string& host) {
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(host.size()), host.data());
  }
  void mark(xcb_window_t client) {
    const std::array<std::uint32_t, 2> normal{1, XCB_WINDOW_NONE};  // NormalState, no icon
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, client, atom("WM_STATE"), atom("WM_STATE"), 32,
                        normal.size(), normal.data());
  }
  void list(const std::vector<xcb_window_t>& clients) {
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                        32, static_cast<std::uint32_t>(clients.size()), clients.data());
  }
  void unlist() { xcb_delete_property(connection_.get(), root_, atom("_NET_CLIENT_LIST")); }
  // Whether the server has done all of the above without an error.
  bool done() {
    auto* c = connection_.get();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    bool clean = true;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if (event->response_type == 0) clean = false;
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->data.data32[0] == atom("WM_DELETE_WINDOW")) asked_.push_back(message->window);
      }
      free(event);
    }
    return clean && !xcb_connection_has_error(c);
  }
  // Whether one of the manager's windows was asked to close, by now.
  bool asked(xcb_window_t window) {
    done();
    return std::find(asked_.begin(), asked_.end(), window) != asked_.end();
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* c = connection_.get();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  xcb_window_t new_window(xcb_window_t parent, bool mapped = true) {
    auto* c = connection_.get();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    if (mapped) xcb_map_window(c, window);
    return window;
  }

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  std::vector<xcb_window_t> asked_;
};

// The game's window framed as window managers do it, at depths 1 to 5, with
// and without their marks, beside a window of another program that carries
// the game's pid, and after more windows than are walked, on a display of
// the test's own: the root's list must be no other test's.
TEST(SendDeleteWindow, FindsTheGamesWindowWhereverItsFramesPutIt) {
  auto display = testing::OwnDisplay::start();
  ASSERT_TRUE(display) << display.error().text;
  enum class Listed { nothing, the_game, another_client };
  // A window at the root with the game's pid, listed when the list names anything.
  enum class Twin { none, naming_no_host, naming_this_host, naming_another_host };
  struct Case {
    const char* what;
    int depth;
    bool marked;         // WM_STATE on the game's window
    Listed listed;       // what the root's _NET_CLIENT_LIST names
    bool other_mark;     // another program's client carries WM_STATE
    bool names_host;     // WM_CLIENT_MACHINE on the game's window names this host
    Twin twin;
    int windows_before;  // made before the game's, and listed before it
    std::size_t sent;
  };
  const Case cases[] = {
      {"no window manager", 1, false, Listed::nothing, false, false, Twin::none, 0, 1},
      {"no window manager, the window inside another", 2, false, Listed::nothing, false, false, Twin::none, 0, 1},
      {"a manager without frames", 1, true, Listed::the_game, true, true, Twin::none, 0, 1},
      {"one frame", 2, true, Listed::nothing, true, false, Twin::none, 0, 1},
      {"a frame and a wrapper", 3, true, Listed::nothing, true, false, Twin::none, 0, 1},
      {"a frame and a wrapper, only listed", 3, false, Listed::the_game, false, false, Twin::none, 0, 1},
      {"a frame and a wrapper, listed and marked", 3, true, Listed::the_game, true, true, Twin::none, 0, 1},
      {"a list the manager left behind, naming another client", 3, true, Listed::another_client, true, false,
       Twin::none, 0, 1},
      {"four frames", 5, true, Listed::nothing, false, false, Twin::none, 0, 1},
      {"a window no manager took on, beside managed ones", 1, false, Listed::another_client, true, false, Twin::none,
       0, 1},
      {"another host's window with the game's pid", 1, false, Listed::nothing, false, true,
       Twin::naming_another_host, 0, 1},
      {"another host's window with the game's pid listed, the game's own not", 1, false, Listed::another_client, true,
       false, Twin::naming_another_host, 0, 1},
      {"another window of the game listed, the game's own not", 1, false, Listed::another_client, true, true,
       Twin::naming_this_host, 0, 2},
      {"a window with the game's pid and no host listed, the game's own not", 1, false, Listed::another_client, true,
       false, Twin::naming_no_host, 0, 2},
      {"10,000 windows made before the game's", 1, false, Listed::nothing, false, false, Twin::none, 10000, 1},
      {"10,000 windows listed before the game's, which is only listed", 3, false, Listed::the_game, false, false,
       Twin::none, 10000, 1},
  };
  const std::string host = this_host();
  testing::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Manager manager(display->name());
    ASSERT_TRUE(manager.connected());
    std::vector<xcb_window_t> listed = manager.windows(c.windows_before);
    ASSERT_TRUE(manager.done());
    auto game = testing::FakeGame::start(folder.path(),
                                         testing::FakeGameOptions{.mode = "window", .display = display->name()});
    ASSERT_TRUE(game) << game.error().text;
    const xcb_window_t client = manager.window_of(game->pid());
    ASSERT_NE(client, static_cast<xcb_window_t>(XCB_WINDOW_NONE));
    manager.frame(client, c.depth);
    if (c.marked) manager.mark(client);
    if (c.names_host) manager.name_host(client, host);
    const xcb_window_t other = manager.other_client();
    if (c.other_mark) manager.mark(other);
    listed.push_back(other);
    xcb_window_t twin = XCB_WINDOW_NONE;
    if (c.twin != Twin::none) {
      twin = manager.window_with_pid(game->pid());
      if (c.twin == Twin::naming_this_host) manager.name_host(twin, host);
      if (c.twin == Twin::naming_another_host) manager.name_host(twin, "elsewhere.invalid");
      listed.push_back(twin);
    }
    switch (c.listed) {
      case Listed::nothing:
        manager.unlist();
        break;
      case Listed::the_game:
        listed.push_back(client);
        manager.list(listed);
        break;
      case Listed::another_client:
        manager.list(listed);
        break;
    }
    ASSERT_TRUE(manager.done());

    const ProcessId pids[] = {game->pid()};
    EXPECT_EQ(send_delete_window(display->name(), pids), c.sent);
    if (twin != XCB_WINDOW_NONE) {
      EXPECT_EQ(manager.asked(twin), c.twin != Twin::naming_another_host);
    }
    if (!game->wait_exit(10s)) {
      ADD_FAILURE() << "the game didn't get the request";
      continue;
    }
    const int status = game->exit_status().value_or(-1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// When the only windows with the game's pid are another host's, nothing was
// asked: the game gets SIGTERM at once, not SIGKILL after the wait.
TEST(CloseGame, SendsSigtermFirstWhenOnlyAnotherHostsWindowCarriesTheGamesPid) {
  auto display = testing::OwnDisplay::start();
  ASSERT_TRUE(display) << display.error().text;
  testing::ScratchFolder folder;
  auto game = testing::FakeGame::start(folder.path(), testing::FakeGameOptions{.display = display->name()});
  ASSERT_TRUE(game) << game.error().text;
  Manager manager(display->name());
  ASSERT_TRUE(manager.connected());
  const xcb_window_t foreign = manager.window_with_pid(game->pid());
  manager.name_host(foreign, "elsewhere.invalid");
  manager.mark(foreign);
  manager.list({foreign});
  ASSERT_TRUE(manager.done());

  ProcProcesses processes{ProcScan{"/proc", ::getpid()}};
  // Virtual time, each sleep also really taken, so the game has time to end.
  testing::FakeClock clock(1.0);
  EXPECT_TRUE(close_game(15s, processes, clock, display->name()));
  const auto sleeps = clock.sleeps();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 250ms), 0) << "the game was ended by force";
  EXPECT_FALSE(manager.asked(foreign));
  ASSERT_TRUE(game->wait_exit(5s));
  const int status = game->exit_status().value_or(-1);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace tessaloom::platform
