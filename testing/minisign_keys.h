// Key pairs and signatures made by Debian's `minisign` for tests of the
// updater: a fresh pair per test, in the test's own folder.
#pragma once

#include <filesystem>
#include <string>

namespace tessaloom::testing {

struct MinisignKeys {
  std::filesystem::path secret;
  std::string public_base64;  // the Base64 of the `.pub` file
};

// A new pair without a password in `folder`.
MinisignKeys make_minisign_keys(const std::filesystem::path& folder, const std::string& name = "test");

// The Base64 of the `.minisig` text of `file` with `trusted_comment`; the
// legacy "Ed" form when `legacy`, else the prehashed "ED".
std::string minisign_signature(const MinisignKeys& keys, const std::filesystem::path& file,
                               const std::string& trusted_comment, bool legacy = false);

// `base64` decoded, changed by `edit`, encoded again.
std::string edit_base64_text(const std::string& base64, void (*edit)(std::string&));

}  // namespace tessaloom::testing
