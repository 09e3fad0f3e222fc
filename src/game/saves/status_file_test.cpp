/*
 * Checks both parsers on status files built in memory by testing::status_bytes, then the two
 * functions that read a save folder on files really written to disk. The parser tests are tables:
 * a case holds the bytes and the answer expected, with none standing for refusal.
 */
#include "game/saves/status_file.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"
#include "testing/save_trees.h"

namespace tessaloom::game::saves {
namespace {

using testing::StatusFile;

// A view into the text, not a copy: a temporary passed here lasts only to the end of the full
// expression, so the result must not be kept.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ParseSaveProgress, CountsSolvedLevelsOfTheGameAndEntriesOfOurs) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<SaveProgress> progress;
  };
  // Four solved levels of the game: garden_01, vqz, the empty name and the last one. "vqz" lacks
  // the underscore of the prefix, so it isn't custom; both names with the prefix count, solved or
  // not.
  const std::vector<testing::StatusEntry> mixed = {
      {"garden_01", true}, {"garden_02", false}, {"vqz_0123_ab", true}, {"vqz_4567_cd", false}, {"vqz", true},
      {"", true}, {"ruins_\xC3\xA9", true}};
  // The empty names give 119 + 2 + 2 + 4 = 127 bytes, the least that parses. The entry cut at 149
  // bytes passes the count check, as (149 - 119) / 3 is 10, and fails 4 bytes into its 9-byte
  // name.
  const Case cases[] = {
      {"a mixed list", testing::status_bytes({.entries = mixed}), SaveProgress{4, 2}},
      {"no entries", testing::status_bytes({}), SaveProgress{0, 0}},
      {"the smallest whole file", testing::status_bytes({.current = "", .second = ""}), SaveProgress{0, 0}},
      {"121 bytes, cut in the count", testing::status_bytes({.current = "", .second = ""}).substr(0, 121), std::nullopt},
      {"120 bytes", testing::status_bytes({}).substr(0, 120), std::nullopt},
      {"a name that isn't UTF-8", testing::status_bytes({.entries = {{"caf\xE9", true}}}), std::nullopt},
      {"a count above (size - 119) / 3", testing::status_bytes({.entries = {{"a", true}}, .recorded_count = 100}),
       std::nullopt},
      {"a cut entry", testing::status_bytes({.entries = {{"garden_01", true}}, .cut_at = 119 + 2 + 9 + 2 + 7 + 4 + 2 + 4}),
       std::nullopt},
      {"a missing flag", testing::status_bytes({.entries = {{"garden_01", true}}, .drop_last_flag = true}),
       std::nullopt},
      {"a current name past the end", testing::status_bytes({.recorded_current_length = 2000}), std::nullopt},
      {"bytes after the entries", testing::status_bytes({.entries = {{"g", true}}, .trailing = 10}), SaveProgress{1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_save_progress(bytes(c.file)), c.progress) << c.what;
  const std::string largest(kStatusLimit + 1, '\0');
  EXPECT_EQ(parse_save_progress(bytes(largest)), std::nullopt) << "more than 16 MiB";
  // Zeros read as two empty names and a count of 0, with the rest ignored, so a file of exactly
  // the limit is accepted.
  EXPECT_EQ(parse_save_progress(bytes(largest.substr(0, kStatusLimit))), SaveProgress{}) << "16 MiB of zeros";
}

TEST(ParseCurrentLevel, TakesANameOfLettersDigitsHyphensAndUnderscores) {
  struct Case {
    std::string file;
    std::optional<std::string> name;
  };
  // "g1" ends at 121 + 2 = 123: cut there it is whole, a byte earlier it isn't, and 120 bytes
  // don't hold the whole length field.
  const Case cases[] = {
      {testing::status_bytes({.current = "vqz_3f"}), "vqz_3f"},
      {testing::status_bytes({.current = "Garden-01_b"}), "Garden-01_b"},
      {testing::status_bytes({.current = "garden 01"}), std::nullopt},
      {testing::status_bytes({.current = "caf\xC3\xA9"}), std::nullopt},
      {testing::status_bytes({.current = ""}), std::nullopt},
      // The rest of the layout doesn't matter here.
      {testing::status_bytes({.current = "g1", .recorded_count = 999999}), "g1"},
      {testing::status_bytes({.current = "g1"}).substr(0, 123), "g1"},
      {testing::status_bytes({.current = "g1"}).substr(0, 122), std::nullopt},
      {testing::status_bytes({.current = "g1"}).substr(0, 120), std::nullopt},
  };
  // substr throws when the text is shorter than 119 bytes; the shortest case has 120.
  for (const auto& c : cases) EXPECT_EQ(parse_current_level(bytes(c.file)), c.name) << c.file.substr(119);
}

TEST(SaveStatusFile, IsReadFromTheSaveFolderWithinItsBounds) {
  testing::ScratchFolder save;
  auto& files = platform::system_files();
  EXPECT_EQ(save_current_level(files, save.path()), std::nullopt);
  EXPECT_EQ(read_save_progress(files, save.path()), std::nullopt);

  // The longest name, followed by far more than 16 MiB: the name is still
  // read, the progress isn't.
  const std::string longest(0xFFFF, 'v');
  std::string file = testing::status_bytes({.current = longest});
  // The name ends at 121 + 65,535, which is just where the reading for it stops.
  file.append(kStatusLimit, '\0');
  testing::write_files(save.path(), {{std::string(kStatusFile), file}});
  EXPECT_EQ(save_current_level(files, save.path()), longest);
  EXPECT_EQ(read_save_progress(files, save.path()), std::nullopt);

  testing::write_files(save.path(), {{std::string(kStatusFile), testing::status_bytes({.current = "g1",
                                                                                       .entries = {{"g1", true}}})}});
  EXPECT_EQ(save_current_level(files, save.path()), "g1");
  EXPECT_EQ(read_save_progress(files, save.path()), (SaveProgress{1, 0}));
}

}  // namespace
}  // namespace tessaloom::game::saves
