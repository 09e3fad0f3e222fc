// Puts a synthetic game back as it shipped, so each repetition of a first
// deployment starts where the first one did: the original package is kept
// under a second name (a hard link, so nothing is copied; deployment never
// writes the live package in place, it renames a new one over it), and
// going back relinks it, removes the loose level files and the app's
// deployment work folder (the record, the copy of the original, the schema).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/deploy/deploy_levels.h"
#include "game/deploy/original_package.h"
#include "game/schema/schema_cache.h"

namespace tessaloom::bench {

class ShippedGame {
 public:
  ShippedGame() = default;
  ShippedGame(std::filesystem::path game_folder, std::filesystem::path data_folder, std::filesystem::path keep)
      : game_(std::move(game_folder)), data_(std::move(data_folder)), keep_(std::move(keep)) {
    std::error_code ec;
    std::filesystem::create_hard_link(game::deploy::live_package_path(game_), keep_, ec);
    if (ec) fail("can't keep the original package: " + ec.message());
  }

  void restore() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path live = game::deploy::live_package_path(game_);
    fs::remove(live, ec);
    if (!ec) fs::create_hard_link(keep_, live, ec);
    if (ec) fail("can't put the original package back: " + ec.message());
    std::vector<fs::path> loose;
    for (const auto& entry : fs::directory_iterator(game_ / "data-common", ec)) {
      if (game::deploy::is_loose_file_name("data-common/" + entry.path().filename().string())) {
        loose.push_back(entry.path());
      }
    }
    for (const auto& path : loose) fs::remove(path, ec);
    fs::remove_all(game::schema_work_folder(data_), ec);
    if (ec) fail("can't remove the deployment's work folder: " + ec.message());
  }

 private:
  static void fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
  }

  std::filesystem::path game_, data_, keep_;
};

}  // namespace tessaloom::bench
