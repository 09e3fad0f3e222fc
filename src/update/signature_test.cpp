#include "update/signature.h"

#include <gtest/gtest.h>

#include <fstream>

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
    std::ofstream(path, std::ios::binary) << text;
  }
  // Verifies `file` as the install does: fed in two pieces, then finished.
  Status verify(const std::string& pub, const std::string& sig, const std::string& version,
                const std::filesystem::path& file) {
    auto verifier = begin_verify(pub, sig, version);
    if (!verifier) return verifier.error();
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    feed(*verifier, bytes.first(bytes.size() / 2));
    feed(*verifier, bytes.subspan(bytes.size() / 2));
    return finish_verify(*verifier, file);
  }

  testing::ScratchFolder folder_{"tessaloom-signature"};
  MinisignKeys keys_;
  std::filesystem::path file_;
};

TEST_F(SignatureTest, BothFormsVerifyAndATamperedFileFails) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed" : "ED");
    auto sig = testing::minisign_signature(keys_, file_, "timestamp:1\tversion:0.1.2", legacy);
    EXPECT_TRUE(verify(keys_.public_base64, sig, "0.1.2", file_).ok());

    auto tampered = folder_ / "tampered";
    write(tampered, "a build of the applicatioN\n");
    EXPECT_FALSE(verify(keys_.public_base64, sig, "0.1.2", tampered).ok());
  }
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
  const Case cases[] = {
      {"trusted comment changed", keys_.public_base64,
       edit_base64_text(sig, [](std::string& t) { t.replace(t.find("version:0.1.2"), 13, "version:0.1.3"); })},
      {"another key", other_keys.public_base64, sig},
      {"signed by another key", keys_.public_base64, other_sig},
      {"key id changed", keys_.public_base64,
       edit_base64_text(sig,
                        [](std::string& t) {
                          // The first line's Base64 starts with the algorithm and key id.
                          auto at = t.find('\n') + 4;
                          t[at] = t[at] == 'A' ? 'B' : 'A';
                        })},
      {"signature not Base64", keys_.public_base64, "not base64!"},
      {"key not Base64", "not base64!", sig},
      {"signature text not minisign", keys_.public_base64, edit_base64_text(sig, [](std::string& t) { t = "x"; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(verify(c.pub, c.sig, "0.1.2", file_).ok());
  }
}

TEST_F(SignatureTest, TheSignedVersionMustBeTheOneAnnounced) {
  struct Case {
    const char* comment;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {"timestamp:1\tfile:build\tversion:0.1.2", true, nullptr},
      {"version:0.1.2", true, nullptr},
      {"timestamp:1\tfile:build", false, kUnsignedVersionMessage.data()},
      {"timestamp:1 version:0.1.2", false, kUnsignedVersionMessage.data()},
      {"timestamp:1\tversion:0.1.3", false, nullptr},
      {"version:0.1.2\tversion:0.1.2", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    auto sig = testing::minisign_signature(keys_, file_, c.comment);
    auto result = verify(keys_.public_base64, sig, "0.1.2", file_);
    EXPECT_EQ(result.ok(), c.ok);
    if (c.error) {
      EXPECT_EQ(result.error().text, c.error);
    }
  }
}

}  // namespace
}  // namespace tessaloom::update
