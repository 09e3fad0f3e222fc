// A program run in another process with its input on a pipe: closing the
// pipe ends it (`cat`), or lets it go on (`flock`, which runs `cat`). It is
// ended and waited for when the value goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessaloom::testing {

class ChildProgram {
 public:
  explicit ChildProgram(std::vector<std::string> words);
  ~ChildProgram() { end(); }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Closes its input and waits for it: the exit status, -1 when it didn't
  // start or didn't exit.
  int end();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace tessaloom::testing
