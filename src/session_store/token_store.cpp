/*
 * Loads, saves and clears the session token as one credential. Each operation runs inside its
 * store's lock, looks up the entry afresh and passes an ordinary store failure back as its result.
 * Only an exception breaks the lock, after which the operations are refused before they log or
 * touch anything.
 */
#include "session_store/token_store.h"

#include <fmt/format.h>

#include "logs/log.h"

namespace tessaloom::session_store {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib::session_store";

}  // namespace

Error StoreLock::fault_text(std::string_view what) {
  auto text = fmt::format("couldn't use the credential store: {}", what);
  logs::error(kTarget, text);
  return error(std::move(text));
}

// Built on the first call; the language makes that happen once even when threads race to it.
StoreLock& process_store_lock() {
  static StoreLock lock;
  return lock;
}

TokenStore session_token_store() {
  return TokenStore{std::string(kSessionService), std::string(kSessionUser), &process_store_lock(),
                    &process_store_queue()};
}

Result<CredentialEntry> session_entry(const TokenStore& store) {
  // Credentials given in the TokenStore win, and the process-wide choice then plays no part.
  if (store.credentials) return CredentialEntry{store.credentials, store.service, store.user};
  return credential_entry(store.service, store.user);
}

Result<std::optional<std::string>> load_token(const TokenStore& store) {
  return store.lock->run<std::optional<std::string>>([&]() -> Result<std::optional<std::string>> {
    auto entry = session_entry(store);
    if (!entry) return entry.error();
    return read_secret(*entry);
  });
}

Status save_token(std::string_view token, const TokenStore& store) {
  return store.lock->run<void>([&]() -> Status {
    // Written before the store is touched, so it is there when writing fails.
    logs::info(kTarget, "signed in: the session is kept");
    auto entry = session_entry(store);
    if (!entry) return entry.error();
    return write_secret(*entry, token);
  });
}

Status clear_token(const TokenStore& store) {
  return store.lock->run<void>([&]() -> Status {
    logs::info(kTarget, "signed out: the session is forgotten");
    auto entry = session_entry(store);
    if (!entry) return entry.error();
    // Only a failure matters here; what a successful delete reports is dropped.
    auto removed = delete_secret(*entry);
    if (!removed) return removed.error();
    return {};  // nothing kept counts as forgotten
  });
}

}  // namespace tessaloom::session_store
