// Starts the replaced build again once this process has ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "update/settings.h"

namespace tessaloom::update {

// Forks a waiter in its own session, with no inherited descriptors and its
// standard streams on /dev/null. After "go" it waits for this process to end
// and execs `target` with `args` (its argv[0] is the target); a pipe closed
// without "go" ends it.
Result<Restarter> start_restarter(const std::filesystem::path& target, const std::vector<std::string>& args);

// This process's arguments after argv[0], from /proc/self/cmdline.
std::vector<std::string> own_arguments();

}  // namespace tessaloom::update
