/*
 * Checks that a held socket name keeps out both this process and a forked one until the holder
 * goes out of scope, and that a name of unusable length is an error. try_hold_socket_name answers
 * in two layers: the outer result is false on failure, the inner one is empty when the name is
 * already held. The tests therefore check the outer layer before they look at the inner one.
 */
#include "platform/socket_name.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tessaloom::platform {
namespace {

// Names of this test process's own, so parallel runs don't meet.
std::string test_name(std::string_view what) {
  return "tessaloom-test/" + std::to_string(::getpid()) + "/" + std::string(what);
}

// Whether a socket of another process is kept off `name` at this moment.
bool kept_out_of_another_process(const std::string& name) {
  const pid_t child = ::fork();
  // The child leaves through _exit, so it never returns into the test runner. A failed attempt
  // exits with 1, so an error isn't mistaken for being kept out.
  if (child == 0) {
    auto attempt = try_hold_socket_name(name);
    ::_exit(attempt && !*attempt ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SocketName, KeepsEveryOtherSocketOffTheNameWhileHeldAndOnlyThen) {
  const auto name = test_name("held");
  {
    auto held = try_hold_socket_name(name);
    ASSERT_TRUE(held) << held.error().text;
    ASSERT_TRUE(*held);
    EXPECT_TRUE((*held)->held());
    auto again = try_hold_socket_name(name);
    ASSERT_TRUE(again) << again.error().text;
    EXPECT_FALSE(*again);
    EXPECT_TRUE(kept_out_of_another_process(name));
    auto beside = try_hold_socket_name(test_name("beside"));
    ASSERT_TRUE(beside && *beside) << "another name is free";
  }
  EXPECT_FALSE(kept_out_of_another_process(name)) << "given back when the value goes";
  auto after = try_hold_socket_name(name);
  ASSERT_TRUE(after) << after.error().text;
  EXPECT_TRUE(*after);
}

TEST(SocketName, ANameTheNamespaceCantTakeIsAFailure) {
  // The padding fills the name to exactly kMaxSocketName bytes whatever the length of the pid, so
  // one more "x" is the shortest name that is too long.
  const std::string longest = test_name("") + std::string(kMaxSocketName - test_name("").size(), 'x');
  auto fits = try_hold_socket_name(longest);
  ASSERT_TRUE(fits) << fits.error().text;
  EXPECT_TRUE(*fits);
  for (const std::string& name : {std::string(), longest + "x"}) {
    auto refused = try_hold_socket_name(name);
    ASSERT_FALSE(refused) << name.size();
    EXPECT_EQ(refused.error().text,
              "a socket name must have 1 to 107 bytes, not " + std::to_string(name.size()));
  }
}

}  // namespace
}  // namespace tessaloom::platform
