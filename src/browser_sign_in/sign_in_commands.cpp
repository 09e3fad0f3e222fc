/*
 * Carries a browser sign-in from its arguments to its answer: it takes over the `sender` slot in
 * the shared state, binds a loopback listener, opens the start address with the listener's port
 * added, and blocks until the wait ends. The two commands meet in `sender`, which holds the latest
 * sign-in's signal. Each swaps it under the mutex and fires the signal it took out.
 */
#include "browser_sign_in/sign_in_commands.h"

#include <fmt/format.h>

#include <algorithm>

#include "browser_sign_in/start_url.h"
#include "lib/command_table.h"
#include "logs/log.h"

namespace tessaloom {
namespace {

using sign_in::CallbackPages;
using sign_in::LoopbackWait;
using sign_in::WaitEndKind;

constexpr std::string_view kTarget = "tessaloom_lib::browser_sign_in";

Result<CallbackPages> read_pages(Call& call) {
  auto value = call.member("pages");
  if (!value) return value.error();
  if (!value->is_object()) {
    return call.invalid("pages",
                        fmt::format("invalid type: {}, expected struct CallbackPages", describe_json_value(*value)));
  }
  CallbackPages pages;
  // `done` is looked at first, so an empty object is reported as missing `done`. Other keys are
  // ignored.
  for (auto [key, out] : {std::pair{"done", &pages.done}, std::pair{"failed", &pages.failed}}) {
    auto it = value->find(key);
    if (it == value->end()) return call.invalid("pages", fmt::format("missing field `{}`", key));
    if (!it->is_string()) {
      return call.invalid("pages", fmt::format("invalid type: {}, expected a string", describe_json_value(*it)));
    }
    *out = it->get<std::string>();
  }
  return pages;
}

}  // namespace

void bring_main_window_forward(AppHandle& app) {
  const auto labels = app.window_labels();
  if (std::find(labels.begin(), labels.end(), "main") == labels.end()) return;
  (void)app.bring_forward("main");
}

Result<Answer> browser_sign_in(Call& call, const sign_in::SignInTimings& timings) {
  AppHandle& app = call.app();
  auto state = call.state<SignInState>("state");
  if (!state) return state.error();
  auto start_url = call.text("startUrl");
  if (!start_url) return start_url.error();
  auto expected_state = call.text("expectedState");
  if (!expected_state) return expected_state.error();
  auto pages = read_pages(call);
  if (!pages) return pages.error();

  // Comes before the swap below, so a refused address leaves an older sign-in waiting.
  if (!sign_in::is_start_url(*start_url)) return error("bad_url");

  // A newer sign-in ends one that still waits.
  auto cancel = std::make_shared<CancelSignal>();
  std::shared_ptr<CancelSignal> older;
  {
    std::lock_guard lock((*state)->mutex);
    older = std::exchange((*state)->sender, cancel);
  }
  // Fired with the mutex released, so nothing that firing sets off runs while it is held.
  if (older) older->fire();

  // The listener has to exist before the browser opens, as its port goes into the address and the
  // return may come at once.
  auto listener = LoopbackWait::listen(app.runtime());
  if (!listener) return error("listen_failed");
  auto url = sign_in::start_url_with_port(*start_url, listener->port());
  if (!url) return error("bad_url");

  logs::info(kTarget, "signing in through Steam in the browser");
  if (auto opened = app.opener().open_url(*url); !opened) return error("open_failed");

  auto end = listener->wait(std::move(cancel), std::move(*expected_state), std::move(*pages), timings);
  switch (end.kind) {
    case WaitEndKind::cancelled:
      logs::info(kTarget, "signing in cancelled");
      return error("cancelled");
    case WaitEndKind::timed_out:
      logs::warn(kTarget, "signing in timed out");
      return error("timed_out");
    case WaitEndKind::returned:
      break;
  }
  // A return that brings an error also counts as success here; the caller finds it in the
  // outcome's `error`.
  logs::info(kTarget, "the browser came back from signing in");
  bring_main_window_forward(app);
  return Answer{sign_in::outcome_json(end.outcome)};
}

Result<Answer> cancel_browser_sign_in(Call& call) {
  auto state = call.state<SignInState>("state");
  if (!state) return state.error();
  std::shared_ptr<CancelSignal> sender;
  {
    std::lock_guard lock((*state)->mutex);
    // Taking the signal out means a repeated cancel finds null and still answers null.
    sender = std::exchange((*state)->sender, nullptr);
  }
  if (sender) sender->fire();
  return Answer{};
}

void add_browser_sign_in_commands(CommandTable& table, sign_in::SignInTimings timings) {
  table.add_task("browser_sign_in", [timings](Call& call) { return browser_sign_in(call, timings); });
  table.add_task("cancel_browser_sign_in", cancel_browser_sign_in);
}

}  // namespace tessaloom
