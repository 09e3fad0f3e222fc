// Feeds arbitrary bytes to the type table reader, and every document it
// returns on to the entity types, the cache's written form and back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/json.h"
#include "game/schema/entity_types.h"
#include "game/schema/game_schema.h"
#include "game/schema/schema_cache.h"
#include "game/schema/schema_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaloom;
  const auto schema = game::read_game_schema(std::span(data, size), "fuzz");
  if (!schema) return 0;
  const std::string text = game::compact_sorted_text(*schema);
  const auto back = parse_json_strict(text, game::kCacheMaxDepth);
  if (!back || *back != *schema) __builtin_trap();  // the cache must read back
  (void)game::entity_types(*schema);
  return 0;
}
