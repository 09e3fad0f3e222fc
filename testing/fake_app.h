// A recording stand-in for the shell, so command bodies run in tests without
// a display: it records events, channel messages, windows, opened addresses
// and dialogs, and answers dialogs from queues the test fills.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/app_handle.h"
#include "lib/command_call.h"

namespace tessaloom::testing {

struct RecordedEvent {
  std::string target;  // "*" for every window, else the window's label
  std::string event;
  Json payload;
};

struct RecordedChannelMessage {
  Channel channel;
  std::optional<Json> json;
  std::optional<Bytes> bytes;
};

class FakeDialogs : public Dialogs {
 public:
  std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesDialog& dialog) override;
  std::optional<std::filesystem::path> save_file(const SaveFileDialog& dialog) override;
  Result<std::optional<std::filesystem::path>> pick_folder(const FolderDialog& dialog) override;

  // Answers given in order; an empty queue answers "cancelled".
  std::deque<std::optional<std::vector<std::filesystem::path>>> file_answers;
  std::deque<std::optional<std::filesystem::path>> save_answers;
  std::deque<std::optional<std::filesystem::path>> folder_answers;
  // Makes the next folder pick fail with this text (a location with no local path).
  std::optional<std::string> folder_failure;
  // What was asked.
  std::vector<OpenFilesDialog> opened;
  std::vector<SaveFileDialog> saved;
  std::vector<FolderDialog> folders;

 private:
  std::mutex mutex_;
};

class FakeOpener : public Opener {
 public:
  Status open_url(std::string_view url) override;
  Status open_path(const std::filesystem::path& path) override;

  std::vector<std::string> urls;
  std::vector<std::filesystem::path> paths;
  std::optional<std::string> fail_with;  // makes every open fail with this text
  // Called with each address opened (after it is recorded), as a browser
  // would be; set it before the first open.
  std::function<void(const std::string&)> on_open_url;

 private:
  std::mutex mutex_;
};

class FakeApp : public AppHandle {
 public:
  // `data_dir` is where the app's data folder lives (a test's temporary folder).
  explicit FakeApp(std::filesystem::path data_dir = {});
  ~FakeApp() override;

  Status emit_all(std::string_view event, const Json& payload) override;
  Status emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  Status channel_send(const Channel& channel, const Json& message) override;
  Status channel_send_bytes(const Channel& channel, Bytes message) override;

  std::vector<std::string> window_labels() override;
  Status create_window(const WindowSpec& spec) override;
  Status request_close(std::string_view label) override;
  Status destroy_window(std::string_view label) override;
  Status set_title(std::string_view label, std::string_view title) override;
  Status bring_forward(std::string_view label) override;
  Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) override;
  Result<std::optional<MonitorInfo>> primary_monitor() override;

  void exit(int code) override;
  // One thread stands for the main thread: work posted here runs there, one
  // piece at a time and in posting order, as on the real event loop.
  void run_on_main(std::function<void()> work) override;

  Result<std::filesystem::path> data_dir() override;
  Result<std::filesystem::path> log_dir() override;

  Dialogs& dialogs() override { return dialogs_; }
  Opener& opener() override { return opener_; }
  ManagedStates& states() override { return states_; }
  asio::io_context& runtime() override { return runtime_; }
  asio::thread_pool& blocking_pool() override { return pool_; }

  // Copies of what was recorded, safe while tasks still run.
  std::vector<RecordedEvent> events();
  std::vector<RecordedChannelMessage> channel_messages();
  std::map<std::string, WindowSpec> windows();
  std::map<std::string, std::string> titles();
  std::vector<std::string> close_requests();
  std::vector<std::string> brought_forward();
  std::optional<int> exit_code();

  void add_window(std::string label);  // a window that exists without create_window
  std::optional<std::string> fail_emit;   // makes every emit fail with this text
  // Makes every channel send fail with this text, as a page that has gone.
  std::optional<std::string> fail_channel;
  std::optional<MonitorInfo> monitor;     // what current_monitor answers for a window that exists
  std::optional<MonitorInfo> primary;     // what primary_monitor answers
  std::optional<std::string> fail_create_window;  // makes create_window fail with this text
  std::optional<std::string> data_dir_failure;

  FakeDialogs dialogs_;
  FakeOpener opener_;

 private:
  std::mutex mutex_;
  std::filesystem::path data_dir_;
  ManagedStates states_;
  asio::io_context runtime_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> runtime_threads_;
  asio::thread_pool pool_{8};
  std::vector<RecordedEvent> events_;
  std::vector<RecordedChannelMessage> channel_;
  std::map<std::string, WindowSpec> windows_;
  std::map<std::string, std::string> titles_;
  std::vector<std::string> close_requests_;
  std::vector<std::string> forward_;
  std::optional<int> exit_code_;

  std::mutex main_mutex_;
  std::condition_variable main_wake_;
  std::deque<std::function<void()>> main_work_;
  bool main_stopping_ = false;
  std::thread main_thread_;
};

// Sends one call through the program's table (or `table`) as the window
// `label` and waits for its answer. None means the name wasn't found.
std::optional<Result<Answer>> call_command(FakeApp& app, std::string name, const Json& args,
                                           std::string label = "main");
std::optional<Result<Answer>> call_command_bytes(FakeApp& app, std::string name, Bytes body,
                                                 std::string label = "main");

}  // namespace tessaloom::testing
