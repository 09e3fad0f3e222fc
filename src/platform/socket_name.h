// A name in Linux's abstract namespace of Unix sockets, held by a socket of
// this process bound to it. No file stands for it, so nothing done to a
// folder's files can take it away, and it ends with the socket, so with the
// process however that ends. The namespace is the network namespace's: a
// process in another one (a sandbox cut off from the network) doesn't see it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "platform/files.h"

namespace tessaloom::platform {

// The longest name the namespace takes, in bytes.
inline constexpr std::size_t kMaxSocketName = 107;

class HeldSocketName {
 public:
  HeldSocketName() = default;
  explicit HeldSocketName(OpenFile socket) : socket_(std::move(socket)) {}

  bool held() const { return socket_.fd() >= 0; }

 private:
  OpenFile socket_;  // bound to the name, which goes when it closes
};

// Binds a stream socket to `name` without waiting. Nothing (an empty
// optional) when another socket holds the name, in this process or another;
// a failure when the name is empty or longer than `kMaxSocketName`, or no
// socket can be made or bound. Closed across exec, so a program started
// while the name is held never holds it.
Result<std::optional<HeldSocketName>> try_hold_socket_name(std::string_view name);

}  // namespace tessaloom::platform
