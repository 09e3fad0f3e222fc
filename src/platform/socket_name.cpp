/*
 * Claims a name by binding a Unix stream socket to it, handing back the bound socket as the claim,
 * or an empty optional when the name is taken.
 */
#include "platform/socket_name.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace tessaloom::platform {

Result<std::optional<HeldSocketName>> try_hold_socket_name(std::string_view name) {
  // With the leading zero byte, 107 bytes fill the 108 of `sun_path`, so this check keeps the copy
  // below inside it.
  if (name.empty() || name.size() > kMaxSocketName) {
    return error("a socket name must have 1 to " + std::to_string(kMaxSocketName) + " bytes, not " +
                 std::to_string(name.size()));
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return error("can't make a socket: " + errno_text(errno));
  HeldSocketName held(OpenFile(fd, {}));
  // A leading zero byte puts the name in the abstract namespace; the length
  // given, not a terminating zero, ends it.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // For the name `ab` this is 2 + 1 + 2 = 5: the family, the zero byte and the name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    return std::optional<HeldSocketName>(std::move(held));
  }
  if (errno == EADDRINUSE) return std::optional<HeldSocketName>();
  return error("can't bind a socket to the name " + std::string(name) + ": " + errno_text(errno));
}

}  // namespace tessaloom::platform
