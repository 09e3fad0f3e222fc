// The shared conversion machinery against the encoder that writes its
// output: place_pieces and write_entity_look of 100,000 pieces, and the
// cobblestone details of a 99 × 99 floor layer, each against
// encode_entities writing as many entities (one per piece or placement) of
// 14 fields in the same run. Prints the ratios after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"
#include "game/conversion/entity_look.h"
#include "game/conversion/place_pieces.h"
#include "game/entities/decoded_entities.h"
#include "game/theme/detail_lists.h"
#include "game/theme/theme_terrain.h"
#include "testing/entity_literal.h"
#include "testing/game_files.h"

namespace {

using namespace tessaloom;
using game::NumberKind;

// Sets the loop length of both conversion benchmarks and the argument of BM_encode_entities. The
// reporter also builds a benchmark name from it, so changing it here keeps the lookup in step.
constexpr std::size_t kPieces = 100'000;

// The base type with the 14 fields a placed piece typically carries.
const char* const kFields[] = {"entity_flags", "mesh",          "position.x",    "position.y",     "position.z",
                               "visual_position.x", "visual_position.y", "visual_position.z", "orientation.z",
                               "orientation.w", "scale.x",       "scale.y",       "scale.z",        "tint_color_a.x"};

// Describes the entities that piece_document makes. The members are added in the order of kFields,
// and a DecodedField refers to its member by that position, so the order here and the indices
// there must agree. "Inanimate" gets an empty type of its own, and all 14 fields sit in the base
// type.
game::EntitySchema piece_schema() {
  game::EntitySchema schema;
  game::EntityType base;
  base.version = 1;
  for (const char* name : kFields) {
    const std::string n = name;
    // These kinds must match the values piece_document stores: an integer at index 0, a string at
    // index 1 and floats from index 2 to 13.
    const auto kind = n == "entity_flags" ? game::num_kind(NumberKind::U32)
                      : n == "mesh"       ? game::str_kind()
                                          : game::num_kind(NumberKind::F32);
    base.members.push_back(testing::entity_member(n, kind));
  }
  schema.types[""] = base;
  schema.types["Inanimate"] = game::EntityType{};
  return schema;
}

// Makes `count` entities that each carry all 14 fields, so the encoder's work grows with the count
// alone.
game::DecodedEntities piece_document(std::size_t count) {
  game::DecodedEntities document;
  document.types = {{"Inanimate", 1}};
  for (std::size_t i = 0; i < count; ++i) {
    game::DecodedEntity e;
    e.type_name = "Inanimate";
    // Ids start at 0x30900001. The low 20 bits of the constant are zero, so the OR acts as an
    // addition and ids stay distinct while the count is below 2^20; the 100,000th entity gets
    // 0x309186A0.
    e.id = 0x30900000u | static_cast<std::uint32_t>(i + 1);
    // The 14 is the length of kFields, and f doubles as the field index. The second float varies
    // with field and entity: field 2 of entity 4 holds 0.25 * 2 + 4 = 4.5.
    for (std::uint16_t f = 0; f < 14; ++f) {
      if (f == 0)
        e.fields.push_back(game::DecodedField{f, game::int_value(0), game::int_value(1536)});
      else if (f == 1)
        e.fields.push_back(game::DecodedField{f, game::str_value(""), game::str_value("TER_DET_LeafPile_B")});
      else
        e.fields.push_back(game::DecodedField{f, game::float_value(1.0), game::float_value(0.25 * f + i)});
    }
    document.entities.push_back(std::move(e));
  }
  return document;
}

// Serves as the yardstick for both ratios, registered once with kPieces and once with the layer's
// placement count. Schema and document are made before the loop, so the time covers encoding and
// the release of its result, not the making of the input.
void BM_encode_entities(benchmark::State& state) {
  const auto schema = piece_schema();
  const auto document = piece_document(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto bytes = game::encode_entities(schema, document);
    if (!bytes) state.SkipWithError(bytes.error().text.c_str());
    benchmark::DoNotOptimize(bytes);
  }
}

// One static piece is shared by the whole run, because each placement in BM_place_pieces keeps a
// pointer to it and needs an address that stays valid. It carries more than the encoder's sample
// fields, such as a material list and three tint channels.
const game::GameEntity& collected_piece() {
  static const game::GameEntity piece = testing::entity("Inanimate")
                                            .set("entity_flags", 1536, 512)
                                            .set("mesh", "TER_TILE_Marble_Pattern_1x1m_A")
                                            .set("materials", testing::str_list({"", ""}))
                                            .set("orientation.z", 0.7071067690849304)
                                            .set("orientation.w", 0.7071067690849304, 1.0)
                                            .set("scale.x", 0.5, 1.0)
                                            .set("tint_color_a.x", 0.25, 1.0)
                                            .set("tint_color_a.y", 0.5, 1.0)
                                            .set("tint_color_a.z", 0.75, 1.0);
  return piece;
}

void BM_place_pieces(benchmark::State& state) {
  std::vector<game::Placement> placements;
  // Positions fill a 99 × 99 grid and then start over: piece 9801 is back at x 0, y 0, with 9801 %
  // 7 = 1 as its third coordinate. The other remainders mix scales, turns and flags, so that the
  // pieces don't all take the same values.
  for (std::size_t i = 0; i < kPieces; ++i)
    placements.push_back({&collected_piece(),
                          {double(i % 99), double(i / 99 % 99), double(i % 7)},
                          {i % 3 == 0 ? 1.5 : 1.0, 1.0, 1.0},
                          static_cast<std::uint8_t>(i % 4),
                          i % 2 == 0,
                          {0.5, 0.6, 0.7},
                          {1.0, 0.2, 0.3}});
  for (auto _ : state) {
    // A new builder for each pass keeps entities from piling up over the iterations. Its
    // reservation has room for one entity per piece and is part of the timed work.
    game::EntityBuilder builder;
    builder.entities.reserve(kPieces);
    const auto status = game::place_pieces(builder, placements, 1.0);
    if (!status) state.SkipWithError(status.error().text.c_str());
    benchmark::DoNotOptimize(builder.entities.data());
  }
}

// Calls write_entity_look once per piece, cycling through the pieces of the second cobblestone
// detail list. That list must not be empty, since its size is the divisor of a remainder.
void BM_write_entity_look(benchmark::State& state) {
  const auto& pieces = game::cobblestone_floor_details()[1].pieces;
  for (auto _ : state) {
    game::EntityBuilder builder;
    builder.entities.reserve(kPieces);
    // These two lists are handed to all 100,000 calls of a pass and begin empty in the next one,
    // so no pass profits from what an earlier one left in them.
    std::vector<game::ThemePiece> distinct;
    std::vector<std::string> textures;
    for (std::size_t i = 0; i < kPieces; ++i) {
      // Odd and even pieces take the two ways to state an orientation. Since i is odd in the
      // first, its quarter turns are 1 or 3 (piece 5 gives 1, piece 7 gives 3); piece 362 takes
      // the second with angle 2.
      const auto orientation = i % 2 ? game::PieceOrientation::quarter_turns(static_cast<std::uint8_t>(i % 4))
                                     : game::PieceOrientation::angle(double(i % 360));
      const auto status = game::write_entity_look(builder, distinct, textures, pieces[i % pieces.size()],
                                                  double(i % 99), double(i / 99 % 99), orientation, 0.9, 1.0);
      if (!status) state.SkipWithError(status.error().text.c_str());
    }
    benchmark::DoNotOptimize(builder.entities.data());
  }
}

// A 99 × 99 cobblestone layer with a wall cell every seventh cell.
std::vector<game::TerrainCell> floor_layer() {
  std::vector<game::TerrainCell> cells;
  // Along a row the sum grows by 3 per cell, which shares no factor with 7, so walls come exactly
  // seven cells apart and shift from row to row: x = 0, 7, 14 in row 0 and x = 3, 10, 17 in row 1.
  for (std::int64_t y = 0; y < 99; ++y)
    for (std::int64_t x = 0; x < 99; ++x) cells.push_back({x, y, (x * 3 + y * 5) % 7 == 0});
  return cells;
}

// Counts the placements once and keeps the number. The first call comes from the benchmark
// registration below, before main runs; later calls, for the counter and the reporter, get the
// same value without running theme_terrain again.
std::size_t layer_placements() {
  static const std::size_t n = game::theme_terrain(game::cobblestone_floor_details(), floor_layer()).size();
  return n;
}

void BM_theme_terrain(benchmark::State& state) {
  const auto cells = floor_layer();
  for (auto _ : state) {
    auto placements = game::theme_terrain(game::cobblestone_floor_details(), cells);
    benchmark::DoNotOptimize(placements.data());
  }
  state.counters["placements"] = static_cast<double>(layer_placements());
}

BENCHMARK(BM_place_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_entity_look)->Unit(benchmark::kMillisecond);
// The argument becomes part of the benchmark's name, here "BM_encode_entities/100000", and the
// reporter looks the time up under exactly that text.
BENCHMARK(BM_encode_entities)->Arg(kPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_theme_terrain)->Unit(benchmark::kMillisecond);
// As many entities as the layer gets placements.
BENCHMARK(BM_encode_entities)->Name("BM_encode_entities/layer")->Arg(layer_placements())->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  // Prints the ratios once the console table is complete. Looking up a benchmark that didn't run,
  // for instance because a filter left it out, gives 0, and the checks then drop its line instead
  // of dividing by zero.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double encode = times_["BM_encode_entities/" + std::to_string(kPieces)];
    // The layer variant is registered under its own name, and the argument is appended after it,
    // so the key ends with the placement count.
    const double layer_encode = times_["BM_encode_entities/layer/" + std::to_string(layer_placements())];
    if (encode > 0) {
      if (times_["BM_place_pieces"] > 0)
        std::printf("place_pieces of %zu pieces: %.2fx encoding as many entities\n", kPieces,
                    times_["BM_place_pieces"] / encode);
      if (times_["BM_write_entity_look"] > 0)
        std::printf("write_entity_look of %zu pieces: %.2fx encoding as many entities\n", kPieces,
                    times_["BM_write_entity_look"] / encode);
    }
    if (layer_encode > 0 && times_["BM_theme_terrain"] > 0)
      std::printf("theme_terrain over a 99 x 99 cobblestone layer: %.2fx encoding its %zu placements' entities\n",
                  times_["BM_theme_terrain"] / layer_encode, layer_placements());
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
