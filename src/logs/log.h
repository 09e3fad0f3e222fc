// The one process-wide logger as the rest of the back end calls it. Lines go
// to whatever output is installed; until then they go nowhere.
#pragma once

#include <functional>
#include <string_view>

namespace tessaloom::logs {

enum class Level { error, warn, info };

using Output = std::function<void(Level level, std::string_view target, std::string_view message)>;

// Replaces the output that receives every line. Safe from any thread.
void install_output(Output output);

void write(Level level, std::string_view target, std::string_view message);
inline void error(std::string_view target, std::string_view message) { write(Level::error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::info, target, message); }

}  // namespace tessaloom::logs
