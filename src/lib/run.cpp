#include "lib/run.h"

#include <fmt/format.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "game/mod.h"
#include "level_editor/windows.h"
#include "levels/database.h"
#include "levels/manage_levels.h"
#include "lib/command_table.h"
#include "logs/glib_records.h"
#include "session_store/states.h"
#include "update/download_file.h"

namespace tessaloom {
namespace {

constexpr std::size_t kContextStack = 8u << 20;  // 8 MiB

struct ContextJob {
  const AssetTable* assets;
  std::optional<AppContext> context;
  std::string failure;
};

void* make_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context = generate_context(*job->assets);
  } catch (const std::exception& ex) {
    job->failure = ex.what();
  }
  return nullptr;
}

}  // namespace

AppContext build_context_on_big_stack(const AssetTable& assets) {
  ContextJob job{&assets, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, make_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::_Exit(kStartupFailure);
  }
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "%s\nthe generated context failed while it was being created\n", job.failure.c_str());
    std::_Exit(kStartupFailure);
  }
  return std::move(*job.context);
}

int run(ShellBuilder& shell, const AssetTable& assets) {
  // GLib, GTK, WebKit and libsecret warnings become log lines (from setup's
  // logging on), not text on a standard error nobody reads.
  logs::route_glib_records();
  shell.register_service("opener");
  shell.register_service("dialog");
  shell.register_service("updater");
  ManagedStates& states = shell.states();
  states.manage(std::make_shared<SignInState>());
  states.manage(std::make_shared<PendingUpdate>());
  states.manage(std::make_shared<EditorWindows>());
  states.manage(std::make_shared<Game>());
  auto download = std::make_shared<update::UpdateDownload>();
  states.manage(download);
  shell.set_command_handler(dispatch_command);
  shell.add_window_event_listener(handle_window_event);
  shell.set_setup(setup);
  AppContext context = build_context_on_big_stack(assets);
  auto built = shell.build(std::move(context));
  if (!built) {
    // A player's situation, not a developer's: what the window says, under
    // the window's title.
    std::fprintf(stderr, "Tessaloom can't start: %s\n", built.error().text.c_str());
    std::fflush(stderr);
    shell.show_start_failure(built.error().text);
    return kStartupFailure;
  }
  // The copy that runs on this data folder shows its window instead.
  if (*built == Built::handed_over) return 0;
  // The end, after the loop or without it when the display goes away.
  // Commands on the runtime's threads may still be writing: the close waits
  // for the one under way, and the checkpoint it makes leaves levels.db
  // whole. The process ends without unwinding, so an update's download
  // still under way would leave its file beside the program.
  // Once only: a display lost while the loop's own end runs waits for it.
  const auto once = std::make_shared<std::once_flag>();
  const auto end = [&states, download, once] {
    std::call_once(*once, [&states, &download] {
      if (auto held = states.get<levels::Levels>()) levels::close_levels(*held);
      update::end_update_download(*download);
    });
  };
  shell.set_sudden_end(end);
  const int code = shell.run_loop();
  end();
  // What the end reads goes with this function.
  shell.set_sudden_end({});
  return code;
}

}  // namespace tessaloom
