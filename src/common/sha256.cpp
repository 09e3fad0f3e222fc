/*
 * Hashing takes two routes to the same digest: the free functions hash one run in a single call,
 * while Sha256Stream keeps an OpenSSL context between updates. The string_view overloads only
 * reinterpret their bytes and forward to the span ones. A stream whose context was moved away
 * holds null, and it gets a fresh context at its next update or finish.
 */
#include "common/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <utility>

#include "common/hex.h"

namespace tessaloom {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256Digest digest{};
  unsigned int length = 0;
  // One-shot digest: no state to leak on an early return.
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

Sha256Digest sha256(std::string_view bytes) {
  return sha256(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  hex_lower(sha256(bytes), out);
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tessaloom

namespace tessaloom {
namespace {

// Returns a context ready for updates, which the caller owns and must free. A failed allocation or
// initialisation ends in std::bad_alloc; freeing a null context does nothing, so one path serves
// both.
EVP_MD_CTX* started_context() {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    throw std::bad_alloc();
  }
  return context;
}

}  // namespace

Sha256Stream::Sha256Stream() : context_(started_context()) {}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_)); }

Sha256Stream::Sha256Stream(Sha256Stream&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256Stream& Sha256Stream::operator=(Sha256Stream&& other) noexcept {
  // Without this test a self-move would free the context and then go on holding it.
  if (this != &other) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
    context_ = std::exchange(other.context_, nullptr);
  }
  return *this;
}

void Sha256Stream::update(std::span<const std::uint8_t> bytes) {
  // A moved-from stream starts again here as an empty one.
  if (!context_) context_ = started_context();
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), bytes.data(), bytes.size());
}

void Sha256Stream::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256Digest Sha256Stream::finish() {
  if (!context_) context_ = started_context();
  auto* context = static_cast<EVP_MD_CTX*>(context_);
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest.data(), &length);
  // A finalised context takes no more data until it is initialised again; this is what lets the
  // stream be reused.
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  return digest;
}

std::string Sha256Stream::finish_hex() {
  std::string out;
  hex_lower(finish(), out);
  return out;
}

}  // namespace tessaloom
