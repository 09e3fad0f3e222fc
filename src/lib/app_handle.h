// What the back end sees of the shell. Only src/shell/ knows GTK and WebKit;
// every other part talks to windows, events, dialogs and the opener through
// this interface, and tests use the recording fake in testing/fake_app.h.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "lib/managed_states.h"

namespace asio {
class io_context;
class thread_pool;
}  // namespace asio

namespace tessaloom {

using Bytes = std::vector<std::uint8_t>;

struct WindowSpec {
  std::string label{};
  std::string url{};  // path below the app origin, e.g. "editor/<id>"
  std::string title{};
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool centered = false;
  // Where the window's top-left corner goes, in logical pixels of the
  // desktop; it wins over `centered`. The window is moved before it shows.
  std::optional<std::array<int, 2>> position{};
  // Of the window and of its web view, shown until the page paints.
  std::optional<std::array<std::uint8_t, 3>> background{};
  std::optional<std::string> theme{};  // "light", "dark", or none for the system's
};

struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Every length and place in device pixels.
struct MonitorInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The part that panels and docks leave free; the whole monitor where the
  // desktop names no such part.
  PixelRect work_area{};
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenFilesDialog {
  std::string parent_label;
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
};

struct SaveFileDialog {
  std::string parent_label;
  std::string title;
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

struct FolderDialog {
  std::string parent_label;
  std::string title;
};

// Native file dialogs and message boxes. Each call blocks until the user has
// answered, so it must not be made on the main thread: call it from a task's
// blocking work. None means the user cancelled.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesDialog& dialog) = 0;
  virtual std::optional<std::filesystem::path> save_file(const SaveFileDialog& dialog) = 0;
  // Fails, with the dialog service's text, when the folder chosen has no
  // local path (a remote location the portal offers, say): that is no cancel.
  virtual Result<std::optional<std::filesystem::path>> pick_folder(const FolderDialog& dialog) = 0;
};

// Hands addresses and folders to the desktop's default handler; never
// through a shell string.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(std::string_view url) = 0;
  virtual Status open_path(const std::filesystem::path& path) = 0;
};

// A per-call channel: messages that belong to one command call, delivered to
// the calling window in order. Bytes travel as bytes, never as base64.
struct Channel {
  std::string window_label;
  std::uint64_t id = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Events: to every window, or to the window with that label.
  virtual Status emit_all(std::string_view event, const Json& payload) = 0;
  virtual Status emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  virtual Status channel_send(const Channel& channel, const Json& message) = 0;
  virtual Status channel_send_bytes(const Channel& channel, Bytes message) = 0;

  // Windows, by label. Every call may come from any thread.
  virtual std::vector<std::string> window_labels() = 0;
  virtual Status create_window(const WindowSpec& spec) = 0;
  // Asks the window to close as if its user had: its page may hold it back.
  virtual Status request_close(std::string_view label) = 0;
  virtual Status destroy_window(std::string_view label) = 0;
  virtual Status set_title(std::string_view label, std::string_view title) = 0;
  // Un-minimises and focuses the window.
  virtual Status bring_forward(std::string_view label) = 0;
  // The monitor a window is on; an error when no window has that label.
  virtual Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) = 0;
  // The display's primary monitor, its first one when it names none, or
  // none without monitors.
  virtual Result<std::optional<MonitorInfo>> primary_monitor() = 0;

  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Runs `work` on the main thread, in order with everything else posted there.
  virtual void run_on_main(std::function<void()> work) = 0;

  // `$XDG_DATA_HOME/com.tessaloom.desktop` and its `logs` folder.
  virtual Result<std::filesystem::path> data_dir() = 0;
  virtual Result<std::filesystem::path> log_dir() = 0;

  // "major.minor.micro" of the web-view runtime, for the system report.
  virtual std::string web_runtime_version() { return {}; }

  virtual Dialogs& dialogs() = 0;
  virtual Opener& opener() = 0;
  virtual ManagedStates& states() = 0;

  // The asynchronous run time (timers, listeners) and the blocking pool that
  // runs task commands and their blocking work.
  virtual asio::io_context& runtime() = 0;
  virtual asio::thread_pool& blocking_pool() = 0;
};

}  // namespace tessaloom
