// The whole native side of a sign-in against the fake web service: the
// browser is sent to the service's start page, which sends it back to the
// loopback listener; the code is exchanged for a token with the PKCE
// verifier; the token is kept in the keyring and names the user.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "browser_sign_in/sign_in_commands.h"
#include "lib/command_table.h"
#include "session_store/credential_store.h"
#include "session_store/session_commands.h"
#include "testing/fake_app.h"
#include "testing/fake_web_service.h"
#include "testing/loopback_http.h"
#include "testing/table_call.h"

namespace tessaloom {
namespace {

using testing::call_on_table;
using testing::http_request;

// Unpadded base64 in the URL alphabet, so the result can stand in a query without escaping.
std::string base64url(const unsigned char* data, std::size_t size) {
  // Four characters for every three bytes begun, plus one for the NUL that `EVP_EncodeBlock`
  // writes behind them. For 32 bytes that is 4 * 11 + 1 = 45; the call returns 44, and dropping
  // the one `=` leaves 43.
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

// The PKCE challenge for a verifier. The hash is taken over the verifier's text, not over the
// random bytes it was made from, as the text is what the service gets at the exchange.
std::string s256(const std::string& verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
  return base64url(digest, size);
}

TEST(SignInRoundTrip, TheServiceSendsTheBrowserBackAndTheTokenNamesTheUser) {
  auto service = testing::FakeWebService::start();
  ASSERT_TRUE(service) << service.error().text;
  const std::string base = (*service)->url();

  testing::FakeApp app;
  app.states().manage(std::make_shared<SignInState>());
  testing::LoopbackBrowser browser;
  // Called inside `open_url`, before the command starts to wait for the return. The page therefore
  // can't be awaited here, and `join` further down collects the visit.
  app.opener_.on_open_url = [&browser](const std::string& url) { browser.visit(url); };
  CommandTable table;
  add_browser_sign_in_commands(table);  // the real clocks: the return comes at once

  unsigned char random[32];
  ASSERT_EQ(RAND_bytes(random, sizeof random), 1);
  const std::string verifier = base64url(random, sizeof random);
  const std::string state = "s+t/a te";  // travels form-encoded both ways
  // `s%2Bt%2Fa+te` decodes to `s+t/a te`. The plus sign of the state has to be written `%2B`,
  // since a bare `+` stands for a space.
  const std::string start = base + "/auth/steam/start?state=s%2Bt%2Fa+te&challenge=" + s256(verifier);
  auto outcome = call_on_table(table, app, "browser_sign_in",
                               Json{{"startUrl", start},
                                    {"expectedState", state},
                                    {"pages", {{"done", "You can close this tab."}, {"failed", "Didn't finish."}}}});
  // Two layers are checked: the outer one is empty when the table has no such command, the inner
  // one holds the command's own error.
  ASSERT_TRUE(outcome && *outcome) << (outcome ? (*outcome).error().text : "not found");
  const Json& returned = (**outcome).json();
  ASSERT_TRUE(returned["code"].is_string()) << returned.dump();
  EXPECT_TRUE(returned["error"].is_null());
  browser.join();
  const auto hops = browser.hops();
  // The first hop is the service's start page and the second the loopback listener, whose page is
  // looked at below.
  ASSERT_EQ(hops.size(), 2u);
  ASSERT_TRUE(hops[1].reply);
  EXPECT_EQ(hops[1].reply->status, 200);
  EXPECT_NE(hops[1].reply->body.find("You can close this tab."), std::string::npos);

  const std::vector<std::pair<std::string, std::string>> json_body{{"Content-Type", "application/json"}};
  // One more character gives the verifier another hash, so it no longer fits the challenge sent
  // with the start address.
  auto wrong = http_request("POST", base + "/auth/token", json_body,
                            Json{{"code", returned["code"]}, {"verifier", verifier + "x"}}.dump());
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 400) << "the service checks the verifier";

  // A code is good once, so a second sign-in gets the one exchanged below.
  auto again = call_on_table(table, app, "browser_sign_in",
                             Json{{"startUrl", start}, {"expectedState", state}, {"pages", {{"done", "d"}, {"failed", "f"}}}});
  ASSERT_TRUE(again && *again);
  const std::string code = (**again).json()["code"].get<std::string>();
  auto exchanged = http_request("POST", base + "/auth/token", json_body, Json{{"code", code}, {"verifier", verifier}}.dump());
  ASSERT_TRUE(exchanged);
  ASSERT_EQ(exchanged->status, 200) << exchanged->body;
  const Json signed_in = Json::parse(exchanged->body);
  const std::string token = signed_in["token"].get<std::string>();

  // The sign-in and the exchange are checked by now; only the part that needs a keyring is
  // skipped.
  if (!session_store::use_os_credential_store()) GTEST_SKIP() << "no Secret Service to keep the token in";
  session_store::StoreLock lock;
  // The process id in the name keeps test runs that overlap apart from each other.
  add_session_token_commands(table, {"com.tessaloom.desktop.test.round-trip." + std::to_string(getpid()), "session", &lock});
  ASSERT_TRUE(*call_on_table(table, app, "session_token_save", Json{{"token", token}}));
  auto kept = call_on_table(table, app, "session_token_load", Json::object());
  ASSERT_TRUE(*kept);
  EXPECT_EQ((**kept).json(), Json(token));
  // The entry is removed as soon as it has been read back, so the checks that follow can't leave
  // it behind; `kept` still holds the token.
  ASSERT_TRUE(*call_on_table(table, app, "session_token_clear", Json::object()));

  // Uses the token as the keyring gave it back, not the one from the exchange, so a change made by
  // storing it would show here.
  auto me = http_request("GET", base + "/api/me", {{"Authorization", "Bearer " + (**kept).json().get<std::string>()}});
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200);
  EXPECT_EQ(Json::parse(me->body)["user"], signed_in["user"]);
}

TEST(SessionCommands, AllFiveAreInTheProgramsTable) {
  // The token commands wait for the credential store's own thread, not on the blocking pool.
  const std::pair<const char*, Runs> commands[] = {
      {"browser_sign_in", Runs::task},          {"cancel_browser_sign_in", Runs::task},
      {"session_token_load", Runs::queued},     {"session_token_save", Runs::queued},
      {"session_token_clear", Runs::queued},
  };
  // Looks in the table the program itself uses, not in one filled by the test, so a command that
  // was never added there is caught.
  for (const auto& [name, runs] : commands) {
    const Command* command = command_table().find(name);
    // Ends the test on a missing command, because the next check reads through the pointer.
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->runs, runs) << name;
  }
}

}  // namespace
}  // namespace tessaloom
