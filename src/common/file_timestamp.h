// A UTC time as text that can stand in a file name, such as
// 2025-03-09T07-05-02Z: the name of a log export, and of a save backup.
#pragma once

#include <chrono>
#include <string>

namespace tessaloom {

// Whole seconds of `time` as YYYY-MM-DDTHH-MM-SSZ in UTC; a time before 1970
// gives 1970-01-01T00-00-00Z.
std::string file_timestamp(std::chrono::system_clock::time_point time);

}  // namespace tessaloom
