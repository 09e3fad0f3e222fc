// The looks the game's own levels give boulders, crystals, bushes and
// skipping stones of each colour, with their weights, as built-in tables;
// and the weighted choice of one look for an object's cell.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "levels/content.h"

namespace tessaloom::game {

// x, y, z, w; any component may be missing.
using LookTint = std::array<std::optional<double>, 4>;

struct MeshLook {
  std::string variant;
  std::optional<LookTint> primary;
  std::optional<LookTint> secondary;
  std::uint32_t weight = 0;
  bool operator==(const MeshLook&) const = default;
};

// Each colour's looks in text order.
using VariantCatalogue = std::map<levels::ObjectColor, std::vector<MeshLook>>;

// Reads a catalogue text: one object whose keys are colour names and whose
// values are lists of [variant, tint or null, tint or null, weight], each
// tint four numbers or nulls; a variant outside `letters` is refused.
Result<VariantCatalogue> parse_variant_catalogue(std::string_view text, std::span<const std::string_view> letters);

// The built-in catalogues, each parsed at its first use.
const VariantCatalogue& rock_catalogue();
const VariantCatalogue& crystal_catalogue();
const VariantCatalogue& bush_catalogue();
const VariantCatalogue& skip_catalogue();

// How many times each built-in text has been parsed (0 or 1), in the order
// rocks, crystals, bushes, skips.
std::array<int, 4> variant_catalogue_parse_counts();

// The four catalogues pick_variant chooses from; a null one stands for the
// built-in table, which is then parsed only if it is used.
struct VariantCatalogues {
  const VariantCatalogue* rocks = nullptr;
  const VariantCatalogue* crystals = nullptr;
  const VariantCatalogue* bushes = nullptr;
  const VariantCatalogue* skips = nullptr;
};

struct ObjectLook {
  std::optional<LookTint> primary;
  std::optional<LookTint> secondary;
  std::string_view mesh;
  std::span<const std::string_view> textures;
};

// A look for a boulder, crystal, bush or skipping stone, chosen by weight
// with the cell's position unit; none for every other kind, or when neither
// the colour (its own, else the kind's default) nor the default has looks.
std::optional<ObjectLook> pick_variant(std::optional<levels::ObjectColor> color, levels::GameObjectKind kind,
                                       std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed,
                                       const VariantCatalogues& catalogues = {});

}  // namespace tessaloom::game
