/*
 * Known digests anchor the one-shot functions, and the stream is then compared with them. A single
 * stream object is used throughout, so each round also checks that the finish before it left
 * nothing behind.
 */
#include "common/sha256.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(Sha256Hex, GivesTheKnownDigestsInLowerCase) {
  EXPECT_EQ(sha256_hex(std::string_view()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Stream, PiecesInAnyCutGiveTheOneShotDigestAndFinishStartsOver) {
  std::string text;
  // Since 7 and 256 share no factor, the low byte runs through all 256 values before repeating.
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>(i * 7));
  const std::string whole = sha256_hex(text);
  Sha256Stream stream;
  // The cuts cover an empty first piece, both sides of SHA-256's 64-byte block, and a last piece
  // of one byte.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{4999}}) {
    stream.update(std::string_view(text).substr(0, cut));
    stream.update(std::string_view(text).substr(cut));
    EXPECT_EQ(stream.finish_hex(), whole) << "cut at " << cut;
  }
  EXPECT_EQ(stream.finish_hex(), sha256_hex(std::string_view()));
  Sha256Stream moved(std::move(stream));
  moved.update(std::string_view("abc"));
  EXPECT_EQ(moved.finish(), sha256(std::string_view("abc")));
}

}  // namespace
}  // namespace tessaloom
