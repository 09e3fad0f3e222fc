#include "testing/file_permissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace tessaloom::testing {
namespace {

// Capabilities are the calling thread's own: the raw calls change only it,
// so threads the test didn't start keep theirs.
struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

constexpr std::uint32_t kOverride = std::uint32_t{1} << CAP_DAC_OVERRIDE;

bool read_own(Capabilities& caps) { return ::syscall(SYS_capget, &caps.header, caps.data) == 0; }
bool set_own(Capabilities& caps) { return ::syscall(SYS_capset, &caps.header, caps.data) == 0; }

}  // namespace

PermissionsBind::PermissionsBind() {
  Capabilities caps;
  if (!read_own(caps) || (caps.data[0].effective & kOverride) == 0) return;
  caps.data[0].effective &= ~kOverride;
  dropped_ = set_own(caps);
}

PermissionsBind::~PermissionsBind() {
  if (!dropped_) return;
  Capabilities caps;
  if (!read_own(caps)) return;
  caps.data[0].effective |= kOverride;
  (void)set_own(caps);
}

}  // namespace tessaloom::testing
