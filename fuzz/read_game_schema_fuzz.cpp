// Feeds arbitrary bytes to the type table reader, and every document it
// returns on to the entity types, the cache's written form and back. The
// same bytes are also spliced into the type data of a real-shaped
// executable, so that the fuzzer works on records rather than first having
// to find a header that passes every check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/json.h"
#include "game/schema/entity_types.h"
#include "game/schema/exe_image.h"
#include "game/schema/game_schema.h"
#include "game/schema/schema_cache.h"
#include "game/schema/schema_json.h"
#include "testing/game_exe_sample.h"

namespace {

using namespace tessaloom;

void exercise(std::span<const std::uint8_t> exe) {
  const auto schema = game::read_game_schema(exe, "fuzz");
  if (!schema) return;
  const std::string text = game::compact_sorted_text(*schema);
  const auto back = parse_json_strict(text, game::kCacheMaxDepth);
  if (!back || *back != *schema) __builtin_trap();  // the cache must read back
  (void)game::entity_types(*schema);
}

struct Sample {
  std::vector<std::uint8_t> exe;
  std::size_t rdata_at = 0;
  std::size_t rdata_size = 0;
};

const Sample& sample() {
  static const Sample s = [] {
    Sample made;
    made.exe = testing::sample_game_exe();
    const auto image = game::read_exe_image(made.exe);
    if (!image) __builtin_trap();
    for (const auto& section : image->sections) {
      if (section.name != ".rdata") continue;
      made.rdata_at = static_cast<std::size_t>(section.file_offset);
      made.rdata_size = static_cast<std::size_t>(section.size);
    }
    if (made.rdata_size == 0) __builtin_trap();
    return made;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  exercise(std::span(data, size));
  // The first two bytes place the rest inside the sample's .rdata, over the
  // records there; what would run past the section is cut off.
  if (size < 2) return 0;
  const Sample& s = sample();
  std::vector<std::uint8_t> spliced = s.exe;
  const std::size_t at = (data[0] | (std::size_t{data[1]} << 8)) % s.rdata_size;
  const std::size_t n = std::min(size - 2, s.rdata_size - at);
  std::copy(data + 2, data + 2 + n, spliced.begin() + static_cast<std::ptrdiff_t>(s.rdata_at + at));
  exercise(spliced);
  return 0;
}
