// The loopback listener a browser comes back to after signing in, and the
// wait for its return beside a cancel signal and a time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "browser_sign_in/callback_return.h"
#include "browser_sign_in/sign_in_state.h"

namespace asio {
class io_context;
}

namespace tessaloom::sign_in {

// At most this many returns are served at once; more wait in the listen
// queue until one ends, so a flood can't use up the process's descriptors.
inline constexpr std::size_t kMaxOpenConnections = 32;

// The sign-in's clocks; tests shorten them.
struct SignInTimings {
  std::chrono::milliseconds wait{600'000};        // from the opening of the browser
  std::chrono::milliseconds read_deadline{5'000}; // for a connection's request line
  std::chrono::milliseconds accept_pause{100};    // after a failed accept
  std::chrono::milliseconds linger{2'000};        // reading what a peer still sends after its answer
};

enum class WaitEndKind { returned, cancelled, timed_out };

struct WaitEnd {
  WaitEndKind kind = WaitEndKind::cancelled;
  SignInOutcome outcome;  // with `returned`
};

class LoopbackWait {
 public:
  struct Waiter;

  // Binds a listener on 127.0.0.1 at a port the system picks. None when the
  // listener can't be bound or its port can't be read.
  static std::unique_ptr<LoopbackWait> listen(asio::io_context& io);
  ~LoopbackWait();

  std::uint16_t port() const { return port_; }

  // Serves every connection the listener accepts, each on its own, until the
  // first of: `cancel` fires, `timings.wait` passes, or a connection
  // returns with the expected state. Blocks the calling thread until then;
  // the listener is closed when it returns.
  WaitEnd wait(std::shared_ptr<CancelSignal> cancel, std::string expected_state, CallbackPages pages,
               const SignInTimings& timings);

  // Closes the listener without waiting.
  void close();

 private:
  explicit LoopbackWait(std::shared_ptr<Waiter> waiter, std::uint16_t port);
  std::shared_ptr<Waiter> waiter_;
  std::uint16_t port_ = 0;
};

}  // namespace tessaloom::sign_in
