// Labels of new editor windows: "level-editor-" and a number that every
// opening takes, also one that ends by bringing another window forward or
// that fails, so no label is ever offered twice.
#pragma once

#include <cstdint>
#include <string>

namespace tessaloom {

// Takes the process-wide counter's next value (the first is 1) and answers
// its label.
std::string next_editor_label();

}  // namespace tessaloom
