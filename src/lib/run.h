// The spine of the executable: `run` assembles the application on the shell
// and hands the main thread to the shell's event loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/app_handle.h"
#include "lib/command_call.h"
#include "lib/config.h"

namespace tessaloom {

enum class WindowEvent { close_requested, focused, destroyed };

using CommandHandler = bool (*)(AppHandle& app, CommandRequest request, Responder respond);
using WindowEventListener = void (*)(AppHandle& app, std::string_view label, WindowEvent event);
using SetupHook = Status (*)(AppHandle& app);

enum class Built { ready, handed_over };

// What `run` needs of the shell, in the order it uses it.
class ShellBuilder {
 public:
  virtual ~ShellBuilder() = default;
  virtual void register_service(std::string_view name) = 0;
  virtual ManagedStates& states() = 0;
  virtual void set_command_handler(CommandHandler handler) = 0;
  virtual void add_window_event_listener(WindowEventListener listener) = 0;
  virtual void set_setup(SetupHook hook) = 0;
  // Creates the event loop and the windowing back end; no window exists yet.
  // Answers `handed_over`, having made none of them, when another copy of
  // the app runs on the same data folder and has taken the request to show
  // itself; a copy there that doesn't take it is a failure.
  virtual Result<Built> build(AppContext context) = 0;
  // Shows why the start failed to a player who may have no terminal: in a
  // message window, closed by the player, when a display can be opened.
  virtual void show_start_failure(const std::string& text) = 0;
  // The end `run` runs once the loop has returned, given before the loop
  // runs: the shell runs it itself when the process must go without the
  // loop returning (the display gone), and waits for it only so long (see
  // lib/sudden_end.h).
  virtual void set_sudden_end(std::function<void()> end) = 0;
  // Runs the loop on the calling thread until the application exits; answers
  // the exit code.
  virtual int run_loop() = 0;
};

// Start-up failures end the process with this code.
inline constexpr int kStartupFailure = 101;

// Assembles and runs the application; answers the process's exit code.
int run(ShellBuilder& shell, const AssetTable& assets);

// The program's setup hook and window-event listener.
Status setup(AppHandle& app);
void handle_window_event(AppHandle& app, std::string_view label, WindowEvent event);

// Builds `make()` on a thread with an 8 MiB stack and waits for it; exits
// with code 101 when the thread can't be made or the build fails.
AppContext build_context_on_big_stack(const AssetTable& assets);

}  // namespace tessaloom
