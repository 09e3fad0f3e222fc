// Converts level files with the test kit's hand-made context and fake theme
// builders and writes the canonical text of each result, one after the
// other, so tests can compare conversions made by separate processes.
//
//   convert_level <output file> <level file>...
#include <cstdio>
#include <fstream>
#include <string>

#include "levels/parse_level_content.h"
#include "testing/built_level_text.h"
#include "testing/scratch_folder.h"

using namespace tessaloom;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: convert_level <output file> <level file>...\n");
    return 2;
  }
  std::string out;
  for (int i = 2; i < argc; ++i) {
    const auto level = levels::parse_level_content(testing::read_text_file(argv[i]));
    if (!level) {
      std::fprintf(stderr, "convert_level: %s: %s\n", argv[i], level.error().text.c_str());
      return 1;
    }
    out += testing::converted_level_text(*level);
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  return file ? 0 : 1;
}
