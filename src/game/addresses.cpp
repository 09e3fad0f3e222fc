// The game's two addresses: its store page and Steam's start address.
#include <string>

#include "game/mod.h"
#include "platform/steam_paths.h"

namespace tessaloom {

// A build setting, handed to the page build too, so the page's store links
// and this address are one.
std::string store_page_url() { return TESSALOOM_STORE_PAGE_URL; }

std::string steam_start_url() { return "steam://rungameid/" + std::string(platform::kSteamAppId); }

}  // namespace tessaloom
