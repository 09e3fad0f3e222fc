// The online services' managed states, as `run` creates them.
#pragma once

#include <mutex>
#include <optional>

#include "browser_sign_in/sign_in_state.h"
#include "update/release.h"

namespace tessaloom {

// The update the last check found (offered and running version, download
// address, signature, notes, date and the service's whole answer), or none.
// Held only for one copy or swap.
struct PendingUpdate {
  std::mutex mutex;
  std::optional<update::Update> update;
};

}  // namespace tessaloom
