#include "session_store/session_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "game/mod.h"
#include "lib/command_table.h"
#include "testing/fake_app.h"
#include "testing/fake_credential_store.h"
#include "testing/recorded_log.h"
#include "testing/steam_tree.h"

namespace tessaloom {
namespace {

using namespace std::chrono_literals;
using session_store::StoreLock;
using session_store::StoreQueue;
using session_store::TokenStore;
using testing::FakeApp;
using testing::FakeCredentialStore;

// Sends a call to `table` without waiting for it; the future holds its
// answer. A second answer to the same call would throw inside the responder.
std::future<Result<Answer>> send(const CommandTable& table, FakeApp& app, std::string name, const Json& args) {
  auto promise = std::make_shared<std::promise<Result<Answer>>>();
  auto answer = promise->get_future();
  const std::string text = args.dump();
  CommandRequest request{std::move(name), "main", false, Bytes(text.begin(), text.end())};
  EXPECT_TRUE(dispatch_with(table, app, std::move(request),
                            [promise](Result<Answer> r) { promise->set_value(std::move(r)); }));
  return answer;
}

// The answer within `limit`, or a failure that says it didn't come.
Result<Answer> answer_within(std::future<Result<Answer>>& pending, std::chrono::milliseconds limit = 10s) {
  if (pending.wait_for(limit) != std::future_status::ready) return error("no answer yet");
  return pending.get();
}

// The token commands over a store in memory, on a queue of the test's own,
// beside a task command of another subsystem, as the program's table has it.
class TokenCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.states().manage(std::make_shared<Game>());
    add_game_commands(table_);
  }
  // A failed check mustn't leave the queue's thread held for ever.
  void TearDown() override { store_->release(); }
  void use_bound(std::chrono::milliseconds bound) {
    add_session_token_commands(table_, TokenStore{"com.tessaloom.desktop.test", "session", &lock_, queue_.get(),
                                                  bound, store_});
  }

  testing::SteamTree tree_;
  testing::ProcessHome home_{tree_.home()};
  testing::RecordedLog log_;
  FakeApp app_;
  CommandTable table_;
  std::shared_ptr<FakeCredentialStore> store_ = std::make_shared<FakeCredentialStore>();
  StoreLock lock_;
  // Made after the app and so ended before it: its last calls answer through the app's run time.
  std::unique_ptr<StoreQueue> queue_ = std::make_unique<StoreQueue>();
};

TEST_F(TokenCommands, AKeyringThatDoesntAnswerHoldsOnlyTheTokenCommands) {
  use_bound(300ms);
  store_->hold();
  auto save = send(table_, app_, "session_token_save", Json{{"token", "tok.1"}});
  ASSERT_TRUE(store_->wait_for_calls(1)) << "the save reaches the store";
  std::vector<std::future<Result<Answer>>> loads;
  for (int i = 0; i < 40; ++i) loads.push_back(send(table_, app_, "session_token_load", Json::object()));

  // More loads wait than the blocking pool has threads, yet other task
  // commands still run.
  auto status = send(table_, app_, "game_status", Json::object());
  auto answered = answer_within(status, 5s);
  ASSERT_TRUE(answered) << answered.error().text;
  EXPECT_EQ(answered->json(), (Json{{"installed", false}, {"running", false}}));

  auto saved = answer_within(save);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, "the keyring didn't answer");
  for (auto& load : loads) {
    auto loaded = answer_within(load);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().text, "the keyring didn't answer");
  }
  EXPECT_EQ(store_->calls(), 1) << "nothing else reached the store while it hung";

  store_->release();
  auto after = send(table_, app_, "session_token_load", Json::object());
  auto kept = answer_within(after);
  ASSERT_TRUE(kept) << kept.error().text;
  EXPECT_EQ(kept->json(), Json("tok.1")) << "the save the page gave up on took effect once the store answered";
  EXPECT_EQ(store_->calls(), 2) << "the loads nobody waited for any more weren't made";
}

TEST_F(TokenCommands, CallsTakeEffectInTheOrderTheyCame) {
  use_bound(10s);
  store_->hold();
  std::vector<std::future<Result<Answer>>> calls;
  calls.push_back(send(table_, app_, "session_token_save", Json{{"token", "first"}}));
  ASSERT_TRUE(store_->wait_for_calls(1));
  calls.push_back(send(table_, app_, "session_token_clear", Json::object()));
  calls.push_back(send(table_, app_, "session_token_load", Json::object()));
  calls.push_back(send(table_, app_, "session_token_save", Json{{"token", "second"}}));
  calls.push_back(send(table_, app_, "session_token_load", Json::object()));

  // An argument error doesn't wait for the store.
  auto refused = send(table_, app_, "session_token_save", Json::object());
  auto refusal = answer_within(refused, 5s);
  ASSERT_FALSE(refusal);
  EXPECT_EQ(refusal.error().text,
            "invalid args `token` for command `session_token_save`: command session_token_save missing required key "
            "token");

  store_->release();
  std::vector<Json> answers;
  for (auto& call : calls) {
    auto answer = answer_within(call);
    ASSERT_TRUE(answer) << answer.error().text;
    answers.push_back(answer->json());
  }
  EXPECT_EQ(answers, (std::vector<Json>{nullptr, nullptr, nullptr, nullptr, "second"}));
  EXPECT_EQ(store_->secret("com.tessaloom.desktop.test", "session"), "second");
}

}  // namespace
}  // namespace tessaloom
