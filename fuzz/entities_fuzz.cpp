// Arbitrary bytes as an entities file: parse it, decode every body against a
// small schema, turn the entities into property maps, and write the file
// back, which must give the very bytes that were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>

#include "game/entities/decoded_entities.h"
#include "game/entities/game_entity.h"
#include "testing/game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tessaloom::game::EntitySchema schema = tessaloom::testing::sample_entity_schema();
  const std::span<const std::uint8_t> bytes(data, size);

  auto file = tessaloom::game::parse_entities(bytes);
  if (!file) return 0;
  for (const auto& record : file->records) {
    if (record.body_offset + record.body_len > size) std::abort();
  }

  auto document = tessaloom::game::read_entities(schema, bytes);
  if (!document) {
    // parse_entities accepted these bytes, so only lists past the file's
    // budget may refuse them.
    if (!document.error().text.ends_with(": data that can't be read")) std::abort();
    return 0;
  }
  (void)tessaloom::game::read_entities_file(schema, *document);

  // A record may name the earlier of two same-named types, which the writer
  // can't reproduce; every other file writes back exactly.
  std::set<std::string> names;
  for (const auto& type : document->types) names.insert(type.name);
  auto written = tessaloom::game::encode_entities(schema, *document);
  if (names.size() == document->types.size() && document->types.size() <= 65'536) {
    if (!written || std::span<const std::uint8_t>(*written).size() != size ||
        !std::equal(written->begin(), written->end(), data))
      std::abort();
  }
  return 0;
}
