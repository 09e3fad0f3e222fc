// `browser_sign_in` and `cancel_browser_sign_in`: signing in through the
// user's browser, which comes back to a one-off loopback listener.
#pragma once

#include "browser_sign_in/loopback_wait.h"
#include "lib/command_call.h"

namespace tessaloom {

class CommandTable;

Result<Answer> browser_sign_in(Call& call, const sign_in::SignInTimings& timings);
Result<Answer> cancel_browser_sign_in(Call& call);

// Un-minimises and focuses the main window when there is one; failures are
// of no consequence and are ignored.
void bring_main_window_forward(AppHandle& app);

void add_browser_sign_in_commands(CommandTable& table, sign_in::SignInTimings timings = {});

}  // namespace tessaloom
