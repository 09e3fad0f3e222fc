// Once per start, a short description of the machine goes into the log
// (target tessaloom_lib::system): the system and kernel, the processor and
// memory, the graphics adapters, the WebKitGTK version and the screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "system/linux_facts.h"

namespace tessaloom::sysinfo {

// The report's lines in their order; the graphics and screen lines only when
// there is something to say.
std::vector<std::string> system_report_lines(const SystemFacts& facts, const std::string& web_runtime_version,
                                             const std::optional<std::string>& screen);

// The facts of this machine: its files, uname and the online processor count.
SystemFacts this_machine_facts();

// Gathers every line first, then logs them one by one.
void log_system_report(std::optional<std::string> screen, std::string web_runtime_version);

// Runs log_system_report on a thread of its own that nobody waits for. The
// shell passes the web runtime's version ("2.42.5"), as only it knows WebKit.
// Fails with "failed to spawn thread" when no thread can be started.
Status start_system_report(std::optional<std::string> screen, std::string web_runtime_version);

}  // namespace tessaloom::sysinfo
