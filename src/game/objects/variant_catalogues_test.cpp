/*
 * Checks three stages in turn: catalogue text becoming weighted looks, a look being picked for a
 * cell, and a picked look being written into an entity's properties. The picking tests with exact
 * answers pass small handmade tables through VariantCatalogues, so the expected mesh can be worked
 * out by hand. The others use the built-in tables and check totals, a few telling rows or mesh
 * name prefixes. The built-in tables and their parse counts are shared by the whole process, so
 * the tests must hold whichever of them touches a table first.
 */
#include "game/objects/variant_catalogues.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/embedded_tables.h"
#include "game/objects/object_looks.h"
#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using levels::GameObjectKind;
using levels::ObjectColor;
using C = ObjectColor;

// What one colour must add up to: its number of looks and the sum of their weights. A lost row
// changes both, a changed weight only the second.
struct ColourCount {
  ObjectColor color;
  std::size_t entries;
  std::uint64_t weights;
};

// The size check and the lookup of each listed colour together rule out extra colours as well as
// missing ones, as long as no colour is listed twice. A failed ASSERT leaves this helper but not
// the calling test, so the remaining catalogues are still checked.
void expect_counts(const VariantCatalogue& catalogue, const std::vector<ColourCount>& counts) {
  ASSERT_EQ(catalogue.size(), counts.size());
  for (const auto& c : counts) {
    SCOPED_TRACE(levels::object_color_name(c.color));
    ASSERT_TRUE(catalogue.contains(c.color));
    const auto& looks = catalogue.at(c.color);
    EXPECT_EQ(looks.size(), c.entries);
    // Weights are 32-bit, so the sum is kept in 64 bits and can't wrap.
    std::uint64_t sum = 0;
    for (const auto& look : looks) {
      sum += look.weight;
      EXPECT_GE(look.weight, 1u);
      // 85 is the weight of the first rose crystal look; a table edit that goes above it has to
      // raise this bound.
      EXPECT_LE(look.weight, 85u);
    }
    EXPECT_EQ(sum, c.weights);
  }
}

TEST(VariantCatalogues, TheBuiltInTextsHoldTheirCountsWeightsAndTellingRows) {
  // Read each row as colour, looks, total weight. Cyan boulders have 4 looks that sum to 4, so
  // with the lower bound of 1 each of them must weigh exactly 1.
  expect_counts(rock_catalogue(), {{C::Brown, 77, 169}, {C::Grey, 49, 144}, {C::Orange, 76, 159},
                                   {C::Green, 67, 183}, {C::Cyan, 4, 4}, {C::Blue, 6, 8},
                                   {C::Purple, 6, 13}, {C::Magenta, 14, 33}});
  expect_counts(crystal_catalogue(), {{C::Rose, 24, 179}, {C::Red, 124, 261}, {C::Orange, 95, 134},
                                      {C::Green, 75, 115}, {C::Cyan, 44, 72}, {C::Blue, 65, 125},
                                      {C::Purple, 96, 123}, {C::Magenta, 329, 557}});
  expect_counts(bush_catalogue(), {{C::Green, 24, 39}, {C::Lime, 32, 73}, {C::Cyan, 18, 39}, {C::Blue, 6, 13}});
  expect_counts(skip_catalogue(), {{C::Magenta, 22, 47}, {C::Grey, 16, 52}, {C::Brown, 36, 89},
                                   {C::Orange, 12, 15}, {C::Yellow, 11, 13}, {C::Cyan, 21, 40},
                                   {C::Blue, 7, 10}, {C::Purple, 31, 41}});

  // Looks keep their text order, so front() is the first row of the colour. The tints are compared
  // as exact doubles, so the parser has to round to the same values as these literals.
  const auto& brown = rock_catalogue().at(C::Brown);
  EXPECT_EQ(brown.front(), (MeshLook{"B", LookTint{0.14235571, 0.059242077, 0.03128659, std::nullopt},
                                     LookTint{0.27514878, 0.04892505, 0.030839978, std::nullopt}, 21}));
  // Tells a null component from a zero: the first tint has a real 0.0 as its third component,
  // while the second tint has no first component at all.
  const MeshLook missing_red{"B", LookTint{0.6458041, 0.05059773, 0.0, std::nullopt},
                             LookTint{std::nullopt, 0.13798065, 0.0093612755, std::nullopt}, 6};
  EXPECT_NE(std::find(brown.begin(), brown.end(), missing_red), brown.end());
  const auto& rose = crystal_catalogue().at(C::Rose);
  EXPECT_EQ(rose.front(), (MeshLook{"D", LookTint{0.582137, 0.476778, 0.476778, std::nullopt}, std::nullopt, 85}));
  // A null in place of the whole tint gives an absent tint, which isn't equal to a tint whose four
  // components are all missing.
  EXPECT_NE(std::find(rose.begin(), rose.end(), MeshLook{"D", std::nullopt, std::nullopt, 16}), rose.end());
}

TEST(VariantCatalogues, TheTextsAreTheFilesAndParseStrictly) {
  // Each text also parses on its own, so a broken table fails here, not in a user's deployment.
  const std::array<std::string_view, 4> letters = {"B", "CA", "DA", "EA"};
  // The letters must cover the variants that the boulder text names, since a variant outside them
  // is refused.
  EXPECT_TRUE(parse_variant_catalogue(embedded::rocks_json, letters));
  struct Case {
    std::string text;
    std::string message;
  };
  // Most inputs differ from a valid row in one respect, so the message shows which check refused
  // them. 4294967296 is 2^32, one more than a 32-bit weight can hold.
  const std::vector<Case> cases = {
      {R"({"brown": [["B", null, null, 1]], "brown": []})", ""},
      {R"({"beige": []})", "beige isn't a colour"},
      {R"({"brown": [["X", null, null, 1]]})", "brown: \"X\" isn't a variant"},
      {R"({"brown": [["B", [1, 2, 3], null, 1]]})", "brown: a tint isn't four components"},
      {R"({"brown": [["B", [1, 2, 3, "4"], null, 1]]})", "brown: a tint component isn't a number"},
      {R"({"brown": [["B", null, null]]})", "brown: a look isn't four elements"},
      {R"({"brown": [["B", null, null, -1]]})", "brown: a weight isn't an unsigned 32-bit number"},
      {R"({"brown": [["B", null, null, 4294967296]]})", "brown: a weight isn't an unsigned 32-bit number"},
      {R"({"brown": [["B", null, null, 1.5]]})", "brown: a weight isn't an unsigned 32-bit number"},
      {R"([])", "a catalogue isn't an object"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_variant_catalogue(c.text, letters);
    ASSERT_FALSE(parsed) << c.text;
    // A case without a message only has to be refused; its wording is left open.
    if (!c.message.empty()) {
      EXPECT_EQ(parsed.error().text, c.message);
    }
  }
}

TEST(VariantCatalogues, EightThreadsUsingThemFirstSeeOneParseAndOneObject) {
  using Getter = const VariantCatalogue& (*)();
  const Getter getters[4] = {rock_catalogue, crystal_catalogue, bush_catalogue, skip_catalogue};
  std::array<std::array<const VariantCatalogue*, 4>, 8> seen{};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Thread t starts at getter t % 4, so threads 0 and 4 both begin with the rocks and every
      // getter is the first call of two threads. Starting all of them at 0 would make them meet
      // mostly on one table.
      for (std::size_t i = 0; i < 4; ++i) seen[t][(i + t) % 4] = &getters[(i + t) % 4]();
    });
  for (auto& thread : threads) thread.join();
  // The rows hold addresses, so equality means the same object and not just equal contents.
  // Reading them is sound only after the joins above.
  for (std::size_t t = 1; t < 8; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(variant_catalogue_parse_counts(), (std::array<int, 4>{1, 1, 1, 1}));
}

// Weights 0, 2, 0, 3 under brown (the boulder's default colour); worked in
// python3: (0, 0, 0, 0) gives u = 0; (1, 0, 0, 0) u = 0.88331, t = 4;
// (1, 0, 0, 7) u = 0.27378, t = 1; (2, 0, 0, 0) u = 0.43153, t = 2.
VariantCatalogue small_rocks() {
  VariantCatalogue c;
  // The weights add up to 5 and t is the whole part of u * 5: 0.88331 * 5 = 4.4 gives 4. CA takes
  // t = 0 and 1, EA takes 2 to 4, and the two looks of weight 0 take nothing.
  c[C::Brown] = {{"B", LookTint{0.1, 0.2, 0.3, std::nullopt}, std::nullopt, 0},
                 {"CA", LookTint{0.4, std::nullopt, 0.6, std::nullopt}, std::nullopt, 2},
                 {"DA", std::nullopt, std::nullopt, 0},
                 {"EA", std::nullopt, LookTint{0.7, 0.8, 0.9, 1.0}, 3}};
  // With a total of 0 no look can win by weight, and the walk ends on the last one, DA.
  c[C::Grey] = {{"B", std::nullopt, std::nullopt, 0}, {"DA", std::nullopt, std::nullopt, 0}};
  // A colour that is present but empty, unlike purple, which has no key; both must fall back to
  // brown.
  c[C::Orange] = {};
  return c;
}

TEST(PickVariant, WalksTheWeightsWithThePositionUnit) {
  const VariantCatalogue rocks = small_rocks();
  // Holds a pointer to `rocks`, which therefore has to outlive the picks.
  const VariantCatalogues catalogues{.rocks = &rocks};
  struct Case {
    std::string name;
    std::optional<ObjectColor> color;
    std::array<std::int64_t, 3> cell;
    std::uint64_t seed;
    std::string_view mesh;
  };
  // The cell and the seed are the four numbers in the tuples worked out above small_rocks. A
  // fallback changes the list but not the unit: orange at (1, 0, 0) with seed 0 still has t = 4
  // and lands on brown's EA.
  const std::vector<Case> cases = {
      {"u = 0 skips weight 0", C::Brown, {0, 0, 0}, 0, "GAME_PROM_Boulder_CA"},
      {"t = 4", C::Brown, {1, 0, 0}, 0, "GAME_PROM_Boulder_EA"},
      {"t = 1", C::Brown, {1, 0, 0}, 7, "GAME_PROM_Boulder_CA"},
      {"t = 2 passes the zero weight", C::Brown, {2, 0, 0}, 0, "GAME_PROM_Boulder_EA"},
      {"all weights 0 run off the end", C::Grey, {1, 0, 0}, 0, "GAME_PROM_Boulder_DA"},
      {"an empty colour takes the default's", C::Orange, {1, 0, 0}, 0, "GAME_PROM_Boulder_EA"},
      {"a missing colour takes the default's", C::Purple, {0, 0, 0}, 0, "GAME_PROM_Boulder_CA"},
      {"no colour is the default", std::nullopt, {1, 0, 0}, 7, "GAME_PROM_Boulder_CA"},
  };
  for (const Case& c : cases) {
    const auto look = pick_variant(c.color, GameObjectKind::Boulder, c.cell[0], c.cell[1], c.cell[2], c.seed,
                                   catalogues);
    ASSERT_TRUE(look) << c.name;
    EXPECT_EQ(look->mesh, c.mesh) << c.name;
  }
  // The t = 4 case again, now for what travels with the mesh: a missing tint stays missing and
  // isn't filled in.
  const auto ea = pick_variant(C::Brown, GameObjectKind::Boulder, 1, 0, 0, 0, catalogues);
  EXPECT_EQ(ea->secondary, (LookTint{0.7, 0.8, 0.9, 1.0}));
  EXPECT_FALSE(ea->primary);
  // A span has no equality operator, so the names are copied into a vector. The EA mesh takes two
  // sets of three textures, A's and E's.
  EXPECT_EQ(std::vector<std::string_view>(ea->textures.begin(), ea->textures.end()),
            (std::vector<std::string_view>{"GAME_PROM_Boulder_A-normal", "GAME_PROM_Boulder_A_DIFFR",
                                           "GAME_PROM_Boulder_A_Mask", "GAME_PROM_Boulder_E-normal",
                                           "GAME_PROM_Boulder_E_DIFFR", "GAME_PROM_Boulder_E_Mask"}));
}

TEST(PickVariant, NoLookWithoutTheDefaultColourOrForOtherKinds) {
  VariantCatalogue no_brown;
  no_brown[C::Grey] = {{"B", std::nullopt, std::nullopt, 1}};
  const VariantCatalogues catalogues{.rocks = &no_brown};
  // Purple isn't in the table and neither is brown, the default, so there is nothing left to
  // choose from. Grey, below, has its own looks and never needs the default.
  EXPECT_FALSE(pick_variant(C::Purple, GameObjectKind::Boulder, 0, 0, 0, 0, catalogues));
  EXPECT_TRUE(pick_variant(C::Grey, GameObjectKind::Boulder, 0, 0, 0, 0, catalogues));
  // CrystalSkipStone is a kind of its own and gets no look, although Crystal and SkipStone both
  // do.
  for (const auto kind : {GameObjectKind::LilyPad, GameObjectKind::Door, GameObjectKind::CrystalSkipStone})
    EXPECT_FALSE(pick_variant(std::nullopt, kind, 0, 0, 0, 0, catalogues));
}

TEST(PickVariant, TheBuiltInCataloguesGiveEachKindItsLooks) {
  // A purple bush takes a green look; the same cell and seed give the same look.
  const auto bush = pick_variant(C::Purple, GameObjectKind::Bush, 3, 4, 0, 11);
  ASSERT_TRUE(bush);
  EXPECT_TRUE(bush->mesh.starts_with("FOL_TROP_Impenetrable_"));
  const auto again = pick_variant(C::Purple, GameObjectKind::Bush, 3, 4, 0, 11);
  EXPECT_EQ(again->mesh, bush->mesh);
  EXPECT_EQ(again->primary, bush->primary);
  for (const auto& [kind, prefix] : std::vector<std::pair<GameObjectKind, std::string_view>>{
           {GameObjectKind::Boulder, "GAME_PROM_Boulder_"},
           {GameObjectKind::Crystal, "GAME_SOKO_Crystal_"},
           {GameObjectKind::SkipStone, "GAME_SKIP_Stone_"}}) {
    // Without a colour the kind's default is used, so this also shows that each of these defaults
    // has looks in its built-in table. The negative x shows that cells below zero are accepted.
    const auto look = pick_variant(std::nullopt, kind, -2, 5, 1, 0x5eed);
    ASSERT_TRUE(look);
    EXPECT_TRUE(look->mesh.starts_with(prefix)) << look->mesh;
    EXPECT_FALSE(look->textures.empty());
  }
}

TEST(ObjectLookComponents, WritesTheMeshAndTintsAndRemovesWhatTheLookLacks) {
  using Map = std::map<std::string, PropertyValue>;
  // Covers the states a property can be in: a value alone, a value with a default, a default
  // alone, and, for tint_color_a.w, no entry at all.
  GameEntity e = testing::entity("Rock")
                     .set("mesh", "GAME_PROM_Boulder_B")
                     .set("tint_color_a.x", 0.9)           // a value: its default was zero
                     .set("tint_color_a.y", 0.9, 0.5)      // the look lacks y
                     .set_default("tint_color_a.z", 0.75)  // an entry without a value
                     .set("tint_color_b.x", 0.2, 1.0)
                     .set("XXX_Deprecated_bounding_center.x", 1.0, 2.0)
                     .set("XXX_Deprecated_bounding_center", 1.0)
                     .set("properties", 0);
  // The first tint lacks y and the second tint is absent, so both kinds of gap have to remove what
  // the entity held.
  const ObjectLook look{LookTint{0.5, std::nullopt, 0.25, 0.125}, std::nullopt, "GAME_PROM_Boulder_DA", {}};
  object_look_components(look, e);
  // The old y, all of tint_color_b and both deprecated bounding centre entries are gone, while the
  // unrelated "properties" value stays.
  EXPECT_EQ(e.properties, (Map{{"mesh", str_value("GAME_PROM_Boulder_DA")},
                               {"properties", int_value(0)},
                               {"tint_color_a.w", float_value(0.125)},
                               {"tint_color_a.x", float_value(0.5)},
                               {"tint_color_a.z", float_value(0.25)}}));
  // The new w gains a default of 1.0 and z keeps its 0.75. x had a value without a default and
  // gets none, and the defaults of removed properties go with them.
  EXPECT_EQ(e.defaults, (Map{{"tint_color_a.w", float_value(1.0)}, {"tint_color_a.z", float_value(0.75)}}));
}

}  // namespace
}  // namespace tessaloom::game
