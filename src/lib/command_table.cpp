#include "lib/command_table.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <exception>
#include <memory>

#include "lib/command_registry.h"
#include "lib/serial_queues.h"

namespace tessaloom {
namespace {

// Runs a body so that it answers even when it throws: the call still gets
// exactly one answer and nothing unwinds into the shell's event loop or a
// pool thread.
Result<Answer> run_body(const Body& body, Call& call) {
  try {
    return body(call);
  } catch (const std::exception& ex) {
    return error(ex.what());
  } catch (...) {
    return error("the command failed");
  }
}

// Runs a queued body so that its call gets exactly one answer: the first one
// it gives, or the fault's text when it throws before giving any.
void run_queued_body(const QueuedBody& body, Call& call, Responder respond) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  Responder once = [answered, respond = std::move(respond)](Result<Answer> answer) {
    if (!answered->exchange(true)) respond(std::move(answer));
  };
  try {
    body(call, once);
  } catch (const std::exception& ex) {
    once(error(ex.what()));
  } catch (...) {
    once(error("the command failed"));
  }
}

}  // namespace

void CommandTable::add(std::string name, Body body) {
  commands_[std::move(name)] = Command{Runs::main_thread, std::move(body)};
}

void CommandTable::add_task(std::string name, Body body) {
  commands_[std::move(name)] = Command{Runs::task, std::move(body)};
}

void CommandTable::add_window_task(std::string name, Body body) {
  commands_[std::move(name)] = Command{Runs::window_task, std::move(body)};
}

void CommandTable::add_queued(std::string name, QueuedBody body) {
  commands_[std::move(name)] = Command{Runs::queued, {}, std::move(body)};
}

const Command* CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    register_all_commands(t);
    return t;
  }();
  return table;
}

bool dispatch_with(const CommandTable& table, AppHandle& app, CommandRequest request, Responder respond) {
  const Command* command = table.find(request.name);
  if (!command) return false;
  if (command->runs == Runs::main_thread) {
    Call call(app, std::move(request));
    respond(run_body(command->body, call));
    return true;
  }
  if (command->runs == Runs::queued) {
    // Started here, so calls reach their queue in the order they came.
    Call call(app, std::move(request));
    run_queued_body(command->queued, call, std::move(respond));
    return true;
  }
  // The task owns the call; no handle to it is kept. Arguments are read
  // inside the task, so their failures arrive after this returns.
  SerialQueues::Key key{&app, request.window_label};
  auto task = [&app, body = command->body, request = std::move(request), respond = std::move(respond)]() mutable {
    Call call(app, std::move(request));
    respond(run_body(body, call));
  };
  if (command->runs == Runs::window_task) {
    // Calls are dispatched in the order they arrive, so queueing them here
    // keeps one window's calls in the order the page sent them.
    static SerialQueues queues;
    queues.post(app.blocking_pool(), std::move(key), std::move(task));
  } else {
    asio::post(app.blocking_pool(), std::move(task));
  }
  return true;
}

bool dispatch_command(AppHandle& app, CommandRequest request, Responder respond) {
  return dispatch_with(command_table(), app, std::move(request), std::move(respond));
}

}  // namespace tessaloom
