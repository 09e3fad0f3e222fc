/*
 * Tests the token operations against a real Secret Service, both directly and through the command
 * table, and the breaking of the lock without one. The fixture first makes the process-wide choice
 * of store, then gives each test its own service name and lock and clears that credential before
 * and after. Besides loading through the code under test, it counts the keyring's items with
 * libsecret itself, so a duplicate or a leftover can't hide behind a load that looks right.
 */
#include "session_store/token_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "lib/command_table.h"
#include "session_store/session_commands.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/table_call.h"

namespace tessaloom::session_store {
namespace {

using testing::call_on_table;
using testing::FakeApp;
using testing::RecordedLog;

// The keyring tests need a Secret Service (the unit-test runner starts one
// in a private session). Without it they are skipped, unless the runner
// says one must be there.
bool keyring_or_skip(std::string& why) {
  // This choice holds for the whole process, and store_ relies on it because it carries no
  // credentials of its own.
  auto chosen = use_os_credential_store();
  if (chosen) return true;
  why = chosen.error().text;
  return false;
}

// A macro rather than a function because FAIL and GTEST_SKIP return from the function they stand
// in; expanded in SetUp, they end it before store_ is filled.
#define REQUIRE_KEYRING()                                                                      \
  do {                                                                                         \
    std::string why;                                                                           \
    if (!keyring_or_skip(why)) {                                                               \
      if (std::getenv("TESSALOOM_REQUIRE_KEYRING")) FAIL() << "no Secret Service: " << why;    \
      GTEST_SKIP() << "no Secret Service (run under scripts/run-unit-tests): " << why;         \
    }                                                                                          \
  } while (0)

// Every keyring test keeps its credential under a service name of its own,
// so tests running side by side never meet, and deletes it afterwards.
class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_KEYRING();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name separates tests within one process and the process number separates runs side
    // by side. The lock is the fixture's own, so a fault in one test can't break the next.
    store_ = TokenStore{"com.tessaloom.desktop.test." + std::string(info->name()) + "." + std::to_string(getpid()),
                        std::string(kSessionUser), &lock_};
    // Starts from nothing even if an earlier process with the same number died before its
    // TearDown.
    ASSERT_TRUE(clear_token(store_));
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp; the service is still empty then and there is
    // nothing to clear.
    if (!store_.service.empty()) (void)clear_token(store_);
  }

  // How many items the keyring holds for this test's credential.
  std::size_t stored_items() {
    // Matches on the two attributes and not on the schema's name, so items stored by another
    // program count too. The null name ends the attribute list.
    static const SecretSchema schema = {
        "com.tessaloom.desktop.Credential", SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GHashTable* attributes = secret_attributes_build(&schema, "service", store_.service.c_str(), "user",
                                                     store_.user.c_str(), nullptr);
    GError* failure = nullptr;
    // Without SECRET_SEARCH_ALL the search returns at most one item, and a duplicate would go
    // unnoticed.
    GList* items = secret_service_search_sync(nullptr, &schema, attributes, SECRET_SEARCH_ALL, nullptr, &failure);
    g_hash_table_unref(attributes);
    if (failure) {
      ADD_FAILURE() << failure->message;
      g_error_free(failure);
      return 0;
    }
    const std::size_t n = g_list_length(items);
    // The caller owns both the list and a reference to each item in it.
    g_list_free_full(items, g_object_unref);
    return n;
  }

  StoreLock lock_;
  TokenStore store_;
};

// How many recorded lines carry exactly `message`.
std::size_t count(RecordedLog& log, const std::string& message) {
  std::size_t n = 0;
  for (const auto& line : log.lines()) n += line.message == message;
  return n;
}

TEST_F(KeyringTest, KeepsOneTokenByteForByteAndForgetsIt) {
  RecordedLog log;
  auto nothing = load_token(store_);
  ASSERT_TRUE(nothing) << nothing.error().text;
  EXPECT_EQ(*nothing, std::nullopt);

  // The literal has 14 bytes, so a length of 15 takes in its ending zero; with the added zero and
  // "end" the token is 19 bytes. Code that stopped at a zero byte would lose the tail.
  const std::string first = std::string("tok.\xC3\xA9 \"x\"\t+/=", 15) + std::string(1, '\0') + "end";
  ASSERT_TRUE(save_token(first, store_));
  auto loaded = load_token(store_);
  ASSERT_TRUE(loaded) << loaded.error().text;
  EXPECT_EQ(*loaded, first);

  ASSERT_TRUE(save_token("second", store_));
  EXPECT_EQ(*load_token(store_), "second");
  // The second save must replace the first item, not add one beside it.
  EXPECT_EQ(stored_items(), 1u);

  ASSERT_TRUE(clear_token(store_));
  EXPECT_EQ(*load_token(store_), std::nullopt);
  EXPECT_EQ(stored_items(), 0u);
  ASSERT_TRUE(clear_token(store_)) << "clearing with nothing kept still succeeds";

  // The log is recorded only from the test's body on, so SetUp's clear isn't counted. The two
  // clears are the one that removed the token and the one that found nothing.
  EXPECT_EQ(count(log, "signed in: the session is kept"), 2u);
  EXPECT_EQ(count(log, "signed out: the session is forgotten"), 2u);
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.target, "tessaloom_lib::session_store");
    EXPECT_EQ(line.message.find("second"), std::string::npos) << "the token is never logged";
  }
}

TEST_F(KeyringTest, CommandsAnswerTheTokenNullOrTheArgumentError) {
  FakeApp app;
  CommandTable table;
  // store_ names no queue, so these commands use the process's queue with the default bound.
  add_session_token_commands(table, store_);
  auto call = [&](const char* name, Json args) {
    auto answer = call_on_table(table, app, name, args);
    EXPECT_TRUE(answer) << name;
    return *answer;
  };
  auto empty = call("session_token_load", Json::object());
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_TRUE(empty->json().is_null());

  auto saved = call("session_token_save", Json{{"token", "abc.def"}});
  ASSERT_TRUE(saved) << saved.error().text;
  EXPECT_TRUE(saved->json().is_null());
  auto loaded = call("session_token_load", Json::object());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->json(), Json("abc.def"));

  auto missing = call("session_token_save", Json::object());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "invalid args `token` for command `session_token_save`: command session_token_save missing required key "
            "token");
  auto wrong = call("session_token_save", Json{{"token", 5}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().text,
            "invalid args `token` for command `session_token_save`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(call("session_token_load", Json::object())->json(), Json("abc.def")) << "a refused save changes nothing";

  // The second round clears when nothing is kept and must answer null just the same.
  for (int i = 0; i < 2; ++i) {
    auto cleared = call("session_token_clear", Json::object());
    ASSERT_TRUE(cleared) << cleared.error().text;
    EXPECT_TRUE(cleared->json().is_null());
  }
  EXPECT_TRUE(call("session_token_load", Json::object())->json().is_null());
}

TEST_F(KeyringTest, FindsAndForgetsACredentialThatSecretToolStored) {
  // The service name is letters, digits and dots, so it is safe in a command line.
  const std::string command =
      "secret-tool store --label=tessaloom-test service " + store_.service + " user " + store_.user;
  FILE* tool = popen(command.c_str(), "w");
  ASSERT_NE(tool, nullptr);
  // Written without a newline, since the loaded token is compared exactly.
  fputs("from-secret-tool", tool);
  // Closes the tool's input, which ends the secret, and waits for the tool to exit, so the item is
  // stored before the load.
  ASSERT_EQ(pclose(tool), 0);
  EXPECT_EQ(*load_token(store_), "from-secret-tool");
  ASSERT_TRUE(clear_token(store_));
  EXPECT_EQ(stored_items(), 0u);
}

TEST_F(KeyringTest, ConcurrentCallsLeaveOneOfTheSavedTokens) {
  std::vector<std::thread> threads;
  // All eight threads share the fixture's lock. Nothing clears meanwhile, so each load succeeds,
  // but it may see another thread's token; which one is left at the end is open.
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([this, i] {
      EXPECT_TRUE(save_token("token-" + std::to_string(i), store_));
      EXPECT_TRUE(load_token(store_));
    });
  }
  for (auto& t : threads) t.join();
  auto kept = load_token(store_);
  ASSERT_TRUE(kept && *kept);
  EXPECT_TRUE((*kept)->starts_with("token-"));
  EXPECT_EQ(stored_items(), 1u);
}

// Needs no keyring: the lock is broken before the first token operation, so none of them gets as
// far as the store.
TEST(StoreLock, AFaultInsideBreaksItForEveryLaterOperation) {
  RecordedLog log;
  StoreLock lock;
  TokenStore store{"com.tessaloom.desktop.test.poisoned", std::string(kSessionUser), &lock};
  auto faulted = lock.run<void>([]() -> Status { throw std::runtime_error("boom"); });
  ASSERT_FALSE(faulted);
  EXPECT_EQ(faulted.error().text, "couldn't use the credential store: boom");
  // The one line is the fault's own, logged as the lock breaks.
  ASSERT_EQ(log.lines().size(), 1u);

  const std::string poisoned = "poisoned lock: another task failed inside";
  auto loaded = load_token(store);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, poisoned);
  auto saved = save_token("t", store);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, poisoned);
  auto cleared = clear_token(store);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().text, poisoned);
  // The refusal comes before the operation is called, so not even the "signed in" and "signed out"
  // lines are written.
  EXPECT_EQ(log.lines().size(), 1u) << "a broken lock logs nothing";
}

}  // namespace
}  // namespace tessaloom::session_store
