#include "platform/x11_close.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testing/fake_game.h"
#include "testing/own_display.h"
#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;

// A window manager as far as finding a client goes: frames around the
// client, WM_STATE on it and the root's _NET_CLIENT_LIST. It takes no
// events; it only arranges windows and marks.
class Manager {
 public:
  explicit Manager(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr), &xcb_disconnect) {
    if (xcb_connection_has_error(connection_.get())) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
  }
  bool connected() const { return root_ != XCB_WINDOW_NONE; }

  // The root's child whose _NET_WM_PID is `pid`.
  xcb_window_t window_of(pid_t pid) {
    auto* c = connection_.get();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr), &std::free);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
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
      free(event);
    }
    return clean && !xcb_connection_has_error(c);
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* c = connection_.get();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  xcb_window_t new_window(xcb_window_t parent) {
    auto* c = connection_.get();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, window);
    return window;
  }

  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

// The game's window framed as window managers do it, at depths 1 to 5, with
// and without their marks, on a display of the test's own: the root's list
// must be no other test's.
TEST(SendDeleteWindow, FindsTheGamesWindowWhereverItsFramesPutIt) {
  auto display = testing::OwnDisplay::start();
  ASSERT_TRUE(display) << display.error().text;
  enum class Listed { nothing, the_game, another_client };
  struct Case {
    const char* what;
    int depth;
    bool marked;      // WM_STATE on the game's window
    Listed listed;    // what the root's _NET_CLIENT_LIST names
    bool other_mark;  // another program's client carries WM_STATE
  };
  const Case cases[] = {
      {"no window manager", 1, false, Listed::nothing, false},
      {"no window manager, the window inside another", 2, false, Listed::nothing, false},
      {"a manager without frames", 1, true, Listed::the_game, true},
      {"one frame", 2, true, Listed::nothing, true},
      {"a frame and a wrapper", 3, true, Listed::nothing, true},
      {"a frame and a wrapper, only listed", 3, false, Listed::the_game, false},
      {"a frame and a wrapper, listed and marked", 3, true, Listed::the_game, true},
      {"a list the manager left behind, naming another client", 3, true, Listed::another_client, true},
      {"four frames", 5, true, Listed::nothing, false},
      {"a window no manager took on, beside managed ones", 1, false, Listed::another_client, true},
  };
  testing::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto game = testing::FakeGame::start(folder.path(),
                                         testing::FakeGameOptions{.mode = "window", .display = display->name()});
    ASSERT_TRUE(game) << game.error().text;
    Manager manager(display->name());
    ASSERT_TRUE(manager.connected());
    const xcb_window_t client = manager.window_of(game->pid());
    ASSERT_NE(client, static_cast<xcb_window_t>(XCB_WINDOW_NONE));
    manager.frame(client, c.depth);
    if (c.marked) manager.mark(client);
    const xcb_window_t other = manager.other_client();
    if (c.other_mark) manager.mark(other);
    switch (c.listed) {
      case Listed::nothing:
        manager.unlist();
        break;
      case Listed::the_game:
        manager.list({other, client});
        break;
      case Listed::another_client:
        manager.list({other});
        break;
    }
    ASSERT_TRUE(manager.done());

    const ProcessId pids[] = {game->pid()};
    EXPECT_EQ(send_delete_window(display->name(), pids), 1u);
    if (!game->wait_exit(10s)) {
      ADD_FAILURE() << "the game didn't get the request";
      continue;
    }
    const int status = game->exit_status().value_or(-1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace tessaloom::platform
