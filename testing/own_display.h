// An X server of the test's own (Xvfb on the first free display number), for
// tests that change what the whole display shares, such as the root
// window's properties, which the suite's common display must never see.
#pragma once

#include <sys/types.h>

#include <string>

#include "common/result.h"

namespace tessaloom::testing {

class OwnDisplay {
 public:
  // Once the server takes connections.
  static Result<OwnDisplay> start();

  OwnDisplay(OwnDisplay&& other) noexcept;
  OwnDisplay& operator=(OwnDisplay&&) = delete;
  ~OwnDisplay();  // ends the server and reaps it

  const std::string& name() const { return name_; }  // ":N"

 private:
  OwnDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace tessaloom::testing
