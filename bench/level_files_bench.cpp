// Typing a converted level for the game: merge_level_entities and
// encode_entities of 100,000 entities of 14 fields, against read_entities
// of the file they make. Prints the ratio after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"
#include "game/deploy/typed_entities.h"
#include "game/entities/decoded_entities.h"
#include "testing/game_files.h"

namespace {

using namespace tessaloom;
using game::NumberKind;

// Makes a schema, a header and a list of entities in memory, then times the two directions:
// entities to file bytes, and those bytes back to entities. Both benchmarks build their inputs
// before the loop, and the reading one encodes its own bytes, so either can run alone. Only the
// ratio needs both, and the reporter leaves it out when one is absent.
constexpr std::size_t kEntities = 100'000;

// schema and level both walk this list, so a name added here reaches both. One that neither
// singles out becomes an F32 member and a float value.
const char* const kFields[] = {"entity_flags",  "mesh",          "position.x",        "position.y",
                               "position.z",    "visual_position.x", "visual_position.y", "visual_position.z",
                               "orientation.z", "orientation.w", "scale.x",           "scale.y",
                               "scale.z",       "tint_color_a.x"};

// The members all go into base. The two named types get none of their own, though level gives
// their entities every field.
game::EntitySchema schema() {
  game::EntitySchema s;
  game::EntityType base;
  base.version = 1;
  for (const char* name : kFields) {
    const std::string n = name;
    const auto kind = n == "entity_flags" ? game::num_kind(NumberKind::U32)
                      : n == "mesh"       ? game::str_kind()
                                          : game::num_kind(NumberKind::F32);
    base.members.push_back(testing::entity_member(n, kind));
  }
  s.types[""] = base;
  s.types["Inanimate"] = game::EntityType{};
  s.types["Wall_Set"] = game::EntityType{};
  return s;
}

// Names the same two types as schema and level; the spellings have to stay equal in all three.
game::DecodedEntities header() {
  game::DecodedEntities h;
  h.types = {{"Inanimate", 1}, {"Wall_Set", 1}};
  return h;
}

// What the converter gives: named values, a default on a few, and Ints
// where the game stores floats, so every conversion path runs.
std::vector<game::GameEntity> level(std::size_t count) {
  std::vector<game::GameEntity> entities;
  entities.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    game::GameEntity e;
    // Entities 0, 7, 14 and so on are Wall_Set: 14,286 of the 100,000.
    e.type_name = i % 7 == 0 ? "Wall_Set" : "Inanimate";
    // The low 20 bits of the constant are free, so ids run from 0x30900001 to 0x309186A0 without a
    // repeat. From 1,048,576 entities on, i + 1 would reach into the constant's bits and ids would
    // collide.
    e.id = 0x30900000u | static_cast<std::uint32_t>(i + 1);
    // The float values go up in quarters and start over after 97 entities: i = 96 gives 24.0, i =
    // 97 gives 0. Quarters are exact in 32 bits, so narrowing them loses nothing.
    for (const char* name : kFields) {
      const std::string n = name;
      if (n == "entity_flags")
        e.properties.emplace(n, game::int_value(1536));
      else if (n == "mesh")
        e.properties.emplace(n, game::str_value("TER_DET_LeafPile_B"));
      else if (n.starts_with("scale."))
        e.properties.emplace(n, game::int_value(1));
      else
        e.properties.emplace(n, game::float_value(0.25 * static_cast<double>(i % 97)));
    }
    // The same field is also set to the integer 1 above, so one value is present as two number
    // types.
    e.defaults.emplace("scale.x", game::float_value(1.0));
    entities.push_back(std::move(e));
  }
  return entities;
}

void BM_type_and_encode(benchmark::State& state) {
  const auto s = schema();
  const auto entities = level(kEntities);
  const auto h = header();
  for (auto _ : state) {
    auto typed = game::deploy::merge_level_entities(s, entities, h);
    if (!typed) {
      state.SkipWithError(typed.error().text.c_str());
      // After a failure typed holds no value, and the encoding below dereferences it.
      break;
    }
    auto bytes = game::encode_entities(s, *typed);
    if (!bytes) state.SkipWithError(bytes.error().text.c_str());
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_read_entities(benchmark::State& state) {
  const auto s = schema();
  // Entities, merge and encoding are all setup here; the loop times reading alone.
  const auto bytes = game::encode_entities(s, *game::deploy::merge_level_entities(s, level(kEntities), header()));
  if (!bytes) {
    state.SkipWithError(bytes.error().text.c_str());
    return;
  }
  for (auto _ : state) {
    auto read = game::read_entities(s, *bytes);
    benchmark::DoNotOptimize(read);
  }
}

BENCHMARK(BM_type_and_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_entities)->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    // operator[] gives 0 for a benchmark that was filtered out, so the test for more than 0 covers
    // a missing time as well as a zero divisor.
    const double read = times_["BM_read_entities"];
    if (read > 0 && times_["BM_type_and_encode"] > 0)
      std::printf("typing and encoding %zu entities: %.2fx reading the file they make\n", kEntities,
                  times_["BM_type_and_encode"] / read);
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
