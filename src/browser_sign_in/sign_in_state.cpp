/*
 * The listener is taken under the mutex but called after it is released, so a listener that calls
 * back into the signal doesn't deadlock.
 */
#include "browser_sign_in/sign_in_state.h"

namespace tessaloom {

void CancelSignal::fire() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    if (fired_) return;
    fired_ = true;
    listener = std::move(listener_);
  }
  if (listener) listener();
}

void CancelSignal::on_fire(std::function<void()> listener) {
  {
    std::lock_guard lock(mutex_);
    if (!fired_) {
      listener_ = std::move(listener);
      return;
    }
  }
  listener();
}

bool CancelSignal::fired() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

}  // namespace tessaloom
