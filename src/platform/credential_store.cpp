/*
 * Keeps secrets in the Secret Service through libsecret's blocking calls. connect_secret_service
 * obtains the service object and hands its reference to a SecretServiceStore, whose three
 * operations follow one pattern: copy the names, build the attribute table, make the call, then
 * turn a GError into a failure. The small holder structs release the GLib objects on every way out
 * of a method.
 */
#include "platform/credential_store.h"

#include <libsecret/secret.h>

namespace tessaloom::platform {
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

// Owns the GError that a libsecret call stores through `&error`, which has to be null before the
// call. `text` copies the message, so the answer outlives the holder.
struct ErrorHolder {
  GError* error = nullptr;
  ~ErrorHolder() {
    if (error) g_error_free(error);
  }
  std::string text(std::string_view fallback) const {
    return error && error->message ? std::string(error->message) : std::string(fallback);
  }
};

// The table has no destroy functions and copies nothing: it points into the two strings, which
// must outlive it. The store's methods therefore declare `s` and `u` before it. A copy would
// release the same table twice.
struct Attributes {
  GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
  Attributes(const std::string& service, const std::string& user) {
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(table, const_cast<char*>("user"), const_cast<char*>(user.c_str()));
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
    // g_utf8_validate_len refuses NUL bytes, so each stretch between them is checked alone: for
    // "a\0b", "a" at i = 1 and "b" at i = 3. Testing for the end first keeps data[size] from being
    // read.
    if (i == size || data[i] == '\0') {
      if (!g_utf8_validate_len(data + start, i - start, nullptr)) return false;
      start = i + 1;
    }
  }
  return true;
}

class SecretServiceStore final : public CredentialStore {
 public:
  // Takes over the caller's reference, which the destructor gives back.
  explicit SecretServiceStore(SecretService* service) : service_(service) {}
  ~SecretServiceStore() override { g_object_unref(service_); }
  SecretServiceStore(const SecretServiceStore&) = delete;
  SecretServiceStore& operator=(const SecretServiceStore&) = delete;

  Result<std::optional<std::string>> read_secret(std::string_view service, std::string_view user) override {
    const std::string s(service), u(user);
    Attributes attributes(s, u);
    ErrorHolder failure;
    ValueHolder found;
    found.value = secret_service_lookup_sync(service_, &kSchema, attributes.table, nullptr, &failure.error);
    // The lookup answers null both on failure and when nothing matches, so the error has to be
    // checked first.
    if (failure.error) return error(failure.text("the credential couldn't be read"));
    if (!found.value) return std::optional<std::string>();
    gsize size = 0;
    const gchar* data = secret_value_get(found.value, &size);
    if (!data) size = 0;
    if (!is_utf8(data, size)) return error("the kept credential isn't text");
    return std::optional<std::string>(std::string(data, size));
  }

  Status write_secret(std::string_view service, std::string_view user, std::string_view secret) override {
    const std::string s(service), u(user);
    Attributes attributes(s, u);
    ValueHolder value;
    // The explicit length keeps NUL bytes in the secret and spares the view a terminator.
    value.value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    const std::string label = s + " (" + u + ")";
    ErrorHolder failure;
    // Storing with the same attributes replaces the earlier item.
    if (!secret_service_store_sync(service_, &kSchema, attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   value.value, nullptr, &failure.error)) {
      return error(failure.text("the credential couldn't be written"));
    }
    return {};
  }

  Result<bool> delete_secret(std::string_view service, std::string_view user) override {
    const std::string s(service), u(user);
    Attributes attributes(s, u);
    ErrorHolder failure;
    // FALSE can mean a failure or that nothing matched; only the error tells them apart.
    const gboolean removed = secret_service_clear_sync(service_, &kSchema, attributes.table, nullptr, &failure.error);
    if (failure.error) return error(failure.text("the credential couldn't be deleted"));
    return removed != FALSE;
  }

 private:
  SecretService* service_;
};

}  // namespace

Result<std::shared_ptr<CredentialStore>> connect_secret_service() {
  ErrorHolder failure;
  // The reference obtained here passes to the store below, so it isn't released in this function.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure.error);
  if (!service) return error(failure.text("the Secret Service can't be reached"));
  return std::shared_ptr<CredentialStore>(std::make_shared<SecretServiceStore>(service));
}

}  // namespace tessaloom::platform
