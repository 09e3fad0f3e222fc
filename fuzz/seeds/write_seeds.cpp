// Writes the fuzz targets' seeds, made with the test kit, into
// <corpus>/<target>/: a package, entities files and bodies, the sample
// executable, levels, and the hostile inputs of faults that were fixed.
// Usage: fuzz_seed_writer fuzz/corpus. Files already there are overwritten;
// inputs kept by hand beside them (crashes found by the fuzzer) are left be.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/package/package_format.h"
#include "game/schema/exe_image.h"
#include "levels/content_write.h"
#include "testing/game_exe_sample.h"
#include "testing/game_files.h"
#include "testing/level_samples.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaloom;
using testing::BodyWriter;
using testing::ByteVector;

fs::path corpus;

void seed(std::string_view target, std::string_view name, const ByteVector& bytes) {
  const fs::path folder = corpus / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ByteVector text_bytes(std::string_view text) { return ByteVector(text.begin(), text.end()); }

// The package target reads an input with an odd first byte as a table whose
// offset past the header is the second byte: that is where a real package's
// table lies, so its tag can't become a mutation's first target.
ByteVector package_input(const testing::TestPackage& package, std::uint8_t data_bytes) {
  const ByteVector whole = testing::package_bytes(package);
  ByteVector input = {1, data_bytes};
  input.insert(input.end(), whole.begin() + game::kPackageHeaderSize, whole.end());
  return input;
}

void package_seeds() {
  testing::TestPackage three;
  three.entries = {testing::package_entry("data-common/a.entities", "alpha"),
                   testing::package_entry("data/level_sets/b.level_set", ""),
                   testing::package_entry("data-common/c.txt", "charlie!")};
  seed("package_index_fuzz", "three-entries", package_input(three, 13));
  seed("package_index_fuzz", "empty-table", package_input({}, 0));
  testing::TestPackage past_the_end;
  for (int i = 0; i < 5000; ++i) {
    auto entry = testing::package_entry(std::to_string(i), "");
    entry.recorded_offset = std::uint64_t{1} << 40;
    entry.recorded_size = std::uint64_t{1} << 40;
    past_the_end.entries.push_back(entry);
  }
  seed("package_index_fuzz", "fixed-entries-past-the-end", package_input(past_the_end, 0));
}

void entities_seeds() {
  testing::TestEntities level;
  level.types = {testing::entity_type("Guy", 12), testing::entity_type("Door", 2)};
  level.records = {
      testing::entity_record(1, 0, BodyWriter().index(0x0003).f32(0).f32(1.5f).separator().index(0x1000).f64(0).f64(2).bytes()),
      testing::entity_record(2, 1, BodyWriter().index(0x1000).u8(0).u8(1).separator().index(0x1002).str("").str("door").bytes()),
      testing::entity_record(3, 1, {}),
  };
  seed("entities_fuzz", "guy-and-doors", testing::entities_bytes(level));
  seed("entities_fuzz", "fixed-one-long-type-name", testing::entities_with_one_long_type_name(64 * 1024, 2000));

  // The body target's first byte picks the type: 0 Door, 1 Guy; bit 2 with
  // bits 3 to 6 give the file's version of it.
  auto body = [](std::uint8_t pick, const ByteVector& bytes) {
    ByteVector input = {pick};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
  };
  seed("entity_body_fuzz", "door",
       body(0, BodyWriter().index(0x1000).u8(0).u8(1).separator().index(0x1001).u8(0).u8(3).separator().bytes()));
  seed("entity_body_fuzz", "guy-with-arrays",
       body(1 | 4 | (12 << 3), BodyWriter()
                                   .index(0x1003)
                                   .u64(0)
                                   .u64(1)
                                   .f32(1)
                                   .f32(2)
                                   .f32(3)
                                   .separator()
                                   .index(0x1004)
                                   .u64(0)
                                   .u64(2)
                                   .str("a")
                                   .str("bc")
                                   .bytes()));
}

void schema_seeds() {
  const ByteVector exe = testing::sample_game_exe();
  seed("read_game_schema_fuzz", "sample-game-exe", exe);
  // The target splices all but the first two bytes into the sample's
  // .rdata at the offset they give: the sample's own records at offset 0.
  const auto image = game::read_exe_image(exe);
  for (const auto& section : image->sections) {
    if (section.name != ".rdata") continue;
    ByteVector spliced = {0, 0};
    const auto at = exe.begin() + static_cast<std::ptrdiff_t>(section.file_offset);
    spliced.insert(spliced.end(), at, at + static_cast<std::ptrdiff_t>(section.size));
    seed("read_game_schema_fuzz", "sample-type-data", spliced);
  }
  seed("read_game_schema_fuzz", "fixed-structs-sharing-members", testing::records_sharing_one_array(false, 400, 400));
  seed("read_game_schema_fuzz", "fixed-enums-sharing-values", testing::records_sharing_one_array(true, 400, 400));
}

void level_seeds() {
  const std::string small = levels::serialize_level_content(testing::small_level());
  seed("parse_level_content_fuzz", "small-level", text_bytes(small));
  // The target also reads its input as the rest of a level after a head
  // that ends with the empty look.
  const auto rest = small.find(',', small.find("\"empty\":"));
  if (rest != std::string::npos) seed("parse_level_content_fuzz", "small-level-rest", text_bytes(small.substr(rest + 1)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  corpus = argv[1];
  package_seeds();
  entities_seeds();
  schema_seeds();
  level_seeds();
  return 0;
}
