/*
 * Runs picture_format over a table of leading bytes, each row paired with the format it must be
 * read as, or with none. Near misses stand beside the real signatures: GIF90a beside GIF87a and
 * GIF89a, and a RIFF holding WAVE beside one holding WEBP.
 */
#include "screenshot/picture_format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessaloom::screenshot {
namespace {

std::optional<PictureFormat> format_of(std::string_view text) {
  return picture_format({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(PictureFormat, KnowsTheFiveSignaturesAndNothingElse) {
  using namespace std::string_view_literals;
  // The sv suffix keeps each literal's full length. Made from a plain char pointer, the RIFF rows
  // would end at their first zero byte, after five bytes, and never reach the WEBP or WAVE tag.
  const struct {
    std::string_view bytes;
    std::optional<PictureFormat> format;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n....IHDR"sv, PictureFormat::png},
      {"\xff\xd8\xff\xe0\0\x10JFIF"sv, PictureFormat::jpeg},
      {"GIF87a.."sv, PictureFormat::gif},
      {"GIF89a.."sv, PictureFormat::gif},
      {"RIFF\x10\0\0\0WEBPVP8 "sv, PictureFormat::webp},
      {"BM6\0\0\0"sv, PictureFormat::bmp},
      {"\x89PNG\r\n\x1a"sv, std::nullopt},             // cut short
      {"RIFF\x10\0\0\0WAVEfmt "sv, std::nullopt},      // a RIFF that isn't WebP
      {"II*\0\x08\0\0\0"sv, std::nullopt},             // TIFF
      {"MM\0*\0\0\0\x08"sv, std::nullopt},             // TIFF, the other byte order
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"sv, std::nullopt},
      {"%PDF-1.7"sv, std::nullopt},
      {"{\"a\":1}"sv, std::nullopt},
      {"GIF90a.."sv, std::nullopt},
      {"B"sv, std::nullopt},
      {""sv, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_of(c.bytes), c.format) << std::string(c.bytes.substr(0, 8));
  }
}

}  // namespace
}  // namespace tessaloom::screenshot
