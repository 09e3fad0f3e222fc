// The online services' managed states.
#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "common/json.h"

namespace tessaloom {

// The cancel handle of a browser sign-in that is waiting for its return.
struct SignInState {
  std::mutex mutex;
  std::optional<std::function<void()>> cancel;
};

// The update the last check found.
struct PendingUpdate {
  std::mutex mutex;
  std::optional<Json> update;
};

}  // namespace tessaloom
