/*
 * Starts a program whose standard input is the read end of a new pipe, and ends it by closing the
 * write end and waiting for the exit status.
 */
#include "testing/child_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaloom::testing {

ChildProgram::ChildProgram(std::vector<std::string> words) {
  int ends[2];
  if (::pipe(ends) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // A reader sees end of input only once every write end is closed, so the child must not keep a
  // copy of this one.
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  input_ = ends[1];
}

int ChildProgram::end() {
  // Closing comes before waiting: a child that reads to the end of its input would otherwise never
  // exit.
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Forgets the child, so a second end(), such as the destructor's, returns -1 without waiting
  // again.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tessaloom::testing
