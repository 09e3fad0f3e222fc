// Events and channel messages to pages: numbered per window, held until the
// page's bridge is ready, channel bytes parked for the page to fetch.
#include <fmt/format.h>

#include "common/json_text.h"
#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

// The caller gets success before it can be known who receives the event: the windows are walked
// inside the queued task, so the event goes to those that exist when it runs.
Status GtkShell::emit_all(std::string_view event, const Json& payload) {
  Json message = {{"kind", "event"}, {"event", std::string(event)}, {"payload", payload}};
  run_soon([this, message = std::move(message)]() mutable {
    for (auto& [label, rec] : windows_) send_message(*rec, message);
  });
  return {};
}

// Unlike emit_all this hands back the task's own result, so an unknown label reaches the caller as
// an error.
Status GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  Json message = {{"kind", "event"}, {"event", std::string(event)}, {"payload", payload}};
  return on_main<Status>([this, label = std::string(label), message = std::move(message)]() -> Status {
    auto* rec = find(label);
    if (!rec) return error(fmt::format("window `{}` not found", label));
    send_message(*rec, message);
    return {};
  });
}

Status GtkShell::channel_send(const Channel& channel, const Json& data) {
  Json message = {{"kind", "channel"}, {"id", channel.id}, {"data", data}};
  run_soon([this, label = channel.window_label, message = std::move(message)] {
    // A window that has closed in the meantime drops the message quietly.
    if (auto* rec = find(label)) send_message(*rec, message);
  });
  return {};
}

Status GtkShell::channel_send_bytes(const Channel& channel, Bytes data) {
  run_soon([this, label = channel.window_label, id = channel.id, data = std::move(data)]() mutable {
    auto* rec = find(label);
    if (!rec) return;
    // Only the slot number travels in the message. The page posts it back, and handle_ipc hands
    // over the bytes parked under it.
    const std::uint64_t slot = rec->next_slot++;
    rec->parked[slot] = std::move(data);
    send_message(*rec, Json{{"kind", "channel-bytes"}, {"id", id}, {"slot", slot}});
  });
  return {};
}

void GtkShell::send_message(WindowRec& rec, const Json& message) {
  if (!rec.ready) {
    rec.waiting.push_back(message);
    return;
  }
  // A number is given on delivery, not when a message is held, so numbers follow the order in
  // which the page receives them. answer() reads the same count.
  const std::uint64_t seq = ++rec.sent;
  // The test in front makes the script do nothing in a document that has no bridge.
  const std::string script = fmt::format("window.__TESSALOOM__ && window.__TESSALOOM__.deliver({}, {});", seq,
                                         dump_json(message));
  webkit_web_view_evaluate_javascript(rec.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::page_ready(WindowRec& rec) {
  rec.sent = 0;
  rec.parked.clear();
  // Set before the held messages go out, or send_message would only queue them again. With the
  // count back at 0, three held messages get the numbers 1, 2 and 3.
  rec.ready = true;
  std::deque<Json> waiting;
  waiting.swap(rec.waiting);
  for (auto& m : waiting) send_message(rec, m);
}

}  // namespace tessaloom::shell
