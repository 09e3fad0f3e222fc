// The entry point: hands everything to `run`. The process ends with the
// loop's exit code without unwinding, since threads such as the game watcher
// may still run and are never joined.
#include <cstdio>
#include <cstdlib>

#include "lib/assets.h"
#include "lib/run.h"
#include "shell/gtk_shell.h"

int main(int argc, char** argv) {
  auto shell = tessaloom::make_gtk_shell(tessaloom::parse_shell_options(argc, argv));
  const int code = tessaloom::run(*shell, tessaloom::embedded_assets());
  std::fflush(nullptr);
  std::_Exit(code);
}
