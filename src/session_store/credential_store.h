// The credential store layer: the store every credential entry uses, chosen
// once at start, and the entries built in it. Until a store is chosen every
// entry fails.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/credential_store.h"

namespace tessaloom::session_store {

// Connects to the Secret Service and makes it the store every later entry
// uses. Nothing on success, else the failure's text, which entries then
// answer until a store is chosen.
Status use_os_credential_store();

// Makes `store` the one every later entry uses.
void use_credential_store(std::shared_ptr<platform::CredentialStore> store);

// One credential's address in a store.
struct CredentialEntry {
  std::shared_ptr<platform::CredentialStore> store;
  std::string service;
  std::string user;
};

// The entry for `service` and `user` in the chosen store. While no store
// has been chosen it fails with the reason the choice failed, or with
// "no credential store has been chosen" before any attempt.
Result<CredentialEntry> credential_entry(std::string_view service, std::string_view user);

// The secret as text, or none when the store holds no such credential.
Result<std::optional<std::string>> read_secret(const CredentialEntry& entry);
// Sets the secret, replacing an earlier one.
Status write_secret(const CredentialEntry& entry, std::string_view secret);
// Deletes the credential; answers false when there was none.
Result<bool> delete_secret(const CredentialEntry& entry);

}  // namespace tessaloom::session_store
