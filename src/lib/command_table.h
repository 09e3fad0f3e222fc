// The command table: every call from a page into the back end arrives here,
// is picked by its exact name, has its arguments read, and gets one answer.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "lib/command_call.h"

namespace tessaloom {

// A window task is a task whose calls from one window run one at a time, in
// the order they arrived; calls from other windows run beside them.
enum class Runs { main_thread, task, window_task, queued };

// Both kinds of body are plain functions. A main-thread body runs at once on
// the thread that delivered the call; a task body runs on the run time's
// blocking pool, where it may wait on files, processes, dialogs and the
// network. (Task bodies are deliberately not coroutines: g++ 12 miscompiles
// temporaries that capture by value inside a co_await operand.)
using Body = std::function<Result<Answer>(Call&)>;

// A queued body runs at once on the thread that delivered the call, reads
// its arguments, hands its work to a queue of its own subsystem and returns;
// it answers through `respond` when that work ends, from whichever thread.
// It never waits, so work that hangs holds no pool thread, and calls reach
// their queue in the order they came. `respond` takes the first answer only.
using QueuedBody = std::function<void(Call&, Responder respond)>;

struct Command {
  Runs runs = Runs::main_thread;
  Body body;
  QueuedBody queued{};
};

class CommandTable {
 public:
  void add(std::string name, Body body);
  void add_task(std::string name, Body body);
  void add_window_task(std::string name, Body body);
  void add_queued(std::string name, QueuedBody body);
  const Command* find(std::string_view name) const;
  std::size_t size() const { return commands_.size(); }

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// The program's table, built once. A name whose body isn't registered here
// answers exactly like a name outside the table.
const CommandTable& command_table();

// Registers the dispatcher's own bodies (`app_exit`, `web_page_open`).
void add_shell_commands(CommandTable& table);

// Hands one call to its body. Answers false, without touching the responder,
// when the name is not in the table: the shell then refuses the call.
// Main-thread commands run before this returns; task commands are moved to
// the blocking pool and answer later, from that thread; queued commands
// start before this returns and answer when their work ends.
bool dispatch_command(AppHandle& app, CommandRequest request, Responder respond);

// Runs one call against `table`; the seam the tests use.
bool dispatch_with(const CommandTable& table, AppHandle& app, CommandRequest request, Responder respond);

}  // namespace tessaloom
