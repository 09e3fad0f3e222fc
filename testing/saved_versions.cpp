/*
 * Computes a level's content, its history change and the stored history purely from a level number
 * and a version, so a writer and a checker reach the same values without sharing state.
 * saved_history has to mirror what repeated saved_history_change calls leave, so both use
 * step_state and the same five-step window.
 */
#include "testing/saved_versions.h"

#include <algorithm>
#include <charconv>

#include "testing/level_samples.h"
#include "testing/levels_db.h"

namespace tessaloom::testing {
namespace {

Json step_state(int k, std::int64_t step) { return Json{{"level", k}, {"step", step}}; }

}  // namespace

std::string saved_level_id(int k) { return level_id(0xc0 + static_cast<std::uint64_t>(k)); }

levels::LevelContent saved_level(int k, std::int64_t version) {
  levels::LevelContent level = k == 0 ? maximum_level(true) : small_level();
  level.id = saved_level_id(k);
  level.name = "v" + std::to_string(version);
  // Fog cycles through 0 to 100 in fives: version 20 gives 100, version 21 gives 0 again.
  level.fog = static_cast<std::uint32_t>(version % 21 * 5);
  return level;
}

levels::HistoryChanges saved_history_change(int k, std::int64_t version) {
  levels::HistoryChanges change;
  change.write.push_back({version, step_state(k, version)});
  // Version 7 keeps steps 3 to 7; version 2 keeps 1 and 2.
  change.first = std::max<std::int64_t>(1, version - 4);
  change.last = version;
  change.cursor = version;
  return change;
}

levels::LevelHistory saved_history(int k, std::int64_t version) {
  levels::LevelHistory history;
  for (std::int64_t step = std::max<std::int64_t>(1, version - 4); step <= version; ++step) {
    history.steps.push_back({step, step_state(k, step)});
  }
  history.cursor = version;
  return history;
}

std::int64_t saved_version(const levels::LevelContent& content) {
  if (content.name.size() < 2 || content.name[0] != 'v') return -1;
  std::int64_t n = -1;
  const char* begin = content.name.data() + 1;
  const char* end = content.name.data() + content.name.size();
  auto [at, ec] = std::from_chars(begin, end, n);
  // The number must fill the rest of the name, so "v12x" gives -1, not 12.
  return ec == std::errc() && at == end ? n : -1;
}

}  // namespace tessaloom::testing
