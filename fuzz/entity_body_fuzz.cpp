// Arbitrary bytes as an entity body: the first byte picks the type and the
// file's version of it, the rest is the body. Decoding never fails, and
// encoding what was decoded must give the body back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/entities/entity_body.h"
#include "testing/game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tessaloom::game::EntitySchema schema = tessaloom::testing::sample_entity_schema();
  if (size == 0) return 0;
  static const char* const types[] = {"Door", "Guy", "Ghost", ""};
  const char* type = types[data[0] & 3];
  tessaloom::game::TypeVersions versions;
  if (data[0] & 4) versions[type] = (data[0] >> 3) & 15;
  const std::span<const std::uint8_t> body(data + 1, size - 1);

  const auto entity = tessaloom::game::decode_entity_body(schema, type, 1, body, versions);
  auto encoded = tessaloom::game::encode_entity_body(schema, entity, versions);
  if (!encoded || encoded->size() != body.size() || !std::equal(encoded->begin(), encoded->end(), body.begin()))
    std::abort();
  return 0;
}
