#include "platform/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessaloom::platform {
namespace {

// The kernel keeps at most this many bytes of a process name.
constexpr std::size_t kCommLength = 15;

// The kernel's mark of its own threads in a process's flags.
constexpr unsigned long kKernelThread = 0x00200000;

struct Found {
  ProcessId parent = 0;
  char state = '?';
  unsigned long flags = 0;
  std::string_view comm;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The kernel cuts long names to kCommLength bytes.
bool comm_matches(std::string_view comm, std::string_view name) {
  if (ascii_iequal(comm, name)) return true;
  return name.size() > kCommLength && comm.size() == kCommLength && ascii_iequal(comm, name.substr(0, kCommLength));
}

// Reads at most `capacity` bytes of a small /proc file; -1 when it can't.
ssize_t read_small(int root, const char* path, char* buffer, std::size_t capacity) {
  const int fd = ::openat(root, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t total = 0;
  while (total < capacity) {
    const ssize_t got = ::read(fd, buffer + total, capacity - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<ssize_t>(total);
}

bool parse_id(std::string_view text, ProcessId& id) {
  if (text.empty() || text.size() > 9) return false;
  ProcessId value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  id = value;
  return true;
}

// The next blank-separated field of `rest`, taken off it.
std::string_view next_field(std::string_view& rest) {
  const auto end = rest.find(' ');
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return field;
}

// "<pid> (<comm>) <state> <ppid> <pgrp> <session> <tty> <tpgid> <flags> ...":
// the name may hold blanks and ')', so it ends at the last ')'.
bool parse_stat(std::string_view stat, Found& found) {
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  found.comm = stat.substr(open + 1, close - open - 1);
  std::string_view rest = stat.substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return false;
  found.state = rest[1];
  rest.remove_prefix(3);
  if (!parse_id(next_field(rest), found.parent)) return false;
  for (int skipped = 0; skipped < 4; ++skipped) next_field(rest);
  const std::string_view flags = next_field(rest);
  found.flags = 0;
  for (char c : flags.substr(0, 20)) {
    if (c < '0' || c > '9') break;
    found.flags = found.flags * 10 + static_cast<unsigned long>(c - '0');
  }
  return true;
}

std::string_view last_component(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The most of a process's environment read when looking for an entry.
constexpr std::size_t kEnvironmentLimit = 1 << 20;

// Whether the NUL-separated environment of `entry` holds `wanted` whole.
bool environment_holds(int root, const char* entry, std::string_view wanted) {
  char path[64];
  std::snprintf(path, sizeof path, "%s/environ", entry);
  std::string buffer(kEnvironmentLimit, '\0');
  const ssize_t length = read_small(root, path, buffer.data(), buffer.size());
  if (length <= 0) return false;
  std::string_view rest(buffer.data(), static_cast<std::size_t>(length));
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    if (rest.substr(0, end) == wanted) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Whether the /proc entry `entry` is a live process of this user called
// `name`, kept to what `scan` asks.
bool named_entry(int root, const char* entry, std::string_view name, const std::optional<ProcessId>& parent,
                 ProcessId& pid);

bool entry_matches(int root, const char* entry, std::string_view name, const ProcScan& scan, ProcessId& pid) {
  if (!named_entry(root, entry, name, scan.parent, pid)) return false;
  return !scan.environment_entry || environment_holds(root, entry, *scan.environment_entry);
}

bool named_entry(int root, const char* entry, std::string_view name, const std::optional<ProcessId>& parent,
                 ProcessId& pid) {
  if (!parse_id(entry, pid)) return false;
  struct stat owner {};
  if (::fstatat(root, entry, &owner, 0) != 0 || owner.st_uid != ::geteuid()) return false;

  char path[64];
  char buffer[4096];
  std::snprintf(path, sizeof path, "%s/stat", entry);
  const ssize_t stat_length = read_small(root, path, buffer, 1024);
  Found found;
  if (stat_length <= 0 || !parse_stat(std::string_view(buffer, static_cast<std::size_t>(stat_length)), found)) {
    return false;
  }
  if (found.state == 'Z' || found.state == 'X') return false;
  if (parent && found.parent != *parent) return false;
  if (comm_matches(found.comm, name)) return true;
  // The kernel's own threads have no argv.
  if (found.flags & kKernelThread) return false;

  // Under Wine the name may be the loader's while argv[0] names the program.
  std::snprintf(path, sizeof path, "%s/cmdline", entry);
  const ssize_t length = read_small(root, path, buffer, sizeof buffer);
  if (length <= 0) return false;
  const std::string_view all(buffer, static_cast<std::size_t>(length));
  return ascii_iequal(last_component(all.substr(0, all.find('\0'))), name);
}

int pidfd_open(ProcessId pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfd_send_signal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

}  // namespace

ProcProcesses::ProcProcesses(ProcScan scan) : scan_(std::move(scan)) {}

Result<std::vector<ProcessId>> ProcProcesses::find(std::string_view name) {
  DIR* dir = ::opendir(scan_.root.c_str());
  if (!dir) return error("couldn't read " + scan_.root.string() + ": " + std::strerror(errno));
  const int root = ::dirfd(dir);
  std::vector<ProcessId> pids;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    ProcessId pid = 0;
    if (entry_matches(root, entry->d_name, name, scan_, pid)) pids.push_back(pid);
  }
  const int failure = errno;
  ::closedir(dir);
  if (failure != 0) return error("couldn't read " + scan_.root.string() + ": " + std::strerror(failure));
  return pids;
}

void ProcProcesses::signal_all(std::string_view name, ProcessSignal signal) {
  // Entries of any other folder are pictures of processes, not processes.
  if (scan_.root != "/proc") return;
  auto pids = find(name);
  if (!pids) return;
  const int number = signal == ProcessSignal::kill ? SIGKILL : SIGTERM;
  const int root = ::open(scan_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return;
  for (const ProcessId pid : *pids) {
    // Hold the process by a pidfd and look at it again, so that an id reused
    // since the scan never receives the signal.
    const int pidfd = pidfd_open(pid);
    if (pidfd < 0) {
      if (errno == ENOSYS) ::kill(pid, number);
      continue;
    }
    const std::string entry = std::to_string(pid);
    ProcessId same = 0;
    if (entry_matches(root, entry.c_str(), name, scan_, same)) pidfd_send_signal(pidfd, number);
    ::close(pidfd);
  }
  ::close(root);
}

ProcScan marked_scan(std::string_view mark) {
  ProcScan scan;
  if (!mark.empty()) scan.environment_entry = "TESSALOOM_TEST_PROCESS_MARK=" + std::string(mark);
  return scan;
}

Processes& system_processes() {
#ifdef TESSALOOM_TEST_SEAMS
  static ProcProcesses processes([] {
    const char* mark = std::getenv("TESSALOOM_TEST_PROCESS_MARK");
    return marked_scan(mark ? mark : "");
  }());
#else
  static ProcProcesses processes;
#endif
  return processes;
}

}  // namespace tessaloom::platform
