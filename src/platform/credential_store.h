// The desktop's credential store: secrets addressed by a service and a user
// name, kept by the Secret Service through libsecret. It is a small interface
// so that tests can put a store of their own in its place
// (testing/fake_credential_store.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret as text, or none when the store holds no such credential.
  virtual Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view user) = 0;
  // Sets the secret, replacing an earlier one.
  virtual Status write_secret(std::string_view service, std::string_view user, std::string_view secret) = 0;
  // Deletes the credential; answers false when there was none.
  virtual Result<bool> delete_secret(std::string_view service, std::string_view user) = 0;
};

// Connects to the Secret Service and opens a session with it. The round trip
// happens now, so a missing bus or service shows here rather than at the
// first secret; a service that doesn't answer holds the caller until D-Bus
// gives up.
Result<std::shared_ptr<CredentialStore>> connect_secret_service();

}  // namespace tessaloom::platform
