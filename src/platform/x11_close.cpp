#include "platform/x11_close.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaloom::platform {
namespace {

// XCB hands errors back with each reply, so a window that goes away mid-walk
// costs nothing; Xlib's process-wide error handler would end the process on
// it, or replace GDK's.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> take(T* reply, xcb_generic_error_t* failure) {
  std::free(failure);
  return Reply<T>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_generic_error_t* failure = nullptr;
  auto reply = take(xcb_intern_atom_reply(connection, cookie, &failure), failure);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The children of each window in `parents`, up to the walk's bound, newest
// first: the game's window usually came last, and each parent's children
// come in stacking order, bottom first. The requests go out together, then
// their answers are read.
std::vector<xcb_window_t> children_of(xcb_connection_t* connection, const std::vector<xcb_window_t>& parents,
                                      std::size_t room) {
  std::vector<xcb_query_tree_cookie_t> cookies;
  cookies.reserve(parents.size());
  for (const xcb_window_t parent : parents) cookies.push_back(xcb_query_tree(connection, parent));
  std::vector<xcb_window_t> children;
  for (const auto& cookie : cookies) {
    xcb_generic_error_t* failure = nullptr;
    auto reply = take(xcb_query_tree_reply(connection, cookie, &failure), failure);
    if (!reply) continue;
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    const auto count = static_cast<std::size_t>(std::max(0, xcb_query_tree_children_length(reply.get())));
    const std::size_t taken = std::min(count, room - std::min(room, children.size()));
    children.insert(children.end(), std::make_reverse_iterator(first + count),
                    std::make_reverse_iterator(first + count - taken));
  }
  return children;
}

struct Atoms {
  xcb_atom_t protocols = XCB_ATOM_NONE;
  xcb_atom_t delete_window = XCB_ATOM_NONE;
  xcb_atom_t pid = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
  xcb_atom_t client_list = XCB_ATOM_NONE;
};

// The windows a window manager keeps in its roots' _NET_CLIENT_LIST, up to
// the walk's bound; none without one. The list goes oldest first, so the
// bound takes its end: its length is asked first.
std::vector<xcb_window_t> listed_clients(xcb_connection_t* connection, const std::vector<xcb_window_t>& roots,
                                         const Atoms& atoms) {
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(roots.size());
  for (const xcb_window_t root : roots) {
    cookies.push_back(xcb_get_property(connection, 0, root, atoms.client_list, XCB_ATOM_WINDOW, 0, 0));
  }
  std::vector<xcb_get_property_cookie_t> tails;
  tails.reserve(roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    xcb_generic_error_t* failure = nullptr;
    auto reply = take(xcb_get_property_reply(connection, cookies[i], &failure), failure);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) continue;
    const auto length = static_cast<std::uint32_t>(reply->bytes_after / sizeof(xcb_window_t));
    const auto bound = static_cast<std::uint32_t>(kMaxWindowsWalked);
    tails.push_back(xcb_get_property(connection, 0, roots[i], atoms.client_list, XCB_ATOM_WINDOW,
                                     length - std::min(length, bound), bound));
  }
  std::vector<xcb_window_t> clients;
  for (const auto& cookie : tails) {
    xcb_generic_error_t* failure = nullptr;
    auto reply = take(xcb_get_property_reply(connection, cookie, &failure), failure);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) continue;
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_window_t);
    const std::size_t taken = std::min(count, kMaxWindowsWalked - std::min(kMaxWindowsWalked, clients.size()));
    clients.insert(clients.end(), first + (count - taken), first + count);
  }
  return clients;
}

struct Walked {
  std::vector<xcb_window_t> marked;   // carrying WM_STATE: a window manager's clients, at any depth
  std::vector<xcb_window_t> shallow;  // the roots' children and theirs
};

// The tree below the roots, a level at a time, up to the walk's bound. A
// window manager may wrap a client in more than one frame, but a client
// holds no other client: the walk doesn't go below a marked window.
Walked walk(xcb_connection_t* connection, std::vector<xcb_window_t> level, const Atoms& atoms) {
  Walked found;
  std::size_t walked = 0;
  for (int depth = 1; !level.empty() && walked < kMaxWindowsWalked; ++depth) {
    const std::vector<xcb_window_t> children = children_of(connection, level, kMaxWindowsWalked - walked);
    walked += children.size();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(children.size());
    for (const xcb_window_t child : children) {
      cookies.push_back(xcb_get_property(connection, 0, child, atoms.wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    }
    level.clear();
    for (std::size_t i = 0; i < children.size(); ++i) {
      xcb_generic_error_t* failure = nullptr;
      auto reply = take(xcb_get_property_reply(connection, cookies[i], &failure), failure);
      if (depth <= 2) found.shallow.push_back(children[i]);
      if (reply && reply->type != XCB_ATOM_NONE) {
        found.marked.push_back(children[i]);
      } else {
        level.push_back(children[i]);
      }
    }
  }
  return found;
}

// The game as its windows name it: its processes, and this host, since a
// window shown from another host (as over ssh -X) carries that host's pids.
struct Owner {
  std::span<const ProcessId> pids;
  std::string host;
};

std::string this_host() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Room for any host's name in WM_CLIENT_MACHINE, in 32-bit units.
constexpr std::uint32_t kMachineLength = (HOST_NAME_MAX + 4) / 4;

// Whether `window` belongs to the game and takes WM_DELETE_WINDOW.
struct Probe {
  xcb_window_t window;
  xcb_get_property_cookie_t pid;
  xcb_get_property_cookie_t machine;
  xcb_get_property_cookie_t protocols;
};

// A window without WM_CLIENT_MACHINE says nothing of its host: its pid is
// taken as this host's.
bool on_this_host(const xcb_get_property_reply_t& machine, const std::string& host) {
  if (machine.type == XCB_ATOM_NONE) return true;
  if (machine.format != 8 || machine.bytes_after != 0) return false;
  const std::string_view named(static_cast<const char*>(xcb_get_property_value(&machine)),
                               static_cast<std::size_t>(xcb_get_property_value_length(&machine)));
  return named.substr(0, named.find('\0')) == host;
}

bool owned_and_closable(xcb_connection_t* connection, const Probe& probe, const Atoms& atoms, const Owner& owner) {
  xcb_generic_error_t* failure = nullptr;
  auto pid = take(xcb_get_property_reply(connection, probe.pid, &failure), failure);
  failure = nullptr;
  auto machine = take(xcb_get_property_reply(connection, probe.machine, &failure), failure);
  failure = nullptr;
  auto protocols = take(xcb_get_property_reply(connection, probe.protocols, &failure), failure);
  if (!pid || !machine || !protocols) return false;
  if (pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4) return false;
  const auto process = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
  if (std::find(owner.pids.begin(), owner.pids.end(), static_cast<ProcessId>(process)) == owner.pids.end()) {
    return false;
  }
  if (!on_this_host(*machine, owner.host)) return false;
  if (protocols->format != 32) return false;
  const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(protocols.get())) / sizeof(xcb_atom_t);
  return std::find(listed, listed + count, atoms.delete_window) != listed + count;
}

// Sends the message to each of `windows` that belongs to the game and takes
// it; answers how many did.
std::size_t deliver(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows, const Atoms& atoms,
                    const Owner& owner) {
  std::vector<Probe> probes;
  probes.reserve(windows.size());
  for (const xcb_window_t window : windows) {
    probes.push_back(Probe{
        window, xcb_get_property(connection, 0, window, atoms.pid, XCB_ATOM_CARDINAL, 0, 1),
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         kMachineLength),
        xcb_get_property(connection, 0, window, atoms.protocols, XCB_ATOM_ATOM, 0, 32)});
  }
  std::size_t sent = 0;
  for (const Probe& probe : probes) {
    if (!owned_and_closable(connection, probe, atoms, owner)) continue;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe.window;
    message.type = atoms.protocols;
    message.data.data32[0] = atoms.delete_window;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, probe.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    ++sent;
  }
  return sent;
}

// The game's top-level windows as window managers mark them: the clients a
// manager lists, those carrying WM_STATE and, as without a window manager,
// the roots' children and theirs. Every way is taken, each window asked
// once: a list a crashed manager left behind, or a window no manager took on
// (an unmanaged full screen) beside one it did, still ends in a polite close.
std::size_t close_top_levels(xcb_connection_t* connection, const std::vector<xcb_window_t>& roots,
                             const Atoms& atoms, const Owner& owner) {
  std::vector<xcb_window_t> windows = listed_clients(connection, roots, atoms);
  const Walked walked = walk(connection, roots, atoms);
  windows.insert(windows.end(), walked.marked.begin(), walked.marked.end());
  windows.insert(windows.end(), walked.shallow.begin(), walked.shallow.end());
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
  return deliver(connection, windows, atoms, owner);
}

}  // namespace

std::size_t send_delete_window(const std::string& display, std::span<const ProcessId> pids) {
  if (display.empty() || pids.empty()) return 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> held(connection, &xcb_disconnect);
  if (xcb_connection_has_error(connection)) return 0;

  const Atoms atoms{intern(connection, "WM_PROTOCOLS"), intern(connection, "WM_DELETE_WINDOW"),
                    intern(connection, "_NET_WM_PID"), intern(connection, "WM_STATE"),
                    intern(connection, "_NET_CLIENT_LIST")};
  if (atoms.protocols == XCB_ATOM_NONE || atoms.delete_window == XCB_ATOM_NONE || atoms.pid == XCB_ATOM_NONE ||
      atoms.wm_state == XCB_ATOM_NONE || atoms.client_list == XCB_ATOM_NONE) {
    return 0;
  }

  std::vector<xcb_window_t> roots;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it)) {
    roots.push_back(it.data->root);
  }
  const std::size_t sent = close_top_levels(connection, roots, atoms, Owner{pids, this_host()});
  // One round trip, so the server has every message before the connection ends.
  xcb_generic_error_t* failure = nullptr;
  take(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &failure), failure);
  return sent;
}

}  // namespace tessaloom::platform
