// The update commands through a table of their own, against the fake web
// service, with a target in a temporary folder, a recording restarter and
// short limits.
#include "update/commands.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/sha256.h"
#include "game/mod.h"
#include "lib/command_table.h"
#include "lib/config.h"
#include "session_store/states.h"
#include "testing/fake_app.h"
#include "testing/fake_web_service.h"
#include "testing/loopback_http.h"
#include "testing/minisign_keys.h"
#include "testing/recorded_log.h"
#include "testing/scratch_folder.h"
#include "testing/table_call.h"
#include "update/download_file.h"

namespace tessaloom {
namespace {

using namespace std::chrono_literals;
using testing::call_on_table;

// A file that can't be opened reads as an empty string, so two missing files compare equal:
// compare with content known not to be empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the commands from `table_` on `app_`, whose states are the fixture's own shared objects, so
// a test can look into `pending_`, `game_` and `download_state_` or set them by hand between
// calls. The usual order is `offer`, then `update_check`, then the install, since an install takes
// what a check has left in `pending_`. A test with several successful installs makes an app for
// each round over the same states.
class UpdateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = testing::FakeWebService::start();
    // After a fatal failure in SetUp googletest skips the test's body, so no test runs without the
    // service.
    ASSERT_TRUE(started) << started.error().text;
    service_ = std::move(*started);
    keys_ = testing::make_minisign_keys(folder_.path());
    // The old build: any program; the new one: the stand-in, which is an
    // executable for this machine like a real build.
    target_ = folder_ / "bin" / "tessaloom";
    std::filesystem::create_directories(target_.parent_path());
    std::filesystem::copy_file("/bin/true", target_);
    // An uncommon mode, so that an install which gave the new program a usual one such as 0755
    // would show.
    chmod(target_.c_str(), 0751);
    download_ = folder_ / "download";
    std::filesystem::copy_file(TESSALOOM_FAKE_UPDATE, download_);
    // A build of tens of MB comes in many pieces.
    std::ofstream(download_, std::ios::binary | std::ios::app) << std::string(3 * 1024 * 1024 + 17, 'x');

    settings_.api_url = service_->url();
    settings_.pubkey = keys_.public_base64;
    settings_.check_limit = 2s;
    settings_.connect_limit = 2s;
    // Short, so that a stalled download fails in half a second. A test that paces its download has
    // to send the pieces closer together than this, or raise the limit.
    settings_.stall_limit = 500ms;
    settings_.loopback_http = true;
    settings_.target = target_;
    // Starting and going are counted apart, because the install starts the restarter before the
    // new build is renamed into place and tells it to go afterwards. A failure in between can
    // leave `restarters_` raised while `gone_` is still 0.
    settings_.start_restarter = [this](const std::filesystem::path& target) -> Result<update::Restarter> {
      restarted_target_ = target;
      ++restarters_;
      return update::Restarter{[this]() -> Status {
        // The new build is in place by the time the restarter is told to go.
        go_saw_new_build_ = read_file(target_) == read_file(download_);
        ++gone_;
        return {};
      }};
    };
    // The commands copy the settings, so a test that changes `settings_` later has to call
    // `reload_settings`.
    add_update_commands(table_, settings_);
    // The fixture shares ownership of the three states, so they outlive the apps that single tests
    // make and can carry an update from one app to another.
    app_.states().manage(pending_);
    app_.states().manage(game_);
    app_.states().manage(download_state_);
  }

  void configure(const Json& config) {
    auto reply = testing::http_request("POST", service_->url() + "/__fake/config",
                                       {{"Content-Type", "application/json"}}, config.dump());
    // A fatal assertion in a helper ends only the helper: the test is marked as failed but goes
    // on.
    ASSERT_TRUE(reply && reply->status == 204);
  }
  // What the updater asked, without the test's own calls to the fake.
  Json requests() {
    auto reply = testing::http_request("GET", service_->url() + "/__fake/requests");
    Json seen = Json::array();
    // Without an answer the list is empty, which differs from the one request that the callers
    // expect.
    if (!reply) return seen;
    for (auto& r : Json::parse(reply->body)) {
      // Downloads from under /__fake/download stay in the list. That is how a count of 1 after a
      // check shows that no download was begun.
      if (!r["path"].get<std::string>().starts_with("/__fake/config") &&
          !r["path"].get<std::string>().starts_with("/__fake/requests")) {
        seen.push_back(r);
      }
    }
    return seen;
  }
  // Offers `announced` from /__fake/download/build, which serves `served`
  // (the download by default), with a signature of the download for
  // `signed_for` unless `signature` is given.
  void offer(const Json& download = Json::object(), const std::string& signed_for = "0.1.2",
             const std::string& announced = "0.1.2", const std::string& signature = "",
             const std::filesystem::path& served = {}) {
    Json d = download;
    d["path"] = (served.empty() ? download_ : served).string();
    // Whatever file is served, the signature is of `download_` as it is at this moment, so a later
    // change to that file breaks it. The signed comment carries a version: with 0.1.3 in
    // `signed_for` and 0.1.2 in `announced`, the signature is genuine but belongs to another
    // version.
    auto sig = signature.empty() ? testing::minisign_signature(keys_, download_, "timestamp:1\tversion:" + signed_for)
                                 : signature;
    // One request sets both the answer to the check and the file behind its link, so neither is
    // left over from an earlier round.
    configure(Json{{"update",
                    {{"body",
                      {{"version", announced},
                       {"notes", "Faster."},
                       {"platforms",
                        {{"linux-x86_64", {{"url", service_->url() + "/__fake/download/build"},
                                           {"signature", sig}}}}}}}}},
                   {"downloads", {{"build", d}}}});
  }
  // The commands again, with `settings_` as the test has changed them.
  void reload_settings() {
    // A new table replaces the whole old one, so the two names aren't added a second time.
    CommandTable table;
    add_update_commands(table, settings_);
    table_ = std::move(table);
  }
  Result<Answer> call(const std::string& name, const Json& args = Json::object()) {
    auto answer = call_on_table(table_, app_, name, args);
    // The outer layer is empty when the table has no such command. It becomes an ordinary error
    // here, so a misspelt name fails like a command that refused.
    if (!answer) return error("not found");
    return std::move(*answer);
  }
  // The argument names a channel by its number; `messages` reads back what the command sent over
  // it.
  Result<Answer> install() { return call("update_install", Json{{"progress", "__channel__:3"}}); }
  std::vector<Json> messages() {
    std::vector<Json> out;
    for (const auto& m : app_.channel_messages()) out.push_back(*m.json);
    return out;
  }
  // How a download gets its file: 0, nameless; else, where the test build
  // lets the folder make no nameless files, with a name.
  static std::vector<int> nameless_open_errors() {
#ifdef TESSALOOM_TEST_SEAMS
    // EOPNOTSUPP is what Linux gives where a filesystem can't make nameless files, and it sends
    // the download on to a named one. EACCES, EPERM and EROFS end the install instead.
    return {0, EOPNOTSUPP};
#else
    return {0};
#endif
  }
  // Passing 0 clears the error of an earlier round. Without the test seams the nameless round is
  // the only one, and there is nothing to set.
  void download_by([[maybe_unused]] int nameless_error) {
#ifdef TESSALOOM_TEST_SEAMS
    download_state_->nameless_open_errno = nameless_error;
#endif
  }
  // Holds only while no install has succeeded in the test, since it expects the first program and
  // `gone_` at 0. `restarters_` is left out, as a restarter may have been started before the
  // failure.
  void expect_untouched() {
    EXPECT_EQ(read_file(target_), read_file("/bin/true"));
    EXPECT_EQ(testing::names_in(target_.parent_path()), std::set<std::string>{"tessaloom"});
    EXPECT_FALSE(game_->busy.load());
    EXPECT_EQ(gone_, 0);
    EXPECT_FALSE(app_.exit_code());
  }

  // Declared first because `app_` takes its data folder from it while being constructed. It is
  // also destroyed last, so the folder outlives the service and the app.
  testing::ScratchFolder folder_{"tessaloom-update"};
  std::unique_ptr<testing::FakeWebService> service_;
  testing::MinisignKeys keys_;
  std::filesystem::path target_, download_;
  update::UpdateSettings settings_;
  CommandTable table_;
  testing::FakeApp app_{folder_ / "data"};
  std::shared_ptr<PendingUpdate> pending_ = std::make_shared<PendingUpdate>();
  std::shared_ptr<Game> game_ = std::make_shared<Game>();
  std::shared_ptr<update::UpdateDownload> download_state_ = std::make_shared<update::UpdateDownload>();
  std::filesystem::path restarted_target_;
  // Atomic because an install can run on a thread of its own beside the test's.
  std::atomic<int> restarters_{0}, gone_{0};
  std::atomic<bool> go_saw_new_build_{false};
};

TEST_F(UpdateCommands, CheckAsksTheServiceAndKeepsWhatItFound) {
  // The space and the ampersand show the encoding: `a b&c` reaches the service as `a+b%26c`, one
  // value and not two parameters.
  setenv("VQZ_UPDATE_PREVIEW", "a b&c", 1);
  // Names a host other than the fake. The one request counted below reached the fake, so the
  // variable changed nothing.
  setenv("VQZ_UPDATE_ENDPOINT", "https://elsewhere.test/", 1);
  testing::RecordedLog log;
  auto none = call("update_check");
  ASSERT_TRUE(none) << none.error().text;
  EXPECT_TRUE(none->json().is_null());
  auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["path"], "/api/update/linux/x86_64/" + std::string(kVersion));
  EXPECT_EQ(seen[0]["query"], "?preview=a+b%26c");
  EXPECT_EQ(seen[0]["accept"], "application/json");
  EXPECT_EQ(seen[0]["userAgent"], "tessaloom/" + std::string(kVersion));
  unsetenv("VQZ_UPDATE_PREVIEW");
  unsetenv("VQZ_UPDATE_ENDPOINT");

  offer();
  auto found = call("update_check");
  ASSERT_TRUE(found) << found.error().text;
  // The offer has no date, so the answer carries an empty one, and the single version becomes a
  // list of one release.
  EXPECT_EQ(found->json().dump(), Json({{"version", "0.1.2"},
                                        {"currentVersion", kVersion},
                                        {"releases", {{{"version", "0.1.2"}, {"date", ""}, {"notes", "Faster."}}}}})
                                      .dump());
  ASSERT_TRUE(pending_->update);
  EXPECT_EQ(pending_->update->version, "0.1.2");

  // A failure keeps the earlier update; 204 empties it.
  configure(Json{{"update", {{"status", 500}, {"body", {{"error", "down"}}}}}});
  EXPECT_FALSE(call("update_check"));
  EXPECT_TRUE(pending_->update);
  configure(Json{{"update", nullptr}});
  EXPECT_TRUE(call("update_check"));
  EXPECT_FALSE(pending_->update);

  // One line for each of the four checks in their order: none, found, failed, none.
  std::vector<testing::LogLine> expected{
      {logs::Level::info, "tessaloom_lib::update", "no newer version"},
      {logs::Level::info, "tessaloom_lib::update", "version 0.1.2 is available"},
      {logs::Level::error, "tessaloom_lib::update",
       "couldn't check for an update: the update service answered with status 500"},
      {logs::Level::info, "tessaloom_lib::update", "no newer version"},
  };
  EXPECT_EQ(log.lines(), expected);
}

TEST_F(UpdateCommands, RefusalsComeInTheirOrder) {
  struct Case {
    const char* name;
    bool editor;
    bool pending;
    bool busy;
    const char* error;
  };
  // The first three cases are wrong in two or more ways at once, so the error shows which test
  // comes first: open editors, then the pending update, then the game. The last has a single
  // reason.
  const Case cases[] = {
      {"editor open, nothing pending", true, false, false, "editors_open"},
      {"editor open, all else wrong", true, false, true, "editors_open"},
      {"nothing pending, game busy", false, false, true, "no_update"},
      {"game busy", false, true, true, "game_busy"},
  };
  offer();
  ASSERT_TRUE(call("update_check"));
  // One real check supplies the update. It is kept here because the cases without a pending one
  // empty the shared state.
  auto found = pending_->update;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case, as an editor window once added would still be open in the next.
    // They can share a data folder because no case gets as far as an install that keeps its lock.
    testing::FakeApp app{folder_ / "data"};
    app.states().manage(pending_);
    app.states().manage(game_);
    app.states().manage(download_state_);
    if (c.editor) app.add_window("level-editor-1");
    pending_->update = c.pending ? found : std::nullopt;
    game_->busy = c.busy;
    auto answer = call_on_table(table_, app, "update_install", Json{{"progress", "__channel__:3"}});
    // Two layers: the command was found, and it refused.
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ((*answer).error().text, c.error);
    // A refused hold that still cleared the flag on its way out would release a game that somebody
    // else holds.
    EXPECT_EQ(game_->busy.load(), c.busy) << "a refusal leaves the flag alone";
  }
  EXPECT_TRUE(requests().size() == 1u) << "no refusal downloads";
}

TEST_F(UpdateCommands, InstallReplacesTheTargetAndRestarts) {
  // The same install with and without an announced length, which decides whether the progress
  // messages carry the file's size or null as their total.
  for (bool with_length : {true, false}) {
    SCOPED_TRACE(with_length ? "Content-Length" : "no Content-Length");
    // Both rounds start from the old program; the first one leaves the new build in its place.
    std::filesystem::copy_file("/bin/true", target_, std::filesystem::copy_options::overwrite_existing);
    chmod(target_.c_str(), 0751);
    // A data folder each: an installed update keeps the game's lock for the
    // rest of the process.
    testing::FakeApp app{folder_ / (with_length ? "data-1" : "data-2")};
    app.states().manage(pending_);
    app.states().manage(game_);
    app.states().manage(download_state_);
    // A successful install leaves the game held, and the next round would be refused as busy.
    game_->busy = false;
    gone_ = 0;
    offer(Json{{"contentLength", with_length}, {"pieceSize", 256 * 1024}});
    // The check runs on the fixture's app and the install on the round's own; `pending_`, which
    // both manage, carries the update across.
    ASSERT_TRUE(call("update_check"));
    // Made after the check, so that the check's line isn't among the three counted below.
    testing::RecordedLog log;
    auto answer = call_on_table(table_, app, "update_install", Json{{"progress", "__channel__:3"}});
    ASSERT_TRUE(answer && *answer) << (answer ? (*answer).error().text : "");

    EXPECT_EQ(read_file(target_), read_file(download_));
    struct stat st {};
    stat(target_.c_str(), &st);
    // The new program takes over the mode of the one it replaced.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(testing::names_in(target_.parent_path()), std::set<std::string>{"tessaloom"});
    EXPECT_EQ(restarted_target_, target_);
    EXPECT_EQ(gone_, 1);
    EXPECT_TRUE(go_saw_new_build_);
    EXPECT_EQ(app.exit_code(), 0);

    const auto size = std::filesystem::file_size(download_);
    auto sent = app.channel_messages();
    // At least two downloading messages and the closing one; with fewer, the growth of the count
    // wouldn't be tested.
    ASSERT_GE(sent.size(), 3u);
    std::uint64_t last = 0;
    // Stops before the last message, which is the installing step and carries no byte count.
    // Writing it as `i + 1` also keeps the unsigned size from wrapping below 0.
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
      const Json& m = *sent[i].json;
      EXPECT_EQ(m["step"], "downloading");
      // Strictly greater, so no message repeats a count and the first is already above 0.
      EXPECT_GT(m["downloaded"].get<std::uint64_t>(), last);
      last = m["downloaded"].get<std::uint64_t>();
      EXPECT_EQ(m["total"], with_length ? Json(size) : Json(nullptr));
    }
    EXPECT_EQ(last, size);
    EXPECT_EQ(*sent.back().json, Json({{"step", "installing"}}));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "updating to version 0.1.2");
    EXPECT_EQ(lines[1].message, "downloaded the update (" + std::to_string(size) + " bytes): installing");
    EXPECT_EQ(lines[2].message, "left the install record alone: there is no install record");
  }
}

TEST_F(UpdateCommands, FailedDownloadsLeaveTheTargetAlone) {
  const auto size = std::filesystem::file_size(download_);
  // 1 MiB is less than the 3 MiB and more that the fixture's download has, so the whole file can't
  // fit under it.
  const std::uint64_t ceiling = 1024 * 1024;
  struct Case {
    const char* name;
    Json download;
    std::uint64_t max_download;
    std::uint64_t min_rate;  // after a second
    bool bytes_written;
  };
  // The cases that aren't about the rate have a floor of 0, which no download can fall below. The
  // last one sends 16 KiB every 100 ms, about 160 KiB a second, against a floor of 1 MiB.
  const Case cases[] = {
      {"cut off halfway", Json{{"cutAfter", 1024 * 1024}}, update::kMaxDownload, 0, true},
      {"stalls", Json{{"stallAfter", 1024 * 1024}}, update::kMaxDownload, 0, true},
      {"announces more than the ceiling", Json::object(), ceiling, 0, false},
      {"grows past the ceiling without announcing", Json{{"contentLength", false}}, ceiling, 0, true},
      // 16 KiB every 100 ms, each well inside the stall limit: the whole
      // download would take twenty seconds.
      {"trickles under the rate floor", Json{{"pieceSize", 16 * 1024}, {"paceMs", 100}}, update::kMaxDownload,
       1024 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.max_download = c.max_download;
    settings_.min_download_rate = c.min_rate;
    settings_.download_rate_after = 1s;
    reload_settings();
    offer(c.download);
    ASSERT_TRUE(call("update_check"));
    // A new app for each case, so that `sent` holds the messages of this case alone.
    testing::FakeApp app{folder_ / "data"};
    app.states().manage(pending_);
    app.states().manage(game_);
    app.states().manage(download_state_);
    testing::RecordedLog log;
    auto answer = call_on_table(table_, app, "update_install", Json{{"progress", "__channel__:3"}});
    ASSERT_TRUE(answer && !*answer);
    EXPECT_EQ((*answer).error().text, "download_failed");
    expect_untouched();
    auto sent = app.channel_messages();
    // A length announced over the ceiling is refused before the first byte, so that case sends no
    // progress. Without the announcement the excess shows only once the bytes arrive.
    EXPECT_EQ(!sent.empty(), c.bytes_written) << "the page saw the download start, if anything was written";
    for (const auto& m : sent) {
      auto downloaded = (*m.json)["downloaded"].get<std::uint64_t>();
      // Where the ceiling is below the file's size, the count may reach it but not pass it. In the
      // other cases the download has to stop short of the whole file.
      if (c.max_download < size) {
        EXPECT_LE(downloaded, c.max_download);
      } else {
        EXPECT_LT(downloaded, size);
      }
    }
    ASSERT_FALSE(log.lines().empty());
    // The caller gets the short code alone; the reason goes to the log.
    EXPECT_TRUE(log.lines().back().message.starts_with("couldn't install the update: "));
  }
}

TEST_F(UpdateCommands, ADownloadEndsWhereItsAnnouncedLengthEnds) {
  // The signed build, then bytes the server sends past the length it
  // announced: they are never written.
  const auto size = std::filesystem::file_size(download_);
  auto served = folder_ / "served";
  std::filesystem::copy_file(download_, served);
  std::ofstream(served, std::ios::binary | std::ios::app) << std::string(256 * 1024, 'y');
  // Announces the build's size for a file that is 256 KiB longer. The signature is of the build
  // alone, so the install can succeed only if the download stops at the announced length.
  offer(Json{{"contentLength", size}}, "0.1.2", "0.1.2", "", served);
  ASSERT_TRUE(call("update_check"));
  auto answer = install();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(read_file(target_), read_file(download_));
  auto sent = messages();
  ASSERT_GE(sent.size(), 2u);
  // The last message is the installing step, so the one before it has the final byte count.
  EXPECT_EQ(sent[sent.size() - 2]["downloaded"], size);
}

TEST_F(UpdateCommands, WhatAnInterruptedDownloadLeftGoesAtTheNextCheckOrInstall) {
  const auto bin = target_.parent_path();
  offer();
  // The order matters: the check in the first round leaves the pending update that the install in
  // the second one needs.
  const struct {
    const char* command;
    const char* leftover;
  } cases[] = {
      {"update_check", ".tessaloom-update-check1"},
      {"update_install", ".tessaloom-update-instal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Written in each round after the earlier command has ended, so the second leftover can only
    // have been removed by the install.
    std::ofstream(bin / c.leftover, std::ios::binary) << std::string(64 * 1024, 'x');
    // A file of another name in the same folder, which the sweep has to pass over.
    std::ofstream(bin / "notes.txt", std::ios::binary) << "the user's";
    testing::RecordedLog log;
    // The check doesn't read the progress argument, so one form of call serves both commands.
    auto answer = call(c.command, Json{{"progress", "__channel__:3"}});
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_FALSE(std::filesystem::exists(bin / c.leftover));
    EXPECT_TRUE(std::filesystem::exists(bin / "notes.txt"));
    const testing::LogLine removed{logs::Level::info, "tessaloom_lib::update",
                                   std::string("removed ") + c.leftover +
                                       ", the file of a download that was interrupted"};
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), removed), lines.end());
  }
  EXPECT_EQ(read_file(target_), read_file(download_));
}

TEST_F(UpdateCommands, AQuitDuringTheDownloadEndsItsFile) {
  // The 3 MiB and more make at least 49 pieces of 64 KiB, which at 50 ms each take about two and a
  // half seconds: time enough to stop the download midway.
  offer(Json{{"pieceSize", 64 * 1024}, {"paceMs", 50}});
  ASSERT_TRUE(call("update_check"));
  std::optional<Result<Answer>> answer;
  std::thread installing([&] { answer = install(); });
  // Once bytes have been written to the download's file.
  const auto downloading = [&] { return !app_.channel_messages().empty(); };
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!downloading() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(downloading());
  {
    // The installing thread uses the same descriptor, so it is read under the state's mutex. The
    // block ends before `end_update_download` is called, so the test doesn't hold the mutex by
    // then.
    std::lock_guard lock(download_state_->mutex);
    EXPECT_GE(download_state_->fd, 0);
  }

  update::end_update_download(*download_state_);
  // Looked at before the join: the file has to be gone when the call returns, without waiting for
  // the installing thread to notice.
  EXPECT_EQ(testing::names_in(target_.parent_path()), std::set<std::string>{"tessaloom"});
  installing.join();
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(answer->error().text, "the app is quitting");
  // Comes after the join, because the install lets go of the game on its way out.
  expect_untouched();
}

// Another copy of the app sweeps the program's folder at its check or
// install; the download is locked from its making until it is in place, with
// a name or without.
TEST_F(UpdateCommands, AnotherCopysSweepLeavesAFinishedUpdateAlone) {
  const auto bin = target_.parent_path();
  // Gathers what is swept at two fixed moments, when the download is finished and locked and
  // nothing may go. Sweeps that race with the download have a list of their own below.
  std::vector<std::string> swept;
  std::set<std::string> named;
  std::string placed_name;
  // Copied before the member is replaced, so that the new function calls the fixture's recorder
  // and not itself.
  const auto start_restarter = settings_.start_restarter;
  // The restarter starts between the download's end and its rename.
  settings_.start_restarter = [&](const std::filesystem::path& target) {
    for (auto& name : update::remove_download_leftovers(bin)) swept.push_back(name);
    return start_restarter(target);
  };
  reload_settings();
#ifdef TESSALOOM_TEST_SEAMS
  // Runs once the finished download has a name, just before it is renamed over the program. The
  // sweep here meets the file at its most visible.
  download_state_->before_rename = [&](const std::filesystem::path& path) {
    placed_name = path.filename().string();
    named = testing::names_in(bin);
    for (auto& name : update::remove_download_leftovers(bin)) swept.push_back(name);
  };
#endif
  for (const int nameless_error : nameless_open_errors()) {
    SCOPED_TRACE(nameless_error ? "with a name" : "nameless");
    download_by(nameless_error);
    std::filesystem::copy_file("/bin/true", target_, std::filesystem::copy_options::overwrite_existing);
    swept.clear();
    named.clear();
    placed_name.clear();
    gone_ = 0;
    game_->busy = false;
    // A data folder each: an installed update keeps the game's lock.
    testing::FakeApp app{folder_ / (nameless_error ? "data-named" : "data-nameless")};
    app.states().manage(pending_);
    app.states().manage(game_);
    app.states().manage(download_state_);
    // Paced to give the sweeper many turns: 13 pieces or more at 20 ms each take about a quarter
    // of a second.
    offer(Json{{"pieceSize", 256 * 1024}, {"paceMs", 20}});
    ASSERT_TRUE(call("update_check"));
    // And sweeps while the download is written.
    std::atomic<bool> installed{false};
    std::vector<std::string> swept_meanwhile;
    std::thread sweeper([&] {
      while (!installed) {
        for (auto& name : update::remove_download_leftovers(bin)) swept_meanwhile.push_back(name);
        std::this_thread::yield();
      }
    });
    auto answer = call_on_table(table_, app, "update_install", Json{{"progress", "__channel__:3"}});
    // Set before the join and before any assertion. The sweeper's loop ends only on this flag, and
    // returning while the thread is still joinable would end the whole process.
    installed = true;
    sweeper.join();
    ASSERT_TRUE(answer && *answer) << (answer ? (*answer).error().text : "");
    EXPECT_EQ(swept, std::vector<std::string>{});
    // While it is written, a nameless file has no entry in the folder for a sweep to find, and it
    // is already locked when it gets its name. So even the racing sweeps have to come back empty.
    if (nameless_error == 0) {
      EXPECT_EQ(swept_meanwhile, std::vector<std::string>{});
    } else {
      // A sweep in the moment between a named file's making and its lock
      // costs the download only that name: never the file it writes.
      EXPECT_EQ(std::count(swept_meanwhile.begin(), swept_meanwhile.end(), placed_name), 0);
    }
    EXPECT_EQ(read_file(target_), read_file(download_));
    EXPECT_EQ(testing::names_in(bin), std::set<std::string>{"tessaloom"});
    EXPECT_EQ(gone_, 1);
#ifdef TESSALOOM_TEST_SEAMS
    // The program and the download. This holds in the nameless round too, since the finished file
    // gets a name before the rename.
    ASSERT_EQ(named.size(), 2u) << "the sweep met the file under its name";
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [](const std::string& n) {
      return update::is_download_file_name(n);
    }));
#endif
  }
}

#ifdef TESSALOOM_TEST_SEAMS
TEST_F(UpdateCommands, AFolderThatCanNeverTakeTheUpdateSaysSoBeforeAnyDownload) {
  // These errors end the install, with no second try under a name. EACCES and EPERM share one
  // code, while EROFS has its own.
  const struct {
    int nameless_errno;
    const char* code;
  } cases[] = {
      {EACCES, "program_folder_unwritable"},
      {EPERM, "program_folder_unwritable"},
      {EROFS, "program_folder_read_only"},
  };
  offer();
  ASSERT_TRUE(call("update_check"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    download_state_->nameless_open_errno = c.nameless_errno;
    testing::RecordedLog log;
    auto answer = install();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, c.code);
    expect_untouched();
    ASSERT_FALSE(log.lines().empty());
    // The caller gets the code, and the log the system's own wording for the error.
    EXPECT_EQ(log.lines().back().message,
              std::string("couldn't install the update: couldn't write beside the program: ") +
                  std::strerror(c.nameless_errno));
  }
  EXPECT_EQ(requests().size(), 1u) << "only the check reached the service";
}
#endif

// The record of an install into the fixture's folder as its prefix, as the
// installer writes it: the program and a desktop entry.
std::string installed_record(const std::vector<std::string>& program_hashes) {
  // Writes one program line for each hash: an empty list gives a record that doesn't name the
  // program, and two hashes give the record as it stands in the middle of an update. The 64
  // letters only fill the place of a hash; the desktop entry itself isn't made here.
  std::string text =
      "# What scripts/install-app wrote here.\n"
      "folder share/tessaloom\n";
  for (const auto& hash : program_hashes) text += "file " + hash + " bin/tessaloom\n";
  return text + "file " + std::string(64, 'e') + " share/applications/tessaloom.desktop\n";
}

TEST_F(UpdateCommands, AnInstallsRecordNamesTheUpdatedProgramAsTheInstallers) {
  const auto share = folder_ / "share" / "tessaloom";
  const auto record = share / "installed-files";
  std::filesystem::create_directories(share);
  // Both hashes are taken before the install, which changes what the target holds.
  const auto old_hash = sha256_hex(read_file(target_));
  const auto new_hash = sha256_hex(read_file(download_));
  std::ofstream(record, std::ios::binary) << installed_record({old_hash});
  // The record's mode isn't carried over: it is 0600 here and has to be 0644 after the install.
  chmod(record.c_str(), 0600);
  std::string during;
#ifdef TESSALOOM_TEST_SEAMS
  // Reads the record while the old program is still in place. Over the install it goes from the
  // old hash, through both, to the new one alone.
  download_state_->before_rename = [&](const std::filesystem::path&) { during = read_file(record); };
#endif
  offer();
  ASSERT_TRUE(call("update_check"));
  testing::RecordedLog log;
  auto answer = install();
  ASSERT_TRUE(answer) << answer.error().text;

  EXPECT_EQ(read_file(target_), read_file(download_));
  EXPECT_EQ(read_file(record), installed_record({new_hash}));
#ifdef TESSALOOM_TEST_SEAMS
  // A stop between the renames leaves a record true of either program.
  EXPECT_EQ(during, installed_record({old_hash, new_hash}));
#endif
  // The rewriting leaves no temporary file beside the record.
  EXPECT_EQ(testing::names_in(share), std::set<std::string>{"installed-files"});
  struct stat st {};
  ASSERT_EQ(stat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  for (const auto& line : log.lines()) {
    EXPECT_FALSE(line.message.starts_with("left the install record alone")) << line.message;
  }
}

TEST_F(UpdateCommands, ARecordThatDoesNotNameTheProgramAsItIsStaysAsItWas) {
  const auto share = folder_ / "share" / "tessaloom";
  const auto record = share / "installed-files";
  const auto old_hash = sha256_hex(read_file(target_));
  struct Case {
    const char* name;
    std::string text;  // empty: no record
    bool link;         // the record is a link to a file of that text
    const char* reason;
  };
  // In each case the update itself succeeds. Only the record is passed over, and the log says why.
  const Case cases[] = {
      {"no install", "", false, "there is no install record"},
      {"the program changed since it was installed", installed_record({std::string(64, 'a')}), false,
       "the program has changed since it was installed"},
      {"the record doesn't name the program", installed_record({}), false,
       "the install record doesn't name the program"},
      {"the record is a link", installed_record({old_hash}), true, "the install record isn't a plain file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts without a record or a link's target, and with the old program back in
    // place. The last case's record therefore has the right hash, and only its being a link keeps
    // it from being updated.
    std::filesystem::remove_all(folder_ / "share");
    std::filesystem::remove(folder_ / "elsewhere");
    std::filesystem::copy_file("/bin/true", target_, std::filesystem::copy_options::overwrite_existing);
    if (!c.text.empty()) {
      std::filesystem::create_directories(share);
      std::ofstream(c.link ? folder_ / "elsewhere" : record, std::ios::binary) << c.text;
      if (c.link) std::filesystem::create_symlink(folder_ / "elsewhere", record);
    }
    // A data folder for each case, since each round's install succeeds and keeps the lock in its
    // folder.
    testing::FakeApp app{folder_ / "data" / c.name};
    app.states().manage(pending_);
    app.states().manage(game_);
    app.states().manage(download_state_);
    game_->busy = false;
    offer();
    ASSERT_TRUE(call("update_check"));
    testing::RecordedLog log;
    auto answer = call_on_table(table_, app, "update_install", Json{{"progress", "__channel__:3"}});
    ASSERT_TRUE(answer && *answer) << (answer ? (*answer).error().text : "");
    EXPECT_EQ(read_file(target_), read_file(download_));
    if (c.text.empty()) {
      EXPECT_FALSE(std::filesystem::exists(folder_ / "share"));
    } else {
      // Checks the text at the link's target and then the link itself: the record must be neither
      // written through nor replaced by a plain file.
      EXPECT_EQ(read_file(c.link ? folder_ / "elsewhere" : record), c.text);
      EXPECT_EQ(std::filesystem::is_symlink(record), c.link);
      EXPECT_EQ(testing::names_in(share), std::set<std::string>{"installed-files"});
    }
    const testing::LogLine why{logs::Level::info, "tessaloom_lib::update",
                               std::string("left the install record alone: ") + c.reason};
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), why), lines.end());
  }
}

TEST_F(UpdateCommands, AnInstallHoldingItsRecordPastTheWaitLeavesTheProgramAndTheRecordAsTheyWere) {
  const auto share = folder_ / "share" / "tessaloom";
  const auto record = share / "installed-files";
  std::filesystem::create_directories(share);
  const auto before = installed_record({sha256_hex(read_file(target_))});
  std::ofstream(record, std::ios::binary) << before;
  // Each refused install waits this long for the installer's lock, so a short wait keeps the test
  // quick.
  settings_.record_wait = 300ms;
  reload_settings();
  offer();
  ASSERT_TRUE(call("update_check"));
  // Named, the download has a name to leave behind.
  for (const int nameless_error : nameless_open_errors()) {
    SCOPED_TRACE(nameless_error ? "with a name" : "nameless");
    download_by(nameless_error);
    // The installer holds its record's folder throughout.
    const int installer = open(share.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(installer, 0);
    // A flock lock belongs to the open file description, so this one shuts out the install's own
    // attempt even though both are in the same process.
    ASSERT_EQ(flock(installer, LOCK_EX), 0);
    testing::RecordedLog log;
    auto answer = install();
    // Closing the only descriptor releases the lock, which is what lets the install after the loop
    // succeed.
    close(installer);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, "install_under_way");
    expect_untouched();
    EXPECT_EQ(read_file(record), before);
    EXPECT_EQ(testing::names_in(share), std::set<std::string>{"installed-files"});
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    // The reason comes just before the closing error line, so the two are counted from the end,
    // whatever was logged earlier.
    EXPECT_EQ(lines[lines.size() - 2].message, "left the program as it is: the installer kept its record locked");
    EXPECT_EQ(lines.back().message,
              "couldn't install the update: an install of Tessaloom is under way; try again once it has finished");
  }
  // Once the install has finished, trying again installs the update.
  auto again = install();
  // No new check is needed, because a failed install leaves the update pending.
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(read_file(target_), read_file(download_));
  EXPECT_EQ(read_file(record), installed_record({sha256_hex(read_file(download_))}));
}

#ifdef TESSALOOM_TEST_SEAMS
TEST_F(UpdateCommands, AProgramThatCouldNotBeReplacedKeepsItsRecordAsItWas) {
  const auto share = folder_ / "share" / "tessaloom";
  const auto record = share / "installed-files";
  std::filesystem::create_directories(share);
  const auto before = installed_record({sha256_hex(read_file(target_))});
  std::ofstream(record, std::ios::binary) << before;
  // Something takes the program's place while the update is finished.
  download_state_->before_rename = [&](const std::filesystem::path&) {
    // A file can't be renamed over a directory, so the last step fails at a point where the record
    // already names both programs. It has to be put back to the old hash alone.
    std::filesystem::remove(target_);
    std::filesystem::create_directories(target_ / "inside");
  };
  offer();
  ASSERT_TRUE(call("update_check"));
  auto answer = install();
  ASSERT_FALSE(answer);
  // This failure reaches the caller as its text and not as a short code; only the start of it is
  // compared.
  EXPECT_TRUE(answer.error().text.starts_with("couldn't put the update in place: ")) << answer.error().text;
  EXPECT_EQ(read_file(record), before);
  EXPECT_EQ(testing::names_in(share), std::set<std::string>{"installed-files"});
}
#endif

TEST_F(UpdateCommands, ASlowSteadyDownloadOutlastsTheCheckLimit) {
  // Limits with room for a loaded machine: the check itself must fit in
  // its limit, each piece in the stall limit, and the whole download, about
  // two and a half seconds, must not.
  settings_.check_limit = 1s;
  settings_.stall_limit = 2s;
  reload_settings();
  // At least seven pieces, 350 ms apart: each gap is well inside the stall limit of 2 s, while
  // together they take more than the check limit of 1 s.
  offer(Json{{"pieceSize", 512 * 1024}, {"paceMs", 350}});
  ASSERT_TRUE(call("update_check"));
  auto answer = install();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(read_file(target_), read_file(download_));
}

TEST_F(UpdateCommands, ASignatureThatDoesNotHoldIsBadSignature) {
  const auto original = read_file(download_);
  // The BLAKE2b-512 of the build, which its prehashed signature signs.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  // No key is passed, so this is the plain hash, at its greatest length of 64 bytes.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(original.data()),
                     original.size(), nullptr, 0);
  auto digest_file = folder_ / "digest";
  std::ofstream(digest_file, std::ios::binary) << std::string(digest.begin(), digest.end());
  const auto genuine = testing::minisign_signature(keys_, download_, "timestamp:1\tversion:0.1.2");
  // The legacy kind signs the file's bytes themselves, where the prehashed kind signs their
  // digest.
  const auto legacy = testing::minisign_signature(keys_, download_, "timestamp:1\tversion:0.1.2", true);
  // "ED" becomes "Ed" in the signature line's algorithm.
  const auto relabelled = testing::edit_base64_text(genuine, [](std::string& t) {
    // The first line is the untrusted comment. The second holds the signature in base64, and its
    // first two decoded bytes name the algorithm.
    auto start = t.find('\n') + 1;
    auto end = t.find('\n', start);
    auto raw = *base64_decode(std::string_view(t).substr(start, end - start));
    raw[1] = 'd';
    t.replace(start, end - start, base64_encode(raw));
  });

  struct Case {
    const char* name;
    std::string signed_for;
    bool tamper;
    std::string signature;
    std::filesystem::path served;
  };
  // The last case serves the 64 bytes of the digest as the download. Under the legacy label a
  // signature covers the served bytes themselves, and these are just what the prehashed one
  // signed, so the arithmetic would hold: the refusal has to come from the label.
  const Case cases[] = {
      {"tampered file", "0.1.2", true, "", {}},
      {"signed for another version", "0.1.3", false, "", {}},
      {"a genuine legacy signature", "0.1.2", false, legacy, {}},
      {"the prehashed signature relabelled legacy, over the digest", "0.1.2", false, relabelled, digest_file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the byte that the tampered case appends, so the later cases start from the
    // original build.
    std::ofstream(download_, std::ios::binary | std::ios::trunc) << original;
    offer(Json::object(), c.signed_for, "0.1.2", c.signature, c.served);
    // Comes after `offer`, which signs the file without the extra byte. The other way round, the
    // altered file would be signed as it is and the signature would hold.
    if (c.tamper) std::ofstream(download_, std::ios::binary | std::ios::app) << "!";
    ASSERT_TRUE(call("update_check"));
    auto answer = install();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, "bad_signature");
    expect_untouched();
    // The signature is tested before a restarter is even started, so here the first count has to
    // be 0 as well.
    EXPECT_EQ(restarters_, 0);
  }
}

TEST_F(UpdateCommands, AVersionAnnouncedWithAVIsSignedTheSameWay) {
  // The signed and the announced version both carry the v. The check must still take v0.1.2 for a
  // newer version, and the install must find the same version in the signed comment.
  offer(Json::object(), "v0.1.2", "v0.1.2");
  auto found = call("update_check");
  ASSERT_TRUE(found) << found.error().text;
  auto answer = install();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(read_file(target_), read_file(download_));
}

TEST_F(UpdateCommands, AClosedChannelLetsTheInstallGoOn) {
  // Sends over the channel fail from here on, and the install must not take that for a failure of
  // its own.
  app_.fail_channel = "the page has gone";
  offer();
  ASSERT_TRUE(call("update_check"));
  auto answer = install();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(read_file(target_), read_file(download_));
  EXPECT_EQ(app_.exit_code(), 0);
}

TEST_F(UpdateCommands, AnUnwritableFolderFailsBeforeAnyDownload) {
  // /proc takes no new files, even from root.
  settings_.target = "/proc/version";
  reload_settings();
  offer();
  ASSERT_TRUE(call("update_check"));
  auto answer = install();
  ASSERT_FALSE(answer);
  // Here the caller gets the text itself and not one of the codes for an unwritable or read-only
  // folder.
  EXPECT_TRUE(answer.error().text.starts_with("couldn't write beside the program")) << answer.error().text;
  EXPECT_EQ(requests().size(), 1u) << "only the check reached the service";
  // The install takes hold of the game before it looks at the folder, so a cleared flag shows that
  // the failure let go of it.
  EXPECT_FALSE(game_->busy.load());
}

}  // namespace
}  // namespace tessaloom
