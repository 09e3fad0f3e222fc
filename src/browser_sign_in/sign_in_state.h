// The managed state of the browser sign-in: the cancel signal of the most
// recent sign-in, so a newer one or `cancel_browser_sign_in` can end it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace tessaloom {

// A one-shot signal that carries no value. Firing it again, or after its
// sign-in has ended, has no further effect.
class CancelSignal {
 public:
  void fire();
  // Runs `listener` once, when the signal fires; at once if it already has.
  void on_fire(std::function<void()> listener);
  bool fired() const;

 private:
  mutable std::mutex mutex_;
  bool fired_ = false;
  std::function<void()> listener_;
};

// Held only to put in or take out the sender, never with another lock. The
// sender stays after its sign-in has ended, until the next sign-in replaces
// it or a cancel takes it.
struct SignInState {
  std::mutex mutex;
  std::shared_ptr<CancelSignal> sender;
};

}  // namespace tessaloom
