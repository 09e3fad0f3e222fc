// A levels database in a scratch folder for tests and benchmarks, with plain
// SQL access beside the program's own connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "levels/content.h"
#include "levels/database.h"
#include "testing/scratch_folder.h"

namespace tessaloom::testing {

// A valid level id whose last group is `n` in hexadecimal.
std::string level_id(std::uint64_t n);

// The small sample level under another id and name.
levels::LevelContent named_level(std::string id, std::string name);

// A history change that writes `states` as the steps first.. and puts the
// cursor on the last one.
levels::HistoryChanges history_of(std::int64_t first, const std::vector<Json>& states);

// `Levels` with a connection to levels.db in a fresh scratch folder.
struct LevelsFixture {
  LevelsFixture();
  ScratchFolder folder{"tessaloom-levels"};
  std::shared_ptr<levels::Levels> levels = std::make_shared<levels::Levels>();
  std::filesystem::path file() const { return folder.path() / "levels.db"; }
};

// Runs SQL on a connection of its own and answers the first column of every
// row as text ("NULL" for null); throws on failure, so tests see it at once.
std::vector<std::string> sql_column(const std::filesystem::path& file, std::string_view sql);
std::string sql_value(const std::filesystem::path& file, std::string_view sql);
void sql_run(const std::filesystem::path& file, std::string_view sql);

}  // namespace tessaloom::testing
