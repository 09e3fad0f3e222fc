/*
 * Collects the machine's facts, formats them into lines and logs these from a detached thread.
 * Control runs from start_system_report through log_system_report to this_machine_facts and
 * system_report_lines; the last touches no system state, so it can be checked with made-up facts.
 */
#include "system/system_report.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "logs/log.h"

namespace tessaloom::sysinfo {

std::vector<std::string> system_report_lines(const SystemFacts& facts, const std::string& web_runtime_version,
                                             const std::optional<std::string>& screen) {
  std::vector<std::string> lines;
  lines.push_back(system_line(facts.pretty_name, facts.kernel_release));
  lines.push_back(cpu_line(facts.cpu_model, facts.threads, facts.memory_bytes));
  if (auto graphics = graphics_line(facts.adapters)) lines.push_back(std::move(*graphics));
  lines.push_back(web_runtime_line(web_runtime_version));
  if (screen) lines.push_back(*screen);
  return lines;
}

SystemFacts this_machine_facts() {
  SystemFacts facts = read_system_facts("/");
  utsname names{};
  // When uname fails, the value from read_system_facts stays.
  if (::uname(&names) == 0) facts.kernel_release = names.release;
  // sysconf answers -1 on failure, which must not be cast to a huge unsigned count.
  if (const long online = ::sysconf(_SC_NPROCESSORS_ONLN); online > 0) {
    facts.threads = static_cast<std::uint32_t>(online);
  }
  return facts;
}

void log_system_report(std::optional<std::string> screen, std::string web_runtime_version) {
  for (const auto& line : system_report_lines(this_machine_facts(), web_runtime_version, screen)) {
    logs::info("tessaloom_lib::system", line);
  }
}

Status start_system_report(std::optional<std::string> screen, std::string web_runtime_version) {
  try {
    // The thread owns both strings, since it may outlive the caller's.
    std::thread(log_system_report, std::move(screen), std::move(web_runtime_version)).detach();
  } catch (const std::system_error&) {
    return tessaloom::error("failed to spawn thread");
  }
  return {};
}

}  // namespace tessaloom::sysinfo
