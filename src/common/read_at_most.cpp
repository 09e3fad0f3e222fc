#include "common/read_at_most.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tessaloom {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

Error system_error(int code) { return error(std::generic_category().message(code)); }

}  // namespace

Result<std::string> read_at_most(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return system_error(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return system_error(errno);
  if (S_ISDIR(info.st_mode)) return system_error(EISDIR);
  if (!S_ISREG(info.st_mode)) return error(std::string(kNotARegularFile));
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return system_error(errno);

  // The reported size only guides the first allocation; the limit bounds
  // what is read whatever the size says, so a file that grows while it is
  // read still ends at the limit.
  std::string bytes;
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, limit));
  while (bytes.size() < limit) {
    const std::size_t want = std::min(kReadChunk, limit - bytes.size());
    const std::size_t at = bytes.size();
    bytes.resize(at + want);
    const ssize_t n = ::read(fd, bytes.data() + at, want);
    if (n < 0) {
      bytes.resize(at);
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    bytes.resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  return bytes;
}

}  // namespace tessaloom
