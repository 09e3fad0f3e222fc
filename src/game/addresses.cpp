// The game's two addresses: its store page and Steam's start address.
#include <string>

#include "game/mod.h"
#include "platform/steam_paths.h"

namespace tessaloom {

std::string store_page_url() {
  return std::string("https://") + TESSALOOM_STORE_HOST + "/app/" + std::string(platform::kSteamAppId) + "/" +
         std::string(platform::kGameFolderName) + "/";
}

std::string steam_start_url() { return "steam://rungameid/" + std::string(platform::kSteamAppId); }

}  // namespace tessaloom
