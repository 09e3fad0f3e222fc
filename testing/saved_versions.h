// The levels that the crash test's saver writes over and over: level `k` at
// version `n` is one exact content and one exact history, so a reader can
// tell an old version, a new one and a torn one apart.
#pragma once

#include <cstdint>
#include <string>

#include "levels/database.h"

namespace tessaloom::testing {

inline constexpr int kSavedLevelCount = 3;

std::string saved_level_id(int k);
// Level 0 is the largest level with a screenshot; the others are small.
levels::LevelContent saved_level(int k, std::int64_t version);
// Writes step `version`, keeps the four before it (from step 1 on), and puts
// the cursor on the new step.
levels::HistoryChanges saved_history_change(int k, std::int64_t version);
// The history that the change above leaves stored.
levels::LevelHistory saved_history(int k, std::int64_t version);
// The version a saved level's name carries, or -1.
std::int64_t saved_version(const levels::LevelContent& content);

}  // namespace tessaloom::testing
