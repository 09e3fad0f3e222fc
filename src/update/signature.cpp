/*
 * Reads minisign keys and signatures and checks a file against them without holding it in memory.
 * begin_verify parses both, proves the trusted comment and compares the version it names; feed
 * then hashes each piece in order, and finish_verify checks the signature over the digest. The
 * hash state lives in the Verifier and is ended by finish_verify, so each file needs a new one.
 * Until finish_verify succeeds, nothing is known about the bytes fed.
 */
#include "update/signature.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <vector>

#include "common/base64.h"

namespace tessaloom::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// A `.minisig` text or `.pub` file is a few hundred bytes; anything much
// longer is not one.
constexpr std::size_t kMaxText = 4096;

// This undoes the outer Base64 only; the key and signature lines inside are Base64 again. The
// length is checked before decoding: 8192 characters give at most 6144 bytes.
std::optional<std::string> decode_text(std::string_view base64) {
  if (base64.size() > kMaxText * 2) return std::nullopt;
  auto bytes = base64_decode(base64);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The text's lines, without their "\n" (and a "\r" before it).
std::vector<std::string_view> lines_of(std::string_view text) {
  // The lines are views into `text`, which has to outlive them. A final "\n" adds no empty line,
  // but an empty line in the middle is kept, so the callers' fixed indexes hold.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The length comes from the destination alone, so callers check the source's size first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::uint8_t* from) {
  std::memcpy(out.data(), from, N);
}

}  // namespace

Result<PublicKey> read_public_key(std::string_view base64_pub) {
  auto text = decode_text(base64_pub);
  if (!text) return error("the update public key isn't valid Base64");
  auto lines = lines_of(*text);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return error("the update public key isn't a minisign key");
  auto raw = base64_decode(lines[1]);
  // The 42 bytes are two for the algorithm, eight for the key id and 32 for the key, hence the
  // offsets 2 and 10 below. A key says "Ed" even when its signatures are the prehashed "ED".
  if (!raw || raw->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return error("the update public key isn't a minisign key");
  }
  PublicKey key;
  copy_into(key.key_id, raw->data() + 2);
  copy_into(key.key, raw->data() + 10);
  return key;
}

Result<Signature> read_signature(std::string_view base64_minisig) {
  auto text = decode_text(base64_minisig);
  if (!text) return error("the signature isn't valid Base64");
  auto lines = lines_of(*text);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return error("the signature isn't a minisign signature");
  }
  auto raw = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!raw || raw->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
    return error("the signature isn't a minisign signature");
  }
  // Checked after the layout, so a well-formed legacy signature gets its own message.
  if ((*raw)[0] != 'E' || (*raw)[1] != 'D') return error("the signature's algorithm isn't supported");
  Signature sig;
  copy_into(sig.key_id, raw->data() + 2);
  copy_into(sig.signature, raw->data() + 10);
  // The prefix is cut off because the global signature covers only the text after it.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(sig.global_signature, global->data());
  return sig;
}

Result<std::string> signed_version(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  while (true) {
    auto end = comment.find('\t');
    auto field = comment.substr(0, end);
    if (field.starts_with(kField)) {
      // A repeat is refused even when both fields name the same version.
      if (found) return error("the signature names more than one version");
      found = std::string(field.substr(kField.size()));
    }
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  if (!found) return error(std::string(kUnsignedVersionMessage));
  return *found;
}

std::string_view comparable_version(std::string_view version) {
  // Only one "v" goes: "vv0.1.2" becomes "v0.1.2" and still differs from "0.1.2".
  if (version.starts_with('v')) version.remove_prefix(1);
  return version;
}

Result<Verifier> begin_verify(std::string_view base64_pub, std::string_view base64_minisig,
                              std::string_view announced_version) {
  // A positive result means libsodium was already initialised, which is fine.
  if (sodium_init() < 0) return error("couldn't start libsodium");
  auto key = read_public_key(base64_pub);
  if (!key) return key.error();
  auto sig = read_signature(base64_minisig);
  if (!sig) return sig.error();
  if (key->key_id != sig->key_id) return error("the signature was made with another key");
  // The signed message is the 64 signature bytes followed by the comment, in that order. This ties
  // the comment to this one signature, and the version is read from it only after the check
  // passes.
  std::vector<std::uint8_t> global(sig->signature.begin(), sig->signature.end());
  global.insert(global.end(), sig->trusted_comment.begin(), sig->trusted_comment.end());
  if (crypto_sign_verify_detached(sig->global_signature.data(), global.data(), global.size(), key->key.data()) != 0) {
    return error("the signature's trusted comment doesn't verify");
  }
  auto version = signed_version(sig->trusted_comment);
  if (!version) return version.error();
  if (comparable_version(*version) != comparable_version(announced_version)) {
    return error(fmt::format("the signature names version {}, not {}", *version, announced_version));
  }
  Verifier verifier{*key, *sig, {}};
  // Unkeyed, with a 64-byte digest. BLAKE2b mixes the length into its start state, so it must
  // match the one given to the final call.
  crypto_generichash_init(&verifier.hash, nullptr, 0, crypto_generichash_BYTES_MAX);
  return verifier;
}

void feed(Verifier& verifier, std::span<const std::uint8_t> piece) {
  crypto_generichash_update(&verifier.hash, piece.data(), piece.size());
}

Status finish_verify(Verifier& verifier) {
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&verifier.hash, digest.data(), digest.size());
  if (crypto_sign_verify_detached(verifier.signature.signature.data(), digest.data(), digest.size(),
                                  verifier.key.key.data()) != 0) {
    return error("the signature doesn't verify");
  }
  return {};
}

}  // namespace tessaloom::update
