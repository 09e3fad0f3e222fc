/*
 * Supplies deployment tests with a game folder on disk, levels with predictable ids, and callbacks
 * that answer with fixed bytes instead of converting anything. side() hands out two callables,
 * gather and entrance, and gather in turn returns the builder that is called per level. All three
 * capture the ScriptedLevelSide by pointer, so it must outlive them, and they record their calls
 * in its fields under its one mutex.
 */
#include "testing/deploy_game.h"

#include <fmt/format.h>

#include "platform/files.h"
#include "testing/game_exe_sample.h"
#include "testing/level_samples.h"

namespace tessaloom::testing {
namespace fs = std::filesystem;
using game::deploy::DeployError;
using game::deploy::LevelFiles;

// The last filler takes what the division leaves over, so the three always add up to filler_bytes:
// 1000 gives 333, 333 and 334. The entries are deliberately listed out of name order.
TestPackage deploy_original_package(std::size_t filler_bytes) {
  TestPackage package;
  package.entries = {package_entry("data/filler_b.bin", std::string(filler_bytes / 3, 'b')),
                     package_entry("data-common/overworld.entities", "overworld"),
                     package_entry("data/filler_a.bin", std::string(filler_bytes / 3, 'a')),
                     package_entry("data-common/heroes1_1.entities", "heroes1_1"),
                     package_entry("data/filler_c.bin", std::string(filler_bytes - 2 * (filler_bytes / 3), 'c'))};
  return package;
}

void write_deploy_game(const fs::path& game_folder, const TestPackage& package) {
  fs::create_directories(game_folder / "data");
  write_file_bytes(game_folder / "gloamreach.exe", sample_game_exe());
  write_test_package(game_folder / "data" / "levels.package", package);
}

levels::LevelContent deploy_level(unsigned n, std::string name) {
  levels::LevelContent level = small_level();
  // Pads `n` to 12 hexadecimal digits, so 10 ends in 00000000000a. The same `n` gives the same id,
  // whatever the name.
  level.id = fmt::format("0191e5a2-7c3b-7d40-8e21-{:012x}", n);
  level.name = std::move(name);
  return level;
}

std::string scripted_entities(const std::string& name) { return "entities of " + name; }

game::deploy::LevelSide ScriptedLevelSide::side() {
  game::deploy::LevelSide out;
  out.gather = [this](const game::deploy::DeployContext&, const game::PackageIndex&)
      -> Result<game::deploy::BuildLevel> {
    // Held only until gather returns. The builder it returns locks the same mutex later, when it
    // is called.
    std::lock_guard lock(mutex);
    ++gathers;
    return game::deploy::BuildLevel(
        [this](const levels::LevelContent& content,
               const std::string& name) -> std::variant<LevelFiles, DeployError> {
          // The outcome is chosen by the level's own name, while the `name` argument only shapes
          // the entry paths. Both refusals return before the name is recorded, so `built` lists
          // successful builds alone.
          if (content.name == "no hero") return DeployError{game::deploy::NoHero{content.id}};
          if (content.name == "broken") return DeployError{game::deploy::Failed{"the level is broken"}};
          std::lock_guard lock(mutex);
          built.push_back(name);
          return LevelFiles{{"data-common/" + name + ".entities", bytes_of(scripted_entities(name))},
                            {"data-common/" + name + ".level_manifest", bytes_of("manifest")},
                            {"data/level_sets/" + name + ".level_set", bytes_of("set")}};
        });
  };
  out.entrance = [this](std::span<const std::uint8_t> overworld, const game::EntitySchema&,
                        std::span<const game::deploy::NewName> names) -> Result<std::vector<std::uint8_t>> {
    std::lock_guard lock(mutex);
    entrances.emplace_back(names.begin(), names.end());
    // Works on a copy and appends one mark per name: "overworld" with name "x" at slot 5 becomes
    // "overworld|x@5". Without names the bytes come back unchanged.
    std::vector<std::uint8_t> bytes(overworld.begin(), overworld.end());
    for (const auto& n : names) {
      const std::string entry = fmt::format("|{}@{}", n.name, n.slot);
      bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
  };
  return out;
}

}  // namespace tessaloom::testing
