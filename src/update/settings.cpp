/*
 * Fills the update settings from the build's constants and binds the restarter to this process's
 * own arguments, leaving the limits and the target at their defaults.
 */
#include "update/settings.h"

#include "lib/config.h"
#include "update/restarter.h"

namespace tessaloom::update {

UpdateSettings build_update_settings() {
  UpdateSettings settings;
  settings.api_url = build_settings().api_url;
  settings.pubkey = std::string(kUpdaterPubkey);
  settings.loopback_http = kLoopbackTestBuild;
  settings.start_restarter = [](const std::filesystem::path& target) {
    return start_restarter(target, own_arguments());
  };
  return settings;
}

}  // namespace tessaloom::update
