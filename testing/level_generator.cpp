/*
 * Builds a level from one stream of random numbers: settings first, then slabs from the bottom up,
 * then objects cell by cell, and last a filter that runs the real validator over the growing
 * object list. The helpers share one Random by reference, so a draw that is added, removed or
 * moved changes everything drawn after it, and with it the level a seed stands for. Exposed tops
 * are computed once the blocks are complete, since object heights depend on them.
 */
#include "testing/level_generator.h"

#include <fmt/format.h>

#include <string_view>

#include "levels/block_views.h"
#include "levels/validation.h"

namespace tessaloom::testing {

namespace {

using levels::GameObjectKind;
using levels::ObjectKind;

// The SplitMix64 generator: the state moves on by a fixed odd step and the result is a scrambled
// copy of it, so seed 0 works as well as another. Unlike the standard library's distributions,
// these helpers give the same numbers on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // `n` must not be 0, so the maxima in LevelShape must be at least 1.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
  // Keeps the top 53 bits, as many as a double holds exactly, for a value from 0 up to but not
  // including 1; so chance(0) never holds and chance(1) always does.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return unit() < p; }
};

std::string level_id(Random& random) {
  // Drawn into two named values because the order in which function arguments are evaluated is
  // unspecified. The fixed 7 and 8 in the format are the version and variant digits of a UUID.
  const std::uint64_t a = random.next();
  const std::uint64_t b = random.next();
  return fmt::format("{:08x}-{:04x}-7{:03x}-8{:03x}-{:012x}", a >> 32, (a >> 16) & 0xffff, a & 0xfff,
                     (b >> 48) & 0xfff, b & 0xffffffffffffULL);
}

// A block code, or a blank; floors come more often than each wall look.
char cell_code(Random& random, bool themed) {
  // Repeated letters act as weights: here 4 of 18 draws give 'c' and 2 a blank; in the themed list
  // it is 4 and 2 of 26.
  static constexpr std::string_view kPlain = "  ccccppTSREUBKYCJ";
  static constexpr std::string_view kThemed = "  ccccppmmsgtwTSREUBKYHCJQ";
  const std::string_view codes = themed ? kThemed : kPlain;
  return codes[random.below(static_cast<std::uint32_t>(codes.size()))];
}

std::optional<levels::ObjectColor> color_for(Random& random, ObjectKind kind) {
  const levels::ColorRule rule = levels::color_rule(kind);
  // A required color skips the 40 percent chance of none, and a kind without allowed colors draws
  // nothing from the stream.
  if (rule.allowed.empty() || (!rule.required && random.chance(0.4))) return std::nullopt;
  return rule.allowed[random.below(static_cast<std::uint32_t>(rule.allowed.size()))];
}

ObjectKind standing_kind(Random& random) {
  if (random.chance(0.35)) return ObjectKind::hero(static_cast<levels::HeroKind>(random.below(levels::kHeroKindCount)));
  // Every game object but the lily-pad and the current, which want water.
  for (;;) {
    const auto kind = static_cast<GameObjectKind>(random.below(levels::kGameObjectKindCount));
    if (kind != GameObjectKind::LilyPad && kind != GameObjectKind::Current) return ObjectKind::game_object(kind);
  }
}

ObjectKind water_kind(Random& random) {
  static constexpr GameObjectKind kKinds[] = {GameObjectKind::Boulder, GameObjectKind::Crystal,
                                              GameObjectKind::SkipStone, GameObjectKind::Current,
                                              GameObjectKind::LilyPad};
  // The 5 must stay equal to the length of kKinds.
  return ObjectKind::game_object(kKinds[random.below(5)]);
}

}  // namespace

levels::LevelContent generated_level(std::uint64_t seed, const LevelShape& shape) {
  Random random{seed};
  levels::LevelContent level;
  level.format = 2;
  level.id = level_id(random);
  level.name = fmt::format("Generated {}", seed);
  // Braces evaluate from left to right, so columns are drawn before rows; both are at least 1.
  level.size = {1 + random.below(shape.max_columns), 1 + random.below(shape.max_rows)};
  level.empty = random.chance(0.5) ? levels::EmptyLook::Water : levels::EmptyLook::Void;
  // Quarter steps from 6 to 18, as the largest draw is 48; likewise fog runs from 0 to 100 in tens
  // and the camera from 30 to 90 in fives.
  if (random.chance(0.5)) level.sun = 6.0 + 0.25 * random.below(49);
  if (random.chance(0.5)) level.fog = 10 * random.below(11);
  if (random.chance(0.5)) level.camera = 30 + 5 * random.below(13);

  const std::uint32_t slabs = 1 + random.below(shape.max_slabs);
  std::uint32_t top = random.below(3);
  // Each slab lies 1 to 3 above the one before, so heights rise strictly. The loop may end with
  // fewer than `slabs` once `top` passes the limit.
  for (std::uint32_t s = 0; s < slabs && top <= levels::kMaxSlabTop; ++s) {
    levels::Slab slab{top, {}};
    for (std::uint32_t r = 0; r < level.size.rows; ++r) {
      std::string row;
      for (std::uint32_t c = 0; c < level.size.columns; ++c) row += cell_code(random, shape.themed);
      slab.rows.push_back(std::move(row));
    }
    level.blocks.push_back(std::move(slab));
    top += 1 + random.below(3);
  }

  // One object at most per cell, at its highest exposed top or on open
  // water; cells in row order keep the objects in the rules' order.
  const auto tops = levels::exposed_tops(level);
  bool hero = false;
  for (std::uint32_t y = 0; y < level.size.rows; ++y) {
    for (std::uint32_t x = 0; x < level.size.columns; ++x) {
      std::optional<std::uint32_t> z;
      for (const levels::ExposedTop& t : tops) {
        // A later match replaces an earlier one, so the result depends on the order in which
        // exposed_tops lists a cell's tops.
        if (t.x == x && t.y == y && t.top <= levels::kMaxObjectZ) z = static_cast<std::uint32_t>(t.top);
      }
      const bool water_here = !z && level.empty == levels::EmptyLook::Water;
      if (!z && !water_here) continue;
      std::optional<ObjectKind> kind;
      // The first cell with a usable top gets the warrior without a draw; the others depend on
      // object_chance.
      if (z && !hero) {
        kind = ObjectKind::hero(levels::HeroKind::Warrior);
        hero = true;
      } else if (random.chance(shape.object_chance)) {
        kind = z ? standing_kind(random) : water_kind(random);
      }
      if (!kind) continue;
      levels::LevelObject object;
      object.kind = *kind;
      object.x = x;
      object.y = y;
      object.z = z.value_or(0);
      object.facing = static_cast<levels::Facing>(random.below(4));
      object.color = color_for(random, object.kind);
      level.objects.push_back(object);
    }
  }
  // Open water is a block-free cell at heights 0 and 1 only; anything the
  // rules would refuse is dropped, so the level stays valid.
  std::vector<levels::LevelObject> kept;
  // Each object is tried together with those already kept, so when two clash the earlier one
  // stays. This validates once per object, which makes large shapes slow.
  for (const levels::LevelObject& object : level.objects) {
    kept.push_back(object);
    levels::LevelContent trial = level;
    trial.objects = kept;
    if (!levels::validate_level_content(trial)) kept.pop_back();
  }
  level.objects = std::move(kept);
  return level;
}

}  // namespace tessaloom::testing
