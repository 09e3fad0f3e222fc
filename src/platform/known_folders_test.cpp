/*
 * Runs the three-argument overload over a table of cases against a scratch home, so the session's
 * real folders play no part.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

TEST(DialogStartFolder, IsTheGivenFolderElseDocumentsWhenItExistsElseHome) {
  testing::ScratchFolder scratch;
  const auto home = scratch / "home";
  const auto documents = home / "Papers";
  const auto file = home / "notes.txt";
  // Makes `home` too, which the file below needs.
  std::filesystem::create_directories(documents);
  std::ofstream(file) << "not a folder";
  // Kept as a named string because the table holds bare pointers: the `c_str()` of a temporary
  // would dangle by the loop.
  const std::string missing = (home / "Gone").string();
  const struct {
    const char* name;
    // The `picked` folder is never made on disk: a given folder wins without having to exist.
    std::optional<std::filesystem::path> given;
    const char* documents;
    std::filesystem::path expected;
  } cases[] = {
      {"a given folder wins", scratch / "picked", documents.c_str(), scratch / "picked"},
      {"documents when set and there", std::nullopt, documents.c_str(), documents},
      {"an empty given folder is none", std::filesystem::path(), documents.c_str(), documents},
      {"home when documents is unset", std::nullopt, nullptr, home},
      {"home when documents is empty", std::nullopt, "", home},
      {"home when documents is missing", std::nullopt, missing.c_str(), home},
      {"home when documents is a file", std::nullopt, file.c_str(), home},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dialog_start_folder(c.given, c.documents, home.c_str()), c.expected);
  }
}

}  // namespace
}  // namespace tessaloom::platform
