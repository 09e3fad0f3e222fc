// The user's processes, found by name, and the two signals that end them.
// The real implementation scans /proc; tests use testing/fake_processes.h or
// the real one kept to their own children.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom::platform {

using ProcessId = int;

enum class ProcessSignal {
  terminate,  // a polite request to close (SIGTERM)
  kill,       // the end by force (SIGKILL)
};

class Processes {
 public:
  virtual ~Processes() = default;

  // The current user's live processes called `name`: the kernel's process
  // name or the last component of argv[0] ('/' or '\' separated), compared
  // without regard to ASCII case. Zombies don't count. Fails only when the
  // process list itself can't be read; a process that ends mid-scan, or an
  // entry that can't be read, is passed over.
  virtual Result<std::vector<ProcessId>> find(std::string_view name) = 0;

  // Sends `signal` to each process `find` would answer now; a process that
  // is gone by then is passed over. Failures are ignored.
  virtual void signal_all(std::string_view name, ProcessSignal signal) = 0;
};

struct ProcScan {
  std::filesystem::path root = "/proc";
  // Only children of this process: tests keep to the processes they started.
  std::optional<ProcessId> parent{};
  // Only processes whose environment holds this "NAME=value" entry: a test
  // keeps to the processes it started however they were started, even
  // through a handler whose children are orphaned.
  std::optional<std::string> environment_entry{};
};

// Processes as /proc shows them.
class ProcProcesses final : public Processes {
 public:
  explicit ProcProcesses(ProcScan scan = {});
  Result<std::vector<ProcessId>> find(std::string_view name) override;
  void signal_all(std::string_view name, ProcessSignal signal) override;

 private:
  ProcScan scan_;
};

// The whole machine's /proc, for the running application. In the test
// build, a non-empty TESSALOOM_TEST_PROCESS_MARK keeps it to the processes
// whose environment carries the same value, so a test's app never sees, nor
// ends, fake games that other tests started under the game's name.
Processes& system_processes();

// The scan `system_processes` makes for the mark `mark` (empty: none).
ProcScan marked_scan(std::string_view mark);

}  // namespace tessaloom::platform
