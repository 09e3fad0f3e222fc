/*
 * Checks signatures made for the test against the real verifier, covering the accepted algorithm,
 * edits to the key or the signature text, and the version named in the trusted comment. The
 * fixture makes a key pair and a small file in a scratch folder for each test. verify runs the
 * whole sequence of begin, feed and finish, and a refusal from any step comes back as the same
 * kind of Status. Where two checks could refuse a case, the expected message tells which one did.
 */
#include "update/signature.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/base64.h"
#include "testing/minisign_keys.h"
#include "testing/scratch_folder.h"

namespace tessaloom::update {
namespace {

using testing::edit_base64_text;
using testing::MinisignKeys;

class SignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = testing::make_minisign_keys(folder_.path());
    file_ = folder_ / "build";
    write(file_, "a build of the application\n");
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read right after.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Verifies `file` as the install does: fed in two pieces, then finished.
  Status verify(const std::string& pub, const std::string& sig, const std::string& version,
                const std::filesystem::path& file) {
    auto verifier = begin_verify(pub, sig, version);
    // Refusals over the key, the trusted comment or the version return here, before the file is
    // opened.
    if (!verifier) return verifier.error();
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    // The 27 bytes of the usual file are fed as 13 and 14, which shows that the digest doesn't
    // depend on where the pieces are cut.
    feed(*verifier, bytes.first(bytes.size() / 2));
    feed(*verifier, bytes.subspan(bytes.size() / 2));
    return finish_verify(*verifier);
  }

  testing::ScratchFolder folder_{"tessaloom-signature"};
  MinisignKeys keys_;
  std::filesystem::path file_;
};

// The Base64 of a `.minisig` text whose signature line names `algorithm`.
std::string relabelled(const std::string& sig, const char* algorithm) {
  auto text = base64_decode(sig);
  std::string t(text->begin(), text->end());
  // The signature is the second line, between the first two line ends.
  auto start = t.find('\n') + 1;
  auto end = t.find('\n', start);
  auto raw = *base64_decode(std::string_view(t).substr(start, end - start));
  // The global signature covers the signature bytes and the comment but not these two, so it still
  // verifies after the change. Only the check of the algorithm can notice it.
  raw[0] = static_cast<std::uint8_t>(algorithm[0]);
  raw[1] = static_cast<std::uint8_t>(algorithm[1]);
  t.replace(start, end - start, base64_encode(raw));
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
}

TEST_F(SignatureTest, OnlyThePrehashedFormVerifies) {
  auto sig = testing::minisign_signature(keys_, file_, "timestamp:1\tversion:0.1.2");
  EXPECT_TRUE(verify(keys_.public_base64, sig, "0.1.2", file_).ok());
  auto tampered = folder_ / "tampered";
  // One letter changes case and the length stays the same, so only the digest differs.
  write(tampered, "a build of the applicatioN\n");
  EXPECT_FALSE(verify(keys_.public_base64, sig, "0.1.2", tampered).ok());

  // A genuine legacy signature of the same file.
  auto legacy = testing::minisign_signature(keys_, file_, "timestamp:1\tversion:0.1.2", true);
  EXPECT_EQ(verify(keys_.public_base64, legacy, "0.1.2", file_).error().text,
            "the signature's algorithm isn't supported");

  // The prehashed signature relabelled as legacy, over a file that holds the
  // digest it signs: as legacy it would verify.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  std::ifstream in(file_, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // No key and the longest digest, as in the verifier; otherwise the file below wouldn't hold the
  // bytes that were signed.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(all.data()), all.size(),
                     nullptr, 0);
  auto digest_file = folder_ / "digest";
  write(digest_file, std::string(digest.begin(), digest.end()));
  EXPECT_EQ(verify(keys_.public_base64, relabelled(sig, "Ed"), "0.1.2", digest_file).error().text,
            "the signature's algorithm isn't supported");
  // The control for the refusal above: the same helper writing "ED" leaves a signature that
  // verifies, so the label alone caused the refusal.
  EXPECT_TRUE(verify(keys_.public_base64, relabelled(sig, "ED"), "0.1.2", file_).ok()) << "the relabelling is sound";
}

TEST_F(SignatureTest, RefusesWhatDoesNotHoldTogether) {
  auto sig = testing::minisign_signature(keys_, file_, "timestamp:1\tversion:0.1.2");
  auto other_keys = testing::make_minisign_keys(folder_.path(), "other");
  auto other_sig = testing::minisign_signature(other_keys, file_, "timestamp:1\tversion:0.1.2");

  struct Case {
    const char* name;
    std::string pub;
    std::string sig;
  };
  // Each row spoils one thing and leaves the rest genuine. "another key" and "signed by another
  // key" are the same mismatch seen from both sides.
  const Case cases[] = {
      {"trusted comment changed", keys_.public_base64,
       edit_base64_text(sig, [](std::string& t) { t.replace(t.find("version:0.1.2"), 13, "version:0.1.3"); })},
      // Still naming the announced version: only the global signature can
      // tell.
      {"trusted comment changed, same version", keys_.public_base64,
       edit_base64_text(sig, [](std::string& t) { t.replace(t.find("timestamp:1"), 11, "timestamp:2"); })},
      {"another key", other_keys.public_base64, sig},
      {"signed by another key", keys_.public_base64, other_sig},
      {"key id changed", keys_.public_base64,
       edit_base64_text(sig,
                        [](std::string& t) {
                          // The first line's Base64 starts with the algorithm and key id.
                          auto at = t.find('\n') + 4;
                          // This is the fourth character of the line and holds the low six bits of
                          // the key id's first byte; the three before it carry bits of the
                          // algorithm. The swap always changes the character. Both signatures
                          // would still verify, so only the comparison of key ids can refuse this
                          // row.
                          t[at] = t[at] == 'A' ? 'B' : 'A';
                        })},
      {"signature not Base64", keys_.public_base64, "not base64!"},
      {"key not Base64", "not base64!", sig},
      {"signature text not minisign", keys_.public_base64, edit_base64_text(sig, [](std::string& t) { t = "x"; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = verify(c.pub, c.sig, "0.1.2", file_);
    // Has to stop here on success, since there would be no error text to read below.
    ASSERT_FALSE(result.ok());
    // The prefix matches both edited comments. In the first, 0.1.3 would also fail against the
    // announced 0.1.2, so the message proves that the global signature is checked before the
    // version.
    if (std::string_view(c.name).starts_with("trusted comment changed")) {
      EXPECT_EQ(result.error().text, "the signature's trusted comment doesn't verify");
    }
  }
}

TEST_F(SignatureTest, TheSignedVersionMustBeTheOneAnnounced) {
  struct Case {
    const char* comment;
    const char* announced;
    bool ok;
    const char* error;
  };
  // "timestamp:1 version:0.1.2" has a space where a tab belongs, so it is a single field that
  // doesn't start with "version:" and counts as naming no version. "vv0.1.2" loses one "v" and is
  // compared as "v0.1.2" with "0.1.2".
  const Case cases[] = {
      {"timestamp:1\tfile:build\tversion:0.1.2", "0.1.2", true, nullptr},
      {"version:0.1.2", "0.1.2", true, nullptr},
      // A leading "v" on either side is the same version.
      {"version:v0.1.2", "v0.1.2", true, nullptr},
      {"version:v0.1.2", "0.1.2", true, nullptr},
      {"version:0.1.2", "v0.1.2", true, nullptr},
      {"version:vv0.1.2", "v0.1.2", false, nullptr},
      {"timestamp:1\tfile:build", "0.1.2", false, kUnsignedVersionMessage.data()},
      {"timestamp:1 version:0.1.2", "0.1.2", false, kUnsignedVersionMessage.data()},
      {"timestamp:1\tversion:0.1.3", "0.1.2", false, nullptr},
      {"version:0.1.2\tversion:0.1.2", "0.1.2", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.comment) + " announced as " + c.announced);
    // The comment is genuinely signed each time, so the global signature passes and the version
    // rule decides the row.
    auto sig = testing::minisign_signature(keys_, file_, c.comment);
    auto result = verify(keys_.public_base64, sig, c.announced, file_);
    EXPECT_EQ(result.ok(), c.ok);
    // Rows with a null error check only that the signature is accepted or refused, not the
    // wording.
    if (c.error) {
      EXPECT_EQ(result.error().text, c.error);
    }
  }
}

}  // namespace
}  // namespace tessaloom::update
