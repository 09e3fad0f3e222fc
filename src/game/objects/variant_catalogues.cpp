/*
 * Chooses a mesh, textures and tints for an object from its kind, colour and cell. JSON
 * catalogues, one per kind, give each colour a weighted list of variants with their tints, while
 * the constant tables here map a variant's letters to its mesh and textures. A pick takes a
 * catalogue, finds the colour's list, draws one entry by weight with the position random, then
 * joins it to the constant table by letters. The draw walks the list in file order, so reordering
 * entries changes which cells get which look, even with the same weights.
 */
#include "game/objects/variant_catalogues.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/embedded_tables.h"
#include "common/json.h"
#include "common/json_text.h"
#include "common/lazy_table.h"
#include "game/objects/position_random.h"

namespace tessaloom::game {

namespace {

using levels::GameObjectKind;
using levels::ObjectColor;

template <std::size_t N>
using Names = std::array<std::string_view, N>;

// The letters a catalogue may use. They have to agree with the variant fields of the look tables
// below: a letter accepted here but absent there parses well, yet makes pick_variant return
// nothing when it is drawn.
constexpr Names<4> kRockLetters = {"B", "CA", "DA", "EA"};
constexpr Names<4> kCrystalLetters = {"A", "B", "C", "D"};
constexpr Names<5> kBushLetters = {"A", "B", "C", "D", "E"};
constexpr Names<4> kSkipLetters = {"A", "B", "C", "D"};

// Null has two meanings here. A null in place of the whole tint gives an empty optional, while a
// null component leaves that element as LookTint's own initialisation set it. So [null, 0.5, null,
// 1] writes elements 1 and 3 and still counts as a tint.
Result<std::optional<LookTint>> parse_tint(const Json& json, std::string_view where) {
  if (json.is_null()) return std::optional<LookTint>();
  if (!json.is_array() || json.size() != 4) return error(fmt::format("{}: a tint isn't four components", where));
  LookTint tint;
  for (std::size_t i = 0; i < 4; ++i) {
    if (json[i].is_null()) continue;
    if (!json[i].is_number()) return error(fmt::format("{}: a tint component isn't a number", where));
    tint[i] = json[i].get<double>();
  }
  return std::optional<LookTint>(tint);
}

// These wrappers bind each kind's letters, leaving a parser that takes the text alone, as the
// tables below are given.
Result<VariantCatalogue> parse_rocks(std::string_view text) { return parse_variant_catalogue(text, kRockLetters); }
Result<VariantCatalogue> parse_crystals(std::string_view text) {
  return parse_variant_catalogue(text, kCrystalLetters);
}
Result<VariantCatalogue> parse_bushes(std::string_view text) { return parse_variant_catalogue(text, kBushLetters); }
Result<VariantCatalogue> parse_skips(std::string_view text) { return parse_variant_catalogue(text, kSkipLetters); }

// constinit makes the compiler refuse a run-time initialiser, so these tables are set up before
// any dynamic initialisation and don't depend on its order across source files.
constinit LazyTable<VariantCatalogue> rocks_table{"rocks.json", &embedded::rocks_json, parse_rocks};
constinit LazyTable<VariantCatalogue> crystals_table{"crystals.json", &embedded::crystals_json, parse_crystals};
constinit LazyTable<VariantCatalogue> bushes_table{"bushes.json", &embedded::bushes_json, parse_bushes};
constinit LazyTable<VariantCatalogue> skips_table{"skips.json", &embedded::skips_json, parse_skips};

// One row of the join from letters to assets. It owns nothing: the views and the span point at
// literals and constexpr arrays with static storage, so they stay valid for the whole run.
struct VariantLook {
  std::string_view variant;
  std::string_view mesh;
  std::span<const std::string_view> textures;
};

constexpr Names<3> kBoulderA = {"GAME_PROM_Boulder_A-normal", "GAME_PROM_Boulder_A_DIFFR", "GAME_PROM_Boulder_A_Mask"};
constexpr Names<3> kBoulderC = {"GAME_PROM_Boulder_C-normal", "GAME_PROM_Boulder_C_DIFFR", "GAME_PROM_Boulder_C_Mask"};
constexpr Names<3> kBoulderD = {"GAME_PROM_Boulder_D-normal", "GAME_PROM_Boulder_D_DIFFR", "GAME_PROM_Boulder_D_Mask"};
constexpr Names<6> kBoulderE = {"GAME_PROM_Boulder_A-normal", "GAME_PROM_Boulder_A_DIFFR",
                                "GAME_PROM_Boulder_A_Mask",   "GAME_PROM_Boulder_E-normal",
                                "GAME_PROM_Boulder_E_DIFFR",  "GAME_PROM_Boulder_E_Mask"};
constexpr Names<4> kCrystalA = {"Crystal_Block_A-diffuse", "Crystal_Block_A-mask", "Crystal_POM_Test_A",
                                "Crystal_Properties_Map"};
constexpr Names<4> kCrystalB = {"Crystal_Block_B-diffuse", "Crystal_Block_B-mask", "Crystal_POM_Test_A",
                                "Crystal_Properties_Map"};
constexpr Names<4> kCrystalD = {"Crystal_Block_D-diffuse", "Crystal_Block_D-mask", "Crystal_POM_Test_A",
                                "Crystal_Properties_Map"};
constexpr Names<4> kBushSnake = {"FOL_TROP_Impenetrable_Snake_A-diffuse", "FOL_TROP_Impenetrable_Snake_A-mask",
                                 "default-normal", "white"};
constexpr Names<4> kBushCorpse = {"FOL_TROP_Impenetrable_Corpse_A-diffuse", "FOL_TROP_Impenetrable_Corpse_A-mask",
                                  "default-normal", "white"};
constexpr Names<4> kBushBird = {"FOL_TROP_Impenetrable_Bird_A-diffuse", "FOL_TROP_Impenetrable_Bird_A-mask",
                                "default-normal", "white"};
constexpr Names<4> kBushProtea = {"FOL_TROP_Impenetrable_Protea_A-diffuse", "FOL_TROP_Impenetrable_Protea_A-mask",
                                  "default-normal", "white"};
constexpr Names<7> kSkipAC = {"GAME_SKIP_Stone_B-Mask",        "GAME_SKIP_Stone_B-diffuse",
                              "GAME_SKIP_Stone_B-normal",      "Noise_A-linear",
                              "Skipping_Stone_Fol_A-diffuse", "Skipping_Stone_Fol_A-opacity",
                              "default-normal"};
constexpr Names<12> kSkipBD = {"GAME_SKIP_Stone_A-Mask",        "GAME_SKIP_Stone_A-diffuse",
                               "GAME_SKIP_Stone_A-normal",      "GAME_SKIP_Stone_B-Mask",
                               "GAME_SKIP_Stone_B-diffuse",     "GAME_SKIP_Stone_B-normal",
                               "Noise_A-linear",                "Skipping_Stone_Fol_A-diffuse",
                               "Skipping_Stone_Fol_A-opacity",  "Skipping_Stone_Fol_B-diffuse",
                               "Skipping_Stone_Fol_B-opacity",  "default-normal"};

// Texture sets don't follow the letters one for one: boulder B uses set A, crystals C and D share
// a set, and bushes A and E do too. The span lets rows with three and six textures sit in one
// array.
constexpr std::array<VariantLook, 4> kBoulderLooks = {{{"B", "GAME_PROM_Boulder_B", kBoulderA},
                                                       {"CA", "GAME_PROM_Boulder_CA", kBoulderC},
                                                       {"DA", "GAME_PROM_Boulder_DA", kBoulderD},
                                                       {"EA", "GAME_PROM_Boulder_EA", kBoulderE}}};
constexpr std::array<VariantLook, 4> kCrystalLooks = {{{"A", "GAME_SOKO_Crystal_A", kCrystalA},
                                                       {"B", "GAME_SOKO_Crystal_B", kCrystalB},
                                                       {"C", "GAME_SOKO_Crystal_C", kCrystalD},
                                                       {"D", "GAME_SOKO_Crystal_D", kCrystalD}}};
constexpr std::array<VariantLook, 5> kBushLooks = {{{"A", "FOL_TROP_Impenetrable_A", kBushSnake},
                                                    {"B", "FOL_TROP_Impenetrable_B", kBushCorpse},
                                                    {"C", "FOL_TROP_Impenetrable_C", kBushBird},
                                                    {"D", "FOL_TROP_Impenetrable_D", kBushProtea},
                                                    {"E", "FOL_TROP_Impenetrable_E", kBushSnake}}};
constexpr std::array<VariantLook, 4> kSkipLooks = {{{"A", "GAME_SKIP_Stone_A", kSkipAC},
                                                    {"B", "GAME_SKIP_Stone_B", kSkipBD},
                                                    {"C", "GAME_SKIP_Stone_C", kSkipAC},
                                                    {"D", "GAME_SKIP_Stone_D", kSkipBD}}};

// Treats a missing colour and an empty list alike, so a non-null result has at least one look and
// back() on it is valid. The pointer reaches into the catalogue and lasts no longer than that
// entry.
const std::vector<MeshLook>* looks_of(const VariantCatalogue& catalogue, ObjectColor color) {
  const auto it = catalogue.find(color);
  return it == catalogue.end() || it->second.empty() ? nullptr : &it->second;
}

}  // namespace

// Fails on the first bad entry and returns its error, so a caller gets a whole catalogue or none.
// Errors inside a colour carry its key to show where the text is wrong.
Result<VariantCatalogue> parse_variant_catalogue(std::string_view text, std::span<const std::string_view> letters) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return parsed.error();
  if (!parsed->is_object()) return error("a catalogue isn't an object");
  VariantCatalogue catalogue;
  for (const auto& [key, entries] : parsed->items()) {
    const auto color = levels::object_color_from_name(key);
    if (!color) return error(fmt::format("{} isn't a colour", key));
    if (!entries.is_array()) return error(fmt::format("{}: the looks aren't a list", key));
    std::vector<MeshLook> looks;
    for (const Json& entry : entries) {
      // The order is fixed: variant, primary tint, secondary tint, weight, as in ["CA", null, [1,
      // 0, 0, 1], 3].
      if (!entry.is_array() || entry.size() != 4) return error(fmt::format("{}: a look isn't four elements", key));
      MeshLook look;
      // The type test has to come first, since get<std::string>() throws on a value that isn't a
      // string.
      if (!entry[0].is_string() ||
          std::find(letters.begin(), letters.end(), entry[0].get<std::string>()) == letters.end())
        return error(fmt::format("{}: {} isn't a variant", key, dump_json(entry[0])));
      look.variant = entry[0].get<std::string>();
      auto primary = parse_tint(entry[1], key);
      if (!primary) return primary.error();
      auto secondary = parse_tint(entry[2], key);
      if (!secondary) return secondary.error();
      look.primary = *primary;
      look.secondary = *secondary;
      // The weight is read as 64 bits before it is narrowed, so 4294967296 is refused instead of
      // becoming 0. Negative and fractional numbers fail the first test. Zero passes, and such a
      // look is passed over in the draw while another has weight.
      if (!entry[3].is_number_unsigned() || entry[3].get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        return error(fmt::format("{}: a weight isn't an unsigned 32-bit number", key));
      look.weight = static_cast<std::uint32_t>(entry[3].get<std::uint64_t>());
      looks.push_back(std::move(look));
    }
    // Should two keys resolve to one colour, the later list replaces the earlier one; they aren't
    // merged. An empty list is stored without an error, and looks_of then treats the colour as
    // missing.
    catalogue.insert_or_assign(*color, std::move(looks));
  }
  return catalogue;
}

const VariantCatalogue& rock_catalogue() { return rocks_table.get(); }
const VariantCatalogue& crystal_catalogue() { return crystals_table.get(); }
const VariantCatalogue& bush_catalogue() { return bushes_table.get(); }
const VariantCatalogue& skip_catalogue() { return skips_table.get(); }

std::array<int, 4> variant_catalogue_parse_counts() {
  return {rocks_table.parse_count(), crystals_table.parse_count(), bushes_table.parse_count(),
          skips_table.parse_count()};
}

// Deterministic for given arguments and catalogues. Returns nothing for a kind without variants,
// when neither the wanted nor the default colour has looks, or when the drawn letters have no row.
std::optional<ObjectLook> pick_variant(std::optional<ObjectColor> color, GameObjectKind kind, std::int64_t x,
                                       std::int64_t y, std::int64_t z, std::uint64_t seed,
                                       const VariantCatalogues& catalogues) {
  const VariantCatalogue* catalogue = nullptr;
  ObjectColor default_color = ObjectColor::Brown;
  std::span<const VariantLook> variants;
  switch (kind) {
    case GameObjectKind::Boulder:
      // A caller's catalogue replaces the built-in one entirely, and the built-in table is asked
      // for only when the pointer is null.
      catalogue = catalogues.rocks ? catalogues.rocks : &rock_catalogue();
      default_color = ObjectColor::Brown;
      variants = kBoulderLooks;
      break;
    case GameObjectKind::Crystal:
      catalogue = catalogues.crystals ? catalogues.crystals : &crystal_catalogue();
      default_color = ObjectColor::Rose;
      variants = kCrystalLooks;
      break;
    case GameObjectKind::Bush:
      catalogue = catalogues.bushes ? catalogues.bushes : &bush_catalogue();
      default_color = ObjectColor::Green;
      variants = kBushLooks;
      break;
    case GameObjectKind::SkipStone:
      catalogue = catalogues.skips ? catalogues.skips : &skip_catalogue();
      default_color = ObjectColor::Magenta;
      variants = kSkipLooks;
      break;
    default:
      // Leaving here keeps the null catalogue pointer from being dereferenced below.
      return std::nullopt;
  }
  // A colour without looks falls back to the kind's default: a green crystal with no Green list
  // draws from Rose.
  const std::vector<MeshLook>* looks = looks_of(*catalogue, color.value_or(default_color));
  if (looks == nullptr) looks = looks_of(*catalogue, default_color);
  if (looks == nullptr) return std::nullopt;

  // The sum stays at 32 bits on purpose, and a wrap changes the draw: weights 4294967295 and 2 sum
  // to 1, so t is 0 and the first look is chosen for any cell.
  std::uint32_t total = 0;
  for (const MeshLook& look : *looks) total += look.weight;  // wraps like the game's u32
  // position_quarter_turns reads the same hash, so a caller using it with this cell and seed gets
  // a turn correlated with the chosen look.
  const double u = position_unit(x, y, z, seed);
  // Weights 3, 1 and 4 sum to 8. A unit of 0.4 gives 3.2, so t is 3: the first look fails 3 < 3
  // and leaves 0, and the second passes 0 < 1.
  std::uint32_t t = saturating_u32(u * static_cast<double>(total));
  // The last look stands only when all the weights are 0, as t is then 0 and no look satisfies 0 <
  // 0.
  const MeshLook* chosen = &looks->back();
  for (const MeshLook& look : *looks) {
    if (t < look.weight) {
      chosen = &look;
      break;
    }
    // Can't wrap below zero, because t is at least the weight when this is reached.
    t -= look.weight;
  }
  const auto variant = std::find_if(variants.begin(), variants.end(),
                                    [&](const VariantLook& v) { return v.variant == chosen->variant; });
  // A caller's own catalogue may name a variant this kind lacks.
  if (variant == variants.end()) return std::nullopt;
  // Tints come from the catalogue, mesh and textures from the constant row. The colour that was
  // really used isn't reported, so a fallback can't be told from the result.
  return ObjectLook{chosen->primary, chosen->secondary, variant->mesh, variant->textures};
}

}  // namespace tessaloom::game
