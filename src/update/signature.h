// Minisign signatures of a downloaded build: the public key is the Base64 of
// a minisign `.pub` file, the signature the Base64 of a `.minisig` text.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom::update {

inline constexpr std::string_view kUnsignedVersionMessage =
    "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
    "Re-sign and re-publish this release, or disable `requireSignedVersion`.";

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

// Only the prehashed "ED" form, which signs the BLAKE2b-512 of the file, is
// accepted: the legacy "Ed" signs the file itself, so a genuine "ED"
// signature relabelled "Ed" would verify a download of the build's digest.
struct Signature {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

Result<PublicKey> read_public_key(std::string_view base64_pub);
Result<Signature> read_signature(std::string_view base64_minisig);

// The one "version:{v}" among the trusted comment's tab-separated fields;
// an error when there is none or more than one.
Result<std::string> signed_version(std::string_view trusted_comment);

// The form in which an announced and a signed version are compared: some
// services and release tools write a leading "v", and either side may.
std::string_view comparable_version(std::string_view version);

// Checks a download as its pieces arrive. `begin` checks everything that
// doesn't need the file: the key id, the global signature over the
// signature and the trusted comment, and the signed version.
struct Verifier {
  PublicKey key;
  Signature signature;
  crypto_generichash_state hash{};
};

Result<Verifier> begin_verify(std::string_view base64_pub, std::string_view base64_minisig,
                              std::string_view announced_version);
void feed(Verifier& verifier, std::span<const std::uint8_t> piece);
// Whether the pieces fed are the signed file.
Status finish_verify(Verifier& verifier);

}  // namespace tessaloom::update
