// File permissions that bind even a test run as root: root's power to pass
// over them (CAP_DAC_OVERRIDE) taken from the calling thread while the value
// lives, so a read-only file is read-only to the code under test too.
#pragma once

namespace tessaloom::testing {

class PermissionsBind {
 public:
  PermissionsBind();
  ~PermissionsBind();
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

 private:
  bool dropped_ = false;
};

}  // namespace tessaloom::testing
