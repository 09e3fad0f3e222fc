// The web service's session token, kept between runs in the credential
// store. The token is opaque here: stored, read back and deleted as text.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "session_store/credential_store.h"
#include "session_store/store_queue.h"

namespace tessaloom::session_store {

// The credential that holds the session token.
inline constexpr std::string_view kSessionService = "com.tessaloom.desktop";
inline constexpr std::string_view kSessionUser = "session";

// Makes credential operations strictly one at a time. An operation that ends
// by an unexpected fault while holding it breaks the lock for good: what it
// left behind can't be trusted, so every later operation refuses.
class StoreLock {
 public:
  template <class T>
  Result<T> run(const std::function<Result<T>()>& operation) {
    std::lock_guard lock(mutex_);
    if (broken_) return error("poisoned lock: another task failed inside");
    try {
      return operation();
    } catch (const std::exception& fault) {
      broken_ = true;
      return fault_text(fault.what());
    } catch (...) {
      broken_ = true;
      return fault_text("unknown fault");
    }
  }

 private:
  static Error fault_text(std::string_view what);
  std::mutex mutex_;
  bool broken_ = false;
};

// The one lock of the process.
StoreLock& process_store_lock();

// Which credential the token operations use, under which lock; and, for the
// commands, the thread their store calls run on and how long they wait for
// one. The program uses `session_token_store()`; tests use a service name,
// and may use a store, queue and bound, of their own.
struct TokenStore {
  std::string service;
  std::string user;
  StoreLock* lock = nullptr;
  StoreQueue* queue = nullptr;  // none: the process's queue
  std::chrono::milliseconds bound = kStoreAnswerBound;
  std::shared_ptr<platform::CredentialStore> credentials{};  // none: the chosen store
};

TokenStore session_token_store();

// The entry of the session credential in the store's credentials, else in
// the chosen store.
Result<CredentialEntry> session_entry(const TokenStore& store = session_token_store());

Result<std::optional<std::string>> load_token(const TokenStore& store = session_token_store());
Status save_token(std::string_view token, const TokenStore& store = session_token_store());
Status clear_token(const TokenStore& store = session_token_store());

}  // namespace tessaloom::session_store
