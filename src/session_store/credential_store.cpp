/*
 * Keeps the process's chosen credential store behind a mutex and builds entries that carry it.
 * Reading, writing and deleting go straight to the entry's own store, without taking the mutex.
 */
#include "session_store/credential_store.h"

#include <mutex>

namespace tessaloom::session_store {
namespace {

std::mutex chosen_mutex;
std::shared_ptr<platform::CredentialStore> chosen_store;
std::string choice_failure = "no credential store has been chosen";

}  // namespace

Status use_os_credential_store() {
  // Connecting happens before the mutex is taken, so a slow connection doesn't hold up
  // credential_entry.
  auto connected = platform::connect_secret_service();
  if (!connected) {
    std::lock_guard lock(chosen_mutex);
    // A store chosen earlier stays in use, so the reason is kept only while there is none.
    if (!chosen_store) choice_failure = connected.error().text;
    return connected.error();
  }
  use_credential_store(std::move(*connected));
  return {};
}

void use_credential_store(std::shared_ptr<platform::CredentialStore> store) {
  std::lock_guard lock(chosen_mutex);
  chosen_store = std::move(store);
}

Result<CredentialEntry> credential_entry(std::string_view service, std::string_view user) {
  std::shared_ptr<platform::CredentialStore> store;
  {
    std::lock_guard lock(chosen_mutex);
    if (!chosen_store) return error(choice_failure);
    // The entry shares ownership, so it keeps working on this store even if another is chosen
    // later.
    store = chosen_store;
  }
  return CredentialEntry{std::move(store), std::string(service), std::string(user)};
}

Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) {
  return entry.store->read_secret(entry.service, entry.user);
}

Status write_secret(const CredentialEntry& entry, std::string_view secret) {
  return entry.store->write_secret(entry.service, entry.user, secret);
}

Result<bool> delete_secret(const CredentialEntry& entry) {
  return entry.store->delete_secret(entry.service, entry.user);
}

}  // namespace tessaloom::session_store
