/*
 * Drives both sign-in commands through a command table and real loopback sockets, with a fake app
 * in place of the windows and the browser. The harness starts `browser_sign_in` on a thread of its
 * own, since it blocks until the wait ends, and catches the address handed to the fake opener. A
 * test reads the port from that address, plays the browser over raw connections, and then collects
 * the command's answer from a future. Reply bytes, log lines and the shared state are compared
 * with exact values.
 */
#include "browser_sign_in/sign_in_commands.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <thread>
#include <deque>
#include <future>

#include "lib/command_table.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/loopback_http.h"
#include "testing/table_call.h"

namespace tessaloom {
namespace {

using namespace std::chrono_literals;
using sign_in::CallbackPages;
using sign_in::http_response;
using sign_in::SignInTimings;
using testing::FakeApp;
using testing::RecordedLog;
using testing::RawConnection;

const CallbackPages kPages{"You can close this tab <now>.", "Signing in didn't finish."};

SignInTimings test_timings() {
  SignInTimings t;
  t.wait = 20s;  // long enough never to end a test that doesn't ask for it
  // Well under the 5 s that the tests give a read, so a silent connection is dropped before the
  // reading side gives up.
  t.read_deadline = 300ms;
  t.accept_pause = 100ms;
  t.linger = 500ms;
  return t;
}

// `a+b` in the address is the form-encoded spelling of the expected state `a b`, so a return
// counts only if its query is decoded before the comparison.
Json sign_in_args(std::string start_url = "https://api.example.com/auth/steam/start?state=a+b&challenge=ch",
                  std::string expected_state = "a b") {
  return Json{{"startUrl", std::move(start_url)},
              {"expectedState", std::move(expected_state)},
              {"pages", Json{{"done", kPages.done}, {"failed", kPages.failed}}}};
}

// A fake app whose opener hands each opened address to the test, and the
// sign-in commands with the test's clocks.
class SignInHarness {
 public:
  explicit SignInHarness(SignInTimings timings = test_timings()) {
    app.states().manage(state);
    add_browser_sign_in_commands(table, timings);
    // Runs on the command's thread while the test waits in `next_opened`, so the queue is guarded
    // by the mutex.
    app.opener_.on_open_url = [this](const std::string& url) {
      std::lock_guard lock(mutex_);
      opened_.push_back(url);
      changed_.notify_all();
    };
  }

  // A future from `std::async` joins its thread when destroyed. Tests declare it after the
  // harness, so the command has ended before the table and app it uses are gone, even when an
  // assertion leaves the test early.
  std::future<Result<Answer>> start(Json args = sign_in_args()) {
    return std::async(std::launch::async, [this, args = std::move(args)] {
      auto answer = testing::call_on_table(table, app, "browser_sign_in", args);
      return answer ? std::move(*answer) : Result<Answer>(error("not found"));
    });
  }

  Result<Answer> cancel() { return *testing::call_on_table(table, app, "cancel_browser_sign_in", Json::object()); }

  // The next address the sign-in opened in the "browser".
  std::string next_opened() {
    // Addresses come out in the order they were opened, which is how a test with two sign-ins
    // tells them apart. After 10 s without one the result is empty, so this wait can't hang.
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 10s, [&] { return !opened_.empty(); })) return {};
    auto url = opened_.front();
    opened_.pop_front();
    return url;
  }

  static std::uint16_t port_of(const std::string& url) {
    // 0 means the address had no port; a bound listener never has that number, so tests can assert
    // against it.
    auto port = testing::query_value(url, "port");
    return port ? static_cast<std::uint16_t>(std::stoi(*port)) : 0;
  }

  FakeApp app;
  CommandTable table;
  // The app manages this same object, so a test can plant a signal in `sender` or look at what a
  // command left there.
  std::shared_ptr<SignInState> state = std::make_shared<SignInState>();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> opened_;
};

// One request on a connection of its own, read until the peer closes or 5 s pass. A refused
// connection gives bytes that equal no expected reply, so the failure message shows what happened.
RawConnection::Received talk(std::uint16_t port, const std::string& request) {
  auto connection = RawConnection::open(port);
  if (!connection) return {"<refused>", true};
  connection->send(request);
  return connection->read_all(5s);
}

std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

// A zero wait only polls, leaving the answer in the future for a later `get`.
bool is_ready(std::future<Result<Answer>>& answer) { return answer.wait_for(0s) == std::future_status::ready; }

// How many recorded lines carry exactly `message`.
std::size_t count(RecordedLog& log, const std::string& message) {
  std::size_t n = 0;
  for (const auto& line : log.lines()) n += line.message == message;
  return n;
}

TEST(BrowserSignIn, AGoodReturnGetsTheDonePageAndIsTheAnswer) {
  RecordedLog log;
  SignInHarness harness;
  auto answer = harness.start();
  const auto url = harness.next_opened();
  const auto port = SignInHarness::port_of(url);
  ASSERT_NE(port, 0) << url;
  // The caller's query is kept as written, `a+b` included, and the port is added behind it.
  EXPECT_EQ(url, "https://api.example.com/auth/steam/start?state=a+b&challenge=ch&port=" + std::to_string(port));

  // The code is sent as `C%2F1` and expected as `C/1` in the answer, which shows that it is
  // decoded once on the way.
  auto page = talk(port, get("/callback?state=a+b&code=C%2F1"));
  EXPECT_TRUE(page.closed);
  EXPECT_EQ(page.bytes, http_response("200 OK", kPages.done));

  auto result = answer.get();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->json().dump(), R"({"code":"C/1","error":null})");
  EXPECT_EQ(harness.app.brought_forward(), std::vector<std::string>{"main"});
  EXPECT_FALSE(RawConnection::open(port)) << "the listener is closed once the wait is over";

  std::vector<std::string> messages;
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.target, "tessaloom_lib::browser_sign_in");
    EXPECT_EQ(line.level, logs::Level::info);
    messages.push_back(line.message);
  }
  // Comparing the whole list also shows that neither the state nor the code gets into the log.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"signing in through Steam in the browser", "the browser came back from signing in"}));
}

TEST(BrowserSignIn, ReturnsThatDontCountAreAnsweredOrDroppedAndTheWaitGoesOn) {
  RecordedLog log;
  SignInHarness harness;
  auto answer = harness.start();
  const auto port = SignInHarness::port_of(harness.next_opened());
  ASSERT_NE(port, 0);

  struct Case {
    std::string request;
    std::string status;  // "" = dropped without an answer
  };
  // The first three have the right path but lack a matching state, or have neither code nor error.
  // The next three miss the path, which must match exactly, including case and the absence of a
  // final slash. The last four have no usable GET line: another method, two that run to 9000
  // characters and more without a line end, and an empty line.
  const std::vector<Case> cases = {
      {get("/callback?code=C"), "400 Bad Request"},
      {get("/callback?state=wrong&code=C"), "400 Bad Request"},
      {get("/callback?state=a+b"), "400 Bad Request"},
      {get("/Callback?state=a+b&code=C"), "404 Not Found"},
      {get("/callback/?state=a+b&code=C"), "404 Not Found"},
      {get("/favicon.ico"), "404 Not Found"},
      {"POST /callback?state=a+b&code=C HTTP/1.1\r\nHost: x\r\n\r\n", ""},
      {"GET /callback?state=a+b&code=C" + std::string(9000, 'x'), ""},
      {std::string(9000, 'x'), ""},
      {"\r\n", ""},
  };
  for (const auto& c : cases) {
    auto reply = talk(port, c.request);
    EXPECT_TRUE(reply.closed) << c.request.substr(0, 60);
    if (c.status.empty()) {
      EXPECT_EQ(reply.bytes, "") << c.request.substr(0, 60);
    } else {
      EXPECT_EQ(reply.bytes, http_response(c.status, c.status == "400 Bad Request" ? "Bad request" : "Not found"))
          << c.request.substr(0, 60);
    }
    // Checked after each case, so a request that wrongly ended the wait is named in the failure.
    EXPECT_FALSE(is_ready(answer)) << c.request.substr(0, 60);
  }

  // Silence is dropped after the read deadline, without an answer.
  auto silent = RawConnection::open(port);
  ASSERT_TRUE(silent);
  const auto before = std::chrono::steady_clock::now();
  auto nothing = silent->read_all(5s);
  EXPECT_TRUE(nothing.closed);
  EXPECT_EQ(nothing.bytes, "");
  // The bound is 250 ms and not the full 300 ms deadline because this clock starts after the
  // connection was opened, when part of the deadline may have run.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 250ms);
  EXPECT_FALSE(is_ready(answer));

  // Without a main window the return still counts; nothing is brought forward.
  ASSERT_TRUE(harness.app.destroy_window("main"));
  // A request line in pieces is put together; the error return gets the failed page.
  auto pieces = RawConnection::open(port);
  ASSERT_TRUE(pieces);
  // The cuts fall inside a parameter name, inside a value and between `\r` and `\n`. Three pauses
  // of 30 ms come before the last piece, so the line is complete after about 90 ms, inside the 300
  // ms deadline.
  for (std::string piece : {"GET /callback?st", "ate=a+b&error=steam_fa", "iled HTTP/1.1\r", "\nHost: x\r\n\r\n"}) {
    pieces->send(piece);
    std::this_thread::sleep_for(30ms);
  }
  auto page = pieces->read_all(5s);
  EXPECT_EQ(page.bytes, http_response("200 OK", kPages.failed));

  auto result = answer.get();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->json().dump(), R"({"code":null,"error":"steam_failed"})");
  EXPECT_TRUE(harness.app.brought_forward().empty());
  // The two lines are those for the start and the return.
  EXPECT_EQ(log.lines().size(), 2u) << "problems of single connections are never logged";
}

TEST(BrowserSignIn, ServesSeveralConnectionsAtOnce) {
  SignInHarness harness;
  auto answer = harness.start();
  const auto port = SignInHarness::port_of(harness.next_opened());
  ASSERT_NE(port, 0);

  auto silent = RawConnection::open(port);
  auto partial = RawConnection::open(port);
  ASSERT_TRUE(silent && partial);
  // Stops inside the name `code`, so the state already matches but the request line isn't finished
  // and must not count.
  partial->send("GET /callback?state=a+b&co");
  // While those two wait for their request lines, others are answered.
  EXPECT_EQ(talk(port, get("/elsewhere")).bytes, http_response("404 Not Found", "Not found"));
  // With both a code and an error in the return, the code decides the page: the browser gets the
  // done page, while the answer carries both values.
  EXPECT_EQ(talk(port, get("/callback?state=a+b&code=C&error=E")).bytes, http_response("200 OK", kPages.done));

  auto result = answer.get();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->json().dump(), R"({"code":"C","error":"E"})");
  // The unfinished connections end on their own, without an answer.
  EXPECT_EQ(silent->read_all(5s).bytes, "");
  EXPECT_EQ(partial->read_all(5s).bytes, "");
}

TEST(BrowserSignIn, AtThirtyTwoOpenConnectionsTheNextWaitsUntilOneEnds) {
  auto timings = test_timings();
  // With the usual 300 ms a silent connection would be dropped during the pause below and free a
  // place too early.
  timings.read_deadline = 20s;  // the silent ones stay until the test ends them
  SignInHarness harness(timings);
  auto answer = harness.start();
  const auto port = SignInHarness::port_of(harness.next_opened());
  ASSERT_NE(port, 0);

  std::vector<std::optional<RawConnection>> silent;
  // Fills every place with a connection that sends nothing, so none ends by itself during the
  // test.
  for (std::size_t i = 0; i < sign_in::kMaxOpenConnections; ++i) {
    silent.push_back(RawConnection::open(port));
    ASSERT_TRUE(silent.back());
  }
  // The browser's return waits in the listen queue, unanswered.
  auto browser = RawConnection::open(port);
  ASSERT_TRUE(browser);
  // Sending works though nobody has accepted the connection: the kernel completes the handshake
  // and buffers the request for the listener.
  ASSERT_TRUE(browser->send(get("/callback?state=a+b&code=queued")));
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(is_ready(answer));

  // Destroying the client's end closes that connection and frees one of the 32 places. The other
  // 31 stay silent and don't keep the sign-in from ending.
  silent.front().reset();
  EXPECT_EQ(browser->read_all(5s).bytes, http_response("200 OK", kPages.done));
  auto result = answer.get();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->json().dump(), R"({"code":"queued","error":null})");
}

TEST(BrowserSignIn, CancelEndsTheWaitAndANewerSignInCancelsTheOlder) {
  RecordedLog log;
  SignInHarness harness;
  auto idle = harness.cancel();
  ASSERT_TRUE(idle);
  EXPECT_TRUE(idle->json().is_null()) << "cancelling with nothing waiting answers null";

  auto first = harness.start();
  // Waiting for the first address before starting the second sign-in fixes the order: the first
  // signal is in `sender` by then, so the second finds it and fires it.
  const auto first_port = SignInHarness::port_of(harness.next_opened());
  auto second = harness.start(sign_in_args("HTTPS://Example.com/start", "other"));
  const auto second_url = harness.next_opened();
  // The scheme comes back in lower case while the host keeps its spelling, and an address without
  // a query gets its port behind `?` instead of `&`.
  EXPECT_TRUE(second_url.starts_with("https://Example.com/start?port=")) << second_url;

  auto ended = first.get();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().text, "cancelled");
  EXPECT_FALSE(RawConnection::open(first_port));
  // Firing the older signal must not touch the newer one, which has a signal of its own.
  EXPECT_FALSE(is_ready(second));

  auto cancelled = harness.cancel();
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->json().is_null());
  auto second_end = second.get();
  ASSERT_FALSE(second_end);
  EXPECT_EQ(second_end.error().text, "cancelled");
  {
    std::lock_guard lock(harness.state->mutex);
    EXPECT_EQ(harness.state->sender, nullptr) << "the cancel took the sender out";
  }
  // One line for the sign-in that was replaced and one for the one cancelled by command; the idle
  // cancel at the start logs nothing.
  EXPECT_EQ(count(log, "signing in cancelled"), 2u);
  EXPECT_TRUE(harness.cancel()) << "a second cancel changes nothing";
}

TEST(BrowserSignIn, TimesOutWhenNoReturnComes) {
  RecordedLog log;
  auto timings = test_timings();
  timings.wait = 400ms;
  SignInHarness harness(timings);
  // Taken before the sign-in starts, so the measured time includes the whole 400 ms wait and the
  // lower bound below holds on a slow machine too.
  const auto before = std::chrono::steady_clock::now();
  auto answer = harness.start();
  const auto port = SignInHarness::port_of(harness.next_opened());
  // A browser that connects and says nothing doesn't hold the time-out back.
  auto silent = RawConnection::open(port);
  auto ended = answer.get();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().text, "timed_out");
  EXPECT_GE(std::chrono::steady_clock::now() - before, 400ms);
  // An assertion and not an expectation, as `back()` on the next line needs at least one line.
  ASSERT_EQ(count(log, "signing in timed out"), 1u);
  EXPECT_EQ(log.lines().back().level, logs::Level::warn);
}

TEST(BrowserSignIn, RefusalsAtStartLeaveTheWaitingStateAlone) {
  RecordedLog log;
  SignInHarness harness;
  auto older = std::make_shared<CancelSignal>();
  // Planted by hand in place of a waiting sign-in; no command runs yet, so the mutex isn't needed.
  harness.state->sender = older;
  // Two other schemes, a path without a host, and nothing at all: each is refused before the swap,
  // the listener and the log line.
  for (const char* url : {"ftp://example.com/start", "mailto:a@example.com", "/auth/steam/start", ""}) {
    auto refused = harness.start(sign_in_args(url)).get();
    ASSERT_FALSE(refused) << url;
    EXPECT_EQ(refused.error().text, "bad_url") << url;
  }
  EXPECT_EQ(harness.state->sender, older);
  EXPECT_FALSE(older->fired());
  EXPECT_TRUE(harness.app.opener_.urls.empty());
  EXPECT_TRUE(log.lines().empty());

  // The opener is the last step that can fail before the wait. The swap has happened by then, so
  // the planted signal is fired although the new sign-in never gets to wait.
  harness.app.opener_.fail_with = "no browser";
  auto unopened = harness.start().get();
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error().text, "open_failed");
  EXPECT_TRUE(older->fired()) << "a sign-in that got past its address replaces the older one";
}

TEST(BrowserSignIn, ArgumentsAreReadBeforeTheBodyRuns) {
  SignInHarness harness;
  // Replaces only `pages` and keeps the other arguments valid, so the error can come from nowhere
  // else.
  auto pages = [](Json value) {
    auto args = sign_in_args();
    args["pages"] = std::move(value);
    return args;
  };
  const std::string prefix = "invalid args `pages` for command `browser_sign_in`: ";
  struct Case {
    Json args;
    std::string error;
  };
  // The last case is wrong twice, with no `startUrl` and a number for `pages`. It expects the
  // complaint about `startUrl`, which pins the order in which the arguments are read.
  const std::vector<Case> cases = {
      {pages(Json{{"done", "d"}}), prefix + "missing field `failed`"},
      {pages(Json{{"failed", "f"}, {"done", 5}}), prefix + "invalid type: integer `5`, expected a string"},
      {pages("both"), prefix + "invalid type: string \"both\", expected struct CallbackPages"},
      {Json{{"startUrl", "https://x"}, {"expectedState", "s"}},
       prefix + "command browser_sign_in missing required key pages"},
      {Json{{"expectedState", "s"}, {"pages", 1}},
       "invalid args `startUrl` for command `browser_sign_in`: command browser_sign_in missing required key startUrl"},
  };
  for (const auto& c : cases) {
    auto refused = harness.start(c.args).get();
    ASSERT_FALSE(refused) << c.args.dump();
    EXPECT_EQ(refused.error().text, c.error);
  }
  // Still empty, so no refused call got as far as putting its signal in.
  EXPECT_EQ(harness.state->sender, nullptr);

  FakeApp bare;  // no SignInState managed
  CommandTable table;
  add_browser_sign_in_commands(table, test_timings());
  EXPECT_EQ(testing::call_on_table(table, bare, "cancel_browser_sign_in", Json::object())->error().text,
            "state for `state` of command `cancel_browser_sign_in` isn't managed yet");
}

// Restores the descriptor limit whatever happens in the test.
struct DescriptorLimit {
  rlimit saved{};
  DescriptorLimit() { getrlimit(RLIMIT_NOFILE, &saved); }
  ~DescriptorLimit() { restore(); }
  // An unprivileged process may do this because `exhaust` lowers only the soft limit and leaves
  // the hard one as it was.
  void restore() { setrlimit(RLIMIT_NOFILE, &saved); }
  // No new descriptor can be made while this holds, whichever are free: a
  // limit at the lowest free one would leave a gap wherever another thread
  // held a descriptor for a moment, as an accept that finds no connection
  // does, and the accept under test could go through that gap.
  bool exhaust() {
    // Descriptors already open keep working under a limit of 0; only making new ones fails. The
    // `dup` proves that the limit holds, and needs descriptor 0 to be open, as a closed one would
    // give EBADF instead of EMFILE.
    rlimit none = saved;
    none.rlim_cur = 0;
    return setrlimit(RLIMIT_NOFILE, &none) == 0 && dup(0) < 0 && errno == EMFILE;
  }
};

// User and system time of the whole process, so it includes the threads on which the listener
// runs.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The browser's return comes while no descriptor can be made, so every
// accept fails: the wait pauses instead of spinning, and serves the return
// once descriptors come back. The request is in before they do, as a
// connection accepted has its read deadline to meet, however late the test
// gets to sending it.
TEST(BrowserSignIn, AFailingAcceptPausesInsteadOfSpinning) {
  SignInHarness harness;
  auto answer = harness.start();
  const auto port = SignInHarness::port_of(harness.next_opened());
  ASSERT_NE(port, 0);

  // The client's socket is made first: once the limit is down no descriptor
  // can be made, so the listener's accept fails while the connection waits.
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  // Declared after the future, so it is destroyed first: when an assertion fails, descriptors are
  // back before the future waits for the command to end.
  DescriptorLimit limit;
  ASSERT_TRUE(limit.exhaust());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = get("/callback?state=a+b&code=late");
  ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));

  const double cpu_before = cpu_seconds();
  // With a 100 ms pause about six accepts fail in this time and cost next to nothing. A loop
  // without a pause would use close to 0.6 s of one core, well over the 0.2 s allowed.
  std::this_thread::sleep_for(600ms);
  const double spent = cpu_seconds() - cpu_before;
  EXPECT_LT(spent, 0.2) << "the wait spun on a failing accept";
  EXPECT_FALSE(is_ready(answer));

  // The listener finds the waiting connection on its next try, with the request already buffered.
  limit.restore();
  auto result = answer.get();
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->json().dump(), R"({"code":"late","error":null})");
  // The browser got its page on the connection that waited.
  std::string page;
  char piece[4096];
  // Reads until the peer closes, which gives 0, or an error, which gives -1; the page may come in
  // several pieces.
  for (ssize_t n; (n = recv(client, piece, sizeof piece, 0)) > 0;) page.append(piece, static_cast<std::size_t>(n));
  close(client);
  EXPECT_EQ(page, http_response("200 OK", kPages.done));
}

}  // namespace
}  // namespace tessaloom
