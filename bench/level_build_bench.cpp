// The whole level build of a 99 × 99 level of 10 slabs with many objects and
// every look the build dresses itself (the fake theme builders place one
// piece for each themed cell), against encode_entities writing as many
// entities of the same average field count in the same run. Prints the
// ratio, the entity count and the peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/timing_reporter.h"
#include "game/conversion/level_build.h"
#include "game/entities/decoded_entities.h"
#include "levels/block_views.h"
#include "levels/validation.h"
#include "testing/conversion_context.h"
#include "testing/fake_themes.h"
#include "testing/game_files.h"

namespace {

using namespace tessaloom;

// Mostly the looks the build makes itself, with some of every themed one.
levels::LevelContent busy_level() {
  // The formula below picks from these 29 characters by index, so repeating one makes it more
  // frequent: 'c' holds 5 of the 29 places, 'T' one. The spaces leave some picked cells empty as
  // well.
  static constexpr std::string_view kCodes = "cccppp TSREUBKYCJcpcJmsgtwHQ ";
  levels::LevelContent level;
  level.format = 2;
  level.id = "0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e";
  level.name = "Busy";
  level.size = {99, 99};
  level.empty = levels::EmptyLook::Water;
  level.fog = 40;
  for (std::uint32_t s = 0; s < 10; ++s) {
    levels::Slab slab{s * 4, {}};
    for (std::uint32_t r = 0; r < 99; ++r) {
      std::string row;
      for (std::uint32_t c = 0; c < 99; ++c) {
        // A fixed mix of column, row and slab instead of random numbers, so each run builds the
        // same level. For column 2, row 1, slab 0 it is 27 ^ 2 = 25; 25 % 10 = 5 is below 9, so
        // the cell gets kCodes[25], 'w'. The limit falls from 9 in slab 0 to 5 in slab 9, as s / 2
        // rounds down.
        const std::uint32_t h = (c * 7 + r * 13 + s * 29) ^ (c * r + s);
        // Lower slabs are fuller, so the upper ones stand on them here and there.
        row += (h % 10 < 9 - s / 2) ? kCodes[h % kCodes.size()] : ' ';
      }
      slab.rows.push_back(std::move(row));
    }
    level.blocks.push_back(std::move(slab));
  }
  // An object on every third exposed top: heroes and the kinds that stand.
  static constexpr levels::GameObjectKind kKinds[] = {
      levels::GameObjectKind::Boulder, levels::GameObjectKind::Crystal, levels::GameObjectKind::Bush,
      levels::GameObjectKind::Goblin,  levels::GameObjectKind::Gem,     levels::GameObjectKind::Door};
  std::size_t n = 0;
  std::vector<levels::LevelObject> objects;
  for (const levels::ExposedTop& top : levels::exposed_tops(level)) {
    // The height test comes first, so n counts just the tops low enough for an object. The old
    // value of n is tested, so a top that passes sees n as 1, 4, 7, 10 and so on below.
    if (top.top > levels::kMaxObjectZ || n++ % 3 != 0) continue;
    // Passes over a top in the same column as the object added last, so two objects in a row never
    // share x and y.
    if (!objects.empty() && objects.back().x == top.x && objects.back().y == top.y) continue;
    levels::LevelObject object;
    object.x = top.x;
    object.y = top.y;
    object.z = top.top;
    // For passing tops n % 4 runs through 1, 0, 3, 2 and repeats, so all four facings occur, and
    // the case n % 4 == 1 below makes a hero of every fourth one.
    object.facing = static_cast<levels::Facing>(n % 4);
    object.kind = n % 4 == 1 ? levels::ObjectKind::hero(static_cast<levels::HeroKind>(n % levels::kHeroKindCount))
                             : levels::ObjectKind::game_object(kKinds[n % 6]);
    objects.push_back(object);
  }
  level.objects = std::move(objects);
  // The benchmark uses the content that validation returns, not the level assembled above. A
  // refused level ends the program, since no figure would mean anything without it.
  auto valid = levels::validate_level_content(level);
  if (!valid) {
    std::fprintf(stderr, "the benchmark's level is invalid: %s\n", valid.error().text.c_str());
    std::abort();
  }
  return *valid;
}

// The context keeps a pointer to the themes member of the same object, so a copied or moved
// Fixture would still point into the old one. fixture() hands out a single static instance by
// reference for that reason.
struct Fixture {
  levels::LevelContent level = busy_level();
  game::BuildContext context = testing::conversion_context();
  testing::FakeThemes themes;
  Fixture() {
    themes.recording = false;
    context.themes = &themes;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Shape {
  std::size_t entities = 0;
  std::size_t fields = 0;  // average values per entity, rounded
};

// Builds the level once more to learn its entity count and average field count, then keeps the
// result for the encoder benchmark, the counter and the reporter. A refused level leaves both
// numbers at 0.
const Shape& built_shape() {
  static const Shape shape = [] {
    const auto outcome = game::build_level_entities(fixture().level, fixture().context);
    Shape s;
    if (!std::holds_alternative<game::BuiltLevel>(outcome)) return s;
    const auto& built = std::get<game::BuiltLevel>(outcome);
    std::size_t fields = 0;
    for (const auto& entity : built.entities) fields += entity.properties.size();
    s.entities = built.entities.size();
    // Adding half the divisor rounds to the nearest whole number: 147 values over 10 entities give
    // (147 + 5) / 10 = 15, and 144 give 14. The check for 0 avoids a division by zero.
    s.fields = s.entities == 0 ? 0 : (fields + s.entities / 2) / s.entities;
    return s;
  }();
  return shape;
}

void BM_build_level_entities(benchmark::State& state) {
  for (auto _ : state) {
    auto outcome = game::build_level_entities(fixture().level, fixture().context);
    if (!std::holds_alternative<game::BuiltLevel>(outcome)) state.SkipWithError("the level was refused");
    benchmark::DoNotOptimize(outcome);
  }
  // Set after the loop, so that the extra build behind built_shape() isn't timed when this is its
  // first call.
  state.counters["entities"] = static_cast<double>(built_shape().entities);
}

// Encodes a made-up document with the shape of the built level: the same number of entities, each
// with the rounded average number of fields. Shape, schema and document are ready before the loop
// begins, so only the encoding and the release of its bytes are timed.
void BM_encode_entities(benchmark::State& state) {
  const Shape& shape = built_shape();
  game::EntitySchema schema;
  game::EntityType base;
  base.version = 1;
  // Member 1 is a string and the others are floats. The loop that fills the document makes the
  // same distinction by index, and the two must stay in agreement.
  for (std::size_t f = 0; f < shape.fields; ++f) {
    base.members.push_back(testing::entity_member("field_" + std::to_string(f),
                                                  f == 1 ? game::str_kind() : game::num_kind(game::NumberKind::F32)));
  }
  schema.types[""] = base;
  schema.types["Inanimate"] = game::EntityType{};
  game::DecodedEntities document;
  document.types = {{"Inanimate", 1}};
  for (std::size_t i = 0; i < shape.entities; ++i) {
    game::DecodedEntity e;
    e.type_name = "Inanimate";
    e.id = 0x30900000u | static_cast<std::uint32_t>(i + 1);
    for (std::uint16_t f = 0; f < shape.fields; ++f) {
      if (f == 1)
        e.fields.push_back(game::DecodedField{f, game::str_value(""), game::str_value("ARCH_TECH_Block_1x1M_B")});
      else
        e.fields.push_back(game::DecodedField{f, game::float_value(1.0), game::float_value(0.25 * f + i)});
    }
    document.entities.push_back(std::move(e));
  }
  for (auto _ : state) {
    auto bytes = game::encode_entities(schema, document);
    if (!bytes) state.SkipWithError(bytes.error().text.c_str());
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_build_level_entities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode_entities)->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  // built_shape() is asked before the times are checked, so a run that filtered out both
  // benchmarks still builds the level here. The ratio needs both times; the memory line is printed
  // either way.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double build = times_["BM_build_level_entities"];
    const double encode = times_["BM_encode_entities"];
    const Shape& shape = built_shape();
    if (build > 0 && encode > 0) {
      std::printf("build_level_entities of a 99 x 99 level: %.2fx encoding its %zu entities of %zu fields\n",
                  build / encode, shape.entities, shape.fields);
    }
    // ru_maxrss is the highest resident size the process has reached, so it covers setup and all
    // benchmarks that ran, not the level build alone. Linux reports it in KiB, hence the division:
    // 204800 prints as 200.0 MiB.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
