// A task's way to do several window requests as one step: nothing else the
// main thread runs (a command, a window event) comes between them.
#pragma once

#include <functional>

#include "lib/app_handle.h"

namespace tessaloom {

// Runs `step` on the main thread and waits for its answer; what it throws
// is answered as its failure. Only for task bodies: called on the main
// thread it would wait for itself.
Status run_main_thread_step(AppHandle& app, std::function<Status()> step);

}  // namespace tessaloom
