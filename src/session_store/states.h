// The online services' managed states, as `run` creates them.
#pragma once

#include <mutex>
#include <optional>

#include "browser_sign_in/sign_in_state.h"
#include "common/json.h"

namespace tessaloom {

// The update the last check found: the update service's answer as the check
// read it (offered and running version, download address, signature, notes,
// date and releases), or none. Held only for one copy or swap.
struct PendingUpdate {
  std::mutex mutex;
  std::optional<Json> update;
};

}  // namespace tessaloom
