/*
 * Runs the `minisign` program as a child process to make key pairs and signatures, then gives back
 * the text files it writes as Base64. make_minisign_keys and minisign_signature each build an
 * argument list, let run() wait for the program, and read the file it left. The secret key stays
 * on disk and only its path travels in MinisignKeys, so the folder must outlive the signing.
 */
#include "testing/minisign_keys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "common/base64.h"

namespace tessaloom::testing {
namespace {

void run(std::vector<std::string> args) {
  // These pointers lead into the strings of `args`, which must not change before execvp.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // No terminal to ask for a password: stdin is /dev/null.
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    execvp(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 reaches it as a
    // failure.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("minisign failed: " + args[1]);
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string encode(const std::string& text) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

MinisignKeys make_minisign_keys(const std::filesystem::path& folder, const std::string& name) {
  auto pub = folder / (name + ".pub");
  auto sec = folder / (name + ".key");
  // -W asks for no password, and -f replaces a pair of the same name.
  run({"minisign", "-G", "-W", "-f", "-p", pub.string(), "-s", sec.string()});
  return {sec, encode(read_all(pub))};
}

std::string minisign_signature(const MinisignKeys& keys, const std::filesystem::path& file,
                               const std::string& trusted_comment, bool legacy) {
  auto sig = file.string() + ".minisig";
  std::vector<std::string> args{"minisign", "-S", "-s", keys.secret.string(), "-m", file.string(), "-x", sig,
                                "-t", trusted_comment};
  if (legacy) args.push_back("-l");
  run(args);
  return encode(read_all(sig));
}

std::string edit_base64_text(const std::string& base64, void (*edit)(std::string&)) {
  auto bytes = base64_decode(base64);
  if (!bytes) throw std::runtime_error("not Base64");
  std::string text(bytes->begin(), bytes->end());
  edit(text);
  return encode(text);
}

}  // namespace tessaloom::testing
