// The theme builders as the level build sees them: one interface over the
// garden, planter, quarry and island catalogues, so the build never names a
// catalogue type. Deployment puts an implementation into the build context;
// a level of only the looks the build dresses itself never calls it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaloom::game {

class ThemeBuilders {
 public:
  virtual ~ThemeBuilders() = default;

  // The texture lists of the garden, planter and quarry catalogues.
  virtual const std::vector<std::string>& garden_textures() const = 0;
  virtual const std::vector<std::string>& planter_textures() const = 0;
  virtual const std::vector<std::string>& quarry_textures() const = 0;

  // The island collector's failure, held until a level with beach cells
  // needs the island pieces; none when the catalogue was collected.
  virtual std::optional<std::string> island_error() const = 0;
};

}  // namespace tessaloom::game
