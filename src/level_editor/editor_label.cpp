/*
 * Joins the prefix to an atomic counter's value; relaxed order is enough because only the number's
 * uniqueness matters.
 */
#include "level_editor/editor_label.h"

#include <atomic>

#include "level_editor/windows.h"

namespace tessaloom {
namespace {
std::atomic<std::uint32_t> next_number{1};
}  // namespace

std::string next_editor_label() {
  const std::uint32_t n = next_number.fetch_add(1, std::memory_order_relaxed);
  return std::string(kEditorLabelPrefix) + std::to_string(n);
}

}  // namespace tessaloom
