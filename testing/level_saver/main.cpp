// The crash test's saver: saves the test's levels in turn, each time at the
// next version, until it is killed. After every save that returned it writes
// "k n" on its standard output, so the test knows what was committed.
//
//   level_saver <data folder>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "levels/database.h"
#include "testing/saved_versions.h"

using namespace tessaloom;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: level_saver <data folder>\n");
    return 2;
  }
  levels::Levels levels;
  auto connection = levels::open_levels_db(argv[1]);
  if (!connection) {
    std::fprintf(stderr, "level_saver: %s\n", connection.error().text.c_str());
    return 1;
  }
  levels.connection.emplace(std::move(*connection));

  std::int64_t versions[testing::kSavedLevelCount] = {};
  for (int k = 0; k < testing::kSavedLevelCount; ++k) {
    auto stored = levels::get_level(levels, testing::saved_level_id(k));
    versions[k] = stored ? testing::saved_version(stored->content) : 0;
  }
  // Begin with the level furthest behind, so that a saver killed early every
  // time still moves every level on.
  int first = 0;
  for (int k = 1; k < testing::kSavedLevelCount; ++k) {
    if (versions[k] < versions[first]) first = k;
  }
  for (int k = first;; k = (k + 1) % testing::kSavedLevelCount) {
    const std::int64_t next = versions[k] + 1;
    auto saved = levels::save_level(levels, testing::saved_level(k, next), testing::saved_history_change(k, next));
    if (!saved) {
      std::fprintf(stderr, "level_saver: %s\n", saved.error().text.c_str());
      return 1;
    }
    versions[k] = next;
    const std::string line = std::to_string(k) + " " + std::to_string(next) + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
