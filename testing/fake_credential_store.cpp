/*
 * Keeps secrets in a map under one mutex and lets a test stall calls midway. Reads, writes and
 * deletions begin in enter, which counts the call, waits out a hold and hands the locked mutex
 * back, so the map is used under that same lock. The test's own methods bypass enter: they aren't
 * counted and don't wait for a release.
 */
#include "testing/fake_credential_store.h"

namespace tessaloom::testing {

std::unique_lock<std::mutex> FakeCredentialStore::enter() {
  std::unique_lock lock(mutex_);
  ++calls_;
  // Wakes wait_for_calls before this call may block, so held calls are seen too; the wait below
  // gives up the mutex, which lets release in.
  changed_.notify_all();
  changed_.wait(lock, [this] { return !held_; });
  return lock;
}

Result<std::optional<std::string>> FakeCredentialStore::read_secret(std::string_view service, std::string_view user) {
  auto lock = enter();
  auto it = secrets_.find({std::string(service), std::string(user)});
  if (it == secrets_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status FakeCredentialStore::write_secret(std::string_view service, std::string_view user, std::string_view secret) {
  auto lock = enter();
  secrets_[{std::string(service), std::string(user)}] = std::string(secret);
  return {};
}

Result<bool> FakeCredentialStore::delete_secret(std::string_view service, std::string_view user) {
  auto lock = enter();
  return secrets_.erase({std::string(service), std::string(user)}) > 0;
}

void FakeCredentialStore::hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeCredentialStore::release() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

bool FakeCredentialStore::wait_for_calls(int n, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The count is never reset: after two calls, waiting for one more means passing 3.
  return changed_.wait_for(lock, timeout, [&] { return calls_ >= n; });
}

int FakeCredentialStore::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::optional<std::string> FakeCredentialStore::secret(const std::string& service, const std::string& user) {
  std::lock_guard lock(mutex_);
  auto it = secrets_.find({service, user});
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tessaloom::testing
