// The back end's half of the differential test with the page's level rules:
// web/testing/level-corpus.json holds level texts with the verdict each side
// gives them (the page's half checks its own), and for a level both take, the
// format-2 level both read it as.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "levels/content_write.h"
#include "levels/parse_level_content.h"
#include "testing/scratch_folder.h"

namespace tessaloom::levels {
namespace {

std::filesystem::path corpus_path() {
  const char* source = std::getenv("TESSALOOM_SOURCE_DIR");
  const std::filesystem::path root = source ? std::filesystem::path(source)
                                            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  return root / "web" / "testing" / "level-corpus.json";
}

TEST(LevelCorpus, TheReaderGivesEveryRecordedVerdictAndReadsAgreedLevelsAsThePageDoes) {
  const auto path = corpus_path();
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  // Unordered JSON: the comparison is of values, not of key order.
  const auto corpus = nlohmann::json::parse(testing::read_text_file(path));
  ASSERT_TRUE(corpus.is_array());
  ASSERT_GT(corpus.size(), 40u);
  int differences = 0;
  for (const auto& entry : corpus) {
    const std::string name = entry.at("name");
    const auto read = parse_level_content(entry.at("text").get<std::string>());
    EXPECT_EQ(static_cast<bool>(read), entry.at("native").get<bool>())
        << name << ": " << (read ? "taken" : read.error().text);
    const bool page = entry.at("page");
    if (entry.contains("difference")) {
      ++differences;
      EXPECT_NE(page, entry.at("native").get<bool>()) << name;
    } else {
      EXPECT_EQ(page, entry.at("native").get<bool>()) << name;
    }
    if (read && entry.contains("level")) {
      EXPECT_EQ(nlohmann::json::parse(serialize_level_content(*read)), entry.at("level")) << name;
    }
  }
  EXPECT_GT(differences, 0);
}

}  // namespace
}  // namespace tessaloom::levels
