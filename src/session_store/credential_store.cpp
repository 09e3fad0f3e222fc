#include "session_store/credential_store.h"

#include <libsecret/secret.h>

#include <mutex>

namespace tessaloom::session_store {

struct StoreConnection {
  SecretService* service = nullptr;
  ~StoreConnection() {
    if (service) g_object_unref(service);
  }
};

namespace {

// A credential is found by its two attributes alone, whichever schema name
// the item carries, so one stored with `secret-tool store service … user …`
// is the same credential.
const SecretSchema kSchema = {
    "com.tessaloom.desktop.Credential",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

std::mutex chosen_mutex;
std::shared_ptr<StoreConnection> chosen_store;
std::string choice_failure = "no credential store has been chosen";

struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string text(std::string_view fallback) const {
    return error && error->message ? std::string(error->message) : std::string(fallback);
  }
};

struct Attributes {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  Attributes(const CredentialEntry& entry) {
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(entry.service.c_str()));
    g_hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(entry.user.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
};

struct ValueHolder {
  SecretValue* value = nullptr;
  ~ValueHolder() {
    if (value) secret_value_unref(value);
  }
};

// UTF-8 that may hold NUL bytes (a JSON text can carry "\u0000").
bool is_utf8(const char* data, std::size_t size) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\0') {
      if (!g_utf8_validate_len(data + start, i - start, nullptr)) return false;
      start = i + 1;
    }
  }
  return true;
}

}  // namespace

Status use_os_credential_store() {
  ErrorHolder failure;
  // Opening a session makes the round trip to the service now, so a missing
  // bus or a missing service shows here rather than at the first token call.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure.error);
  if (!service) {
    auto text = failure.text("the Secret Service can't be reached");
    std::lock_guard lock(chosen_mutex);
    if (!chosen_store) choice_failure = text;
    return error(std::move(text));
  }
  auto connection = std::make_shared<StoreConnection>();
  connection->service = service;
  std::lock_guard lock(chosen_mutex);
  chosen_store = std::move(connection);
  return {};
}

Result<CredentialEntry> credential_entry(std::string_view service, std::string_view user) {
  std::shared_ptr<StoreConnection> store;
  {
    std::lock_guard lock(chosen_mutex);
    if (!chosen_store) return error(choice_failure);
    store = chosen_store;
  }
  return CredentialEntry{std::move(store), std::string(service), std::string(user)};
}

Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) {
  Attributes attributes(entry);
  ErrorHolder failure;
  ValueHolder found;
  found.value = secret_service_lookup_sync(entry.store->service, &kSchema, attributes.table, nullptr, &failure.error);
  if (failure.error) return error(failure.text("the credential couldn't be read"));
  if (!found.value) return std::optional<std::string>();
  gsize size = 0;
  const gchar* data = secret_value_get(found.value, &size);
  if (!data) size = 0;
  if (!is_utf8(data, size)) return error("the kept credential isn't text");
  return std::optional<std::string>(std::string(data, size));
}

Status write_secret(const CredentialEntry& entry, std::string_view secret) {
  Attributes attributes(entry);
  ValueHolder value;
  value.value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  const std::string label = entry.service + " (" + entry.user + ")";
  ErrorHolder failure;
  // Storing with the same attributes replaces the earlier item.
  if (!secret_service_store_sync(entry.store->service, &kSchema, attributes.table, SECRET_COLLECTION_DEFAULT,
                                 label.c_str(), value.value, nullptr, &failure.error)) {
    return error(failure.text("the credential couldn't be written"));
  }
  return {};
}

Result<bool> delete_secret(const CredentialEntry& entry) {
  Attributes attributes(entry);
  ErrorHolder failure;
  const gboolean removed =
      secret_service_clear_sync(entry.store->service, &kSchema, attributes.table, nullptr, &failure.error);
  if (failure.error) return error(failure.text("the credential couldn't be deleted"));
  return removed != FALSE;
}

}  // namespace tessaloom::session_store
