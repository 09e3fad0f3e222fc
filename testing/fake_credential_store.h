// A credential store in memory, with a switch that holds every call inside
// the store until the test releases it: a keyring that doesn't answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace tessaloom::testing {

class FakeCredentialStore : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view user) override;
  Status write_secret(std::string_view service, std::string_view user, std::string_view secret) override;
  Result<bool> delete_secret(std::string_view service, std::string_view user) override;

  // From now on every call waits inside the store until `release`.
  void hold();
  void release();
  // Waits until `n` calls have entered the store, held or not; false when
  // `timeout` passes first.
  bool wait_for_calls(int n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  int calls();
  std::optional<std::string> secret(const std::string& service, const std::string& user);

 private:
  // Counts the call and waits while the store is held; the lock stays taken.
  std::unique_lock<std::mutex> enter();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int calls_ = 0;
  std::map<std::pair<std::string, std::string>, std::string> secrets_;
};

}  // namespace tessaloom::testing
