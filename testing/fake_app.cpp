/*
 * Plays the application's part in tests: dialogs answer from queues, an opener records what it is
 * asked to open, and FakeApp records events, channel messages and window changes instead of
 * showing anything. Optional failure fields make calls return errors. FakeApp runs real threads:
 * two for the asio runtime and one that works through the run_on_main queue in order. Records are
 * guarded by mutex_ and that queue by main_mutex_, so queued work can call the recording methods.
 * call_command sends a request through dispatch_command and blocks until the answer comes.
 */
#include "testing/fake_app.h"

#include <future>

#include "lib/command_table.h"

namespace tessaloom::testing {

// An empty queue gives the same nullopt as a queued nullopt, so a test that queues nothing gets no
// choice from every dialog. Callers hold the lock that guards the queue.
template <class T>
static std::optional<T> take_front(std::deque<std::optional<T>>& queue) {
  if (queue.empty()) return std::nullopt;
  auto answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

std::optional<std::vector<std::filesystem::path>> FakeDialogs::pick_files(const OpenFilesDialog& dialog) {
  std::lock_guard lock(mutex_);
  opened.push_back(dialog);
  return take_front(file_answers);
}

std::optional<std::filesystem::path> FakeDialogs::save_file(const SaveFileDialog& dialog) {
  std::lock_guard lock(mutex_);
  saved.push_back(dialog);
  return take_front(save_answers);
}

Result<std::optional<std::filesystem::path>> FakeDialogs::pick_folder(const FolderDialog& dialog) {
  std::lock_guard lock(mutex_);
  folders.push_back(dialog);
  // The failure is used up by one call and takes no queued answer: with a failure and one folder
  // queued, the first call fails and the second returns the folder. Both requests are recorded.
  if (folder_failure) {
    auto failure = std::move(*folder_failure);
    folder_failure.reset();
    return error(std::move(failure));
  }
  return take_front(folder_answers);
}

Status FakeOpener::open_url(std::string_view url) {
  {
    // The lock ends with this block, so on_open_url may itself call the opener without deadlock.
    // While fail_with is set, each call fails, records nothing and skips the callback.
    std::lock_guard lock(mutex_);
    if (fail_with) return error(*fail_with);
    urls.emplace_back(url);
  }
  if (on_open_url) on_open_url(std::string(url));
  return {};
}

Status FakeOpener::open_path(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  if (fail_with) return error(*fail_with);
  paths.push_back(path);
  return {};
}

FakeApp::FakeApp(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)), work_(asio::make_work_guard(runtime_)) {
  windows_["main"] = WindowSpec{.label = "main", .url = "index.html", .title = "Tessaloom"};
  // The work guard keeps run() from returning while there is nothing to do; without it these
  // threads could end before the first task is posted.
  for (int i = 0; i < 2; ++i) runtime_threads_.emplace_back([this] { runtime_.run(); });
  main_thread_ = std::thread([this] {
    std::unique_lock lock(main_mutex_);
    while (true) {
      main_wake_.wait(lock, [this] { return main_stopping_ || !main_work_.empty(); });
      // Reached with an empty queue only when stopping, so work posted before the stop still runs.
      if (main_work_.empty()) return;
      auto work = std::move(main_work_.front());
      main_work_.pop_front();
      // Work runs unlocked because it may call run_on_main, which takes the same mutex.
      lock.unlock();
      work();
      lock.lock();
    }
  });
}

FakeApp::~FakeApp() {
  work_.reset();
  // Makes run() return even if handlers are still queued, so the joins below don't wait for them.
  runtime_.stop();
  for (auto& t : runtime_threads_) t.join();
  // Tasks may still wait for work on the main thread, so it ends last, after
  // running what was posted.
  pool_.join();
  {
    std::lock_guard lock(main_mutex_);
    // Set under the lock, so the main thread can't miss it between checking its condition and
    // going to sleep.
    main_stopping_ = true;
  }
  main_wake_.notify_all();
  main_thread_.join();
}

Status FakeApp::emit_all(std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  if (fail_emit) return error(*fail_emit);
  // "*" marks an event sent to all windows, where emit_to records the label it was given.
  events_.push_back({"*", std::string(event), payload});
  return {};
}

Status FakeApp::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  if (fail_emit) return error(*fail_emit);
  events_.push_back({std::string(label), std::string(event), payload});
  return {};
}

Status FakeApp::channel_send(const Channel& channel, const Json& message) {
  std::lock_guard lock(mutex_);
  if (fail_channel) return error(*fail_channel);
  // A record fills one of two fields: the JSON message here, the bytes in channel_send_bytes.
  channel_.push_back({channel, message, std::nullopt});
  return {};
}

Status FakeApp::channel_send_bytes(const Channel& channel, Bytes message) {
  std::lock_guard lock(mutex_);
  if (fail_channel) return error(*fail_channel);
  channel_.push_back({channel, std::nullopt, std::move(message)});
  return {};
}

std::vector<std::string> FakeApp::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, spec] : windows_) labels.push_back(label);
  return labels;
}

Status FakeApp::create_window(const WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  if (fail_create_window) return error(*fail_create_window);
  // A taken label is refused before anything is stored, so the first window keeps its spec and
  // title.
  if (windows_.count(spec.label)) return error("a window with label `" + spec.label + "` already exists");
  windows_[spec.label] = spec;
  titles_[spec.label] = spec.title;
  return {};
}

Status FakeApp::request_close(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.count(std::string(label))) return error("window not found");
  // Only notes the request: the window stays listed until destroy_window removes it.
  close_requests_.emplace_back(label);
  return {};
}

Status FakeApp::destroy_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.erase(std::string(label))) return error("window not found");
  return {};
}

Status FakeApp::set_title(std::string_view label, std::string_view title) {
  std::lock_guard lock(mutex_);
  if (!windows_.count(std::string(label))) return error("window not found");
  titles_[std::string(label)] = std::string(title);
  return {};
}

Status FakeApp::bring_forward(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.count(std::string(label))) return error("window not found");
  forward_.emplace_back(label);
  return {};
}

Result<std::optional<MonitorInfo>> FakeApp::current_monitor(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.count(std::string(label))) return error("window `" + std::string(label) + "` not found");
  return monitor;
}

Result<std::optional<MonitorInfo>> FakeApp::primary_monitor() {
  std::lock_guard lock(mutex_);
  return primary;
}

void FakeApp::exit(int code) {
  std::lock_guard lock(mutex_);
  // The process goes on; a later call replaces the code.
  exit_code_ = code;
}

// Returns without waiting for the work to run.
void FakeApp::run_on_main(std::function<void()> work) {
  {
    std::lock_guard lock(main_mutex_);
    main_work_.push_back(std::move(work));
  }
  main_wake_.notify_one();
}

Result<std::filesystem::path> FakeApp::data_dir() {
  // A set failure wins over the folder, and an empty folder is an error too. log_dir passes either
  // error on.
  if (data_dir_failure) return error(*data_dir_failure);
  if (data_dir_.empty()) return error("no data folder in this test");
  return data_dir_;
}

Result<std::filesystem::path> FakeApp::log_dir() {
  auto dir = data_dir();
  if (!dir) return dir;
  return *dir / "logs";
}

// This and the readers below return copies made under the lock, so a test can look through them
// while other threads go on recording.
std::vector<RecordedEvent> FakeApp::events() {
  std::lock_guard lock(mutex_);
  return events_;
}
std::vector<RecordedChannelMessage> FakeApp::channel_messages() {
  std::lock_guard lock(mutex_);
  return channel_;
}
std::map<std::string, WindowSpec> FakeApp::windows() {
  std::lock_guard lock(mutex_);
  return windows_;
}
std::map<std::string, std::string> FakeApp::titles() {
  std::lock_guard lock(mutex_);
  return titles_;
}
std::vector<std::string> FakeApp::close_requests() {
  std::lock_guard lock(mutex_);
  return close_requests_;
}
std::vector<std::string> FakeApp::brought_forward() {
  std::lock_guard lock(mutex_);
  return forward_;
}
std::optional<int> FakeApp::exit_code() {
  std::lock_guard lock(mutex_);
  return exit_code_;
}
void FakeApp::add_window(std::string label) {
  std::lock_guard lock(mutex_);
  // Unlike create_window, this replaces a window of the same label, ignores fail_create_window and
  // records no title.
  windows_[label] = WindowSpec{.label = label};
}

static std::optional<Result<Answer>> send(FakeApp& app, CommandRequest request) {
  // Shared because a promise can't be copied: the callback owns it too, and can be copied and
  // called from another thread.
  auto promise = std::make_shared<std::promise<Result<Answer>>>();
  auto answer = promise->get_future();
  // When the dispatch returns false, there is no answer to wait for and the result is nullopt.
  // Otherwise the callback must be called exactly once: a second set_value throws, and a callback
  // destroyed uncalled makes get() throw.
  if (!dispatch_command(app, std::move(request), [promise](Result<Answer> r) { promise->set_value(std::move(r)); })) {
    return std::nullopt;
  }
  // Blocks the calling thread, so a command that needs run_on_main can't be called from work on
  // the main thread: each would wait for the other.
  return answer.get();
}

// Sends the arguments as the bytes of their JSON text with the flag false; call_command_bytes
// sends its body untouched with the flag true.
std::optional<Result<Answer>> call_command(FakeApp& app, std::string name, const Json& args, std::string label) {
  const std::string text = args.dump();
  return send(app, CommandRequest{std::move(name), std::move(label), false, Bytes(text.begin(), text.end())});
}

std::optional<Result<Answer>> call_command_bytes(FakeApp& app, std::string name, Bytes body, std::string label) {
  return send(app, CommandRequest{std::move(name), std::move(label), true, std::move(body)});
}

}  // namespace tessaloom::testing
