// The sun of a level by its hour: colours, exposure, shadow softness and fog
// colour interpolated between built-in keyframes, and the direction from a
// closed formula.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom::game {

using Rgb = std::array<double, 3>;

struct Key {
  double hour = 0.0;
  Rgb color{};
  double exposure = 0.0;
  double softness = 0.0;
  Rgb fog{};
  bool operator==(const Key&) const = default;
};

struct SunValues {
  std::array<double, 3> direction{};  // towards the sun, z up
  Rgb color{};
  double exposure = 0.0;  // stops above the 16.5 h sun
  double softness = 0.0;
  Rgb fog{};
  bool operator==(const SunValues&) const = default;
};

// The hour whose exposure every other is measured from.
inline constexpr double kGoldenHour = 16.5;

// A keyframe text: an array of objects with exactly the keys hour, color,
// exposure, softness and fog, each once, hours rising, one of them 16.5.
Result<std::vector<Key>> parse_sun_keyframes(std::string_view text);

// The built-in keyframes, parsed at their first use.
const std::vector<Key>& default_sun_keyframes();
int sun_keyframes_parse_count();

SunValues sun_at_hour(double hour);
SunValues sun_at_hour(double hour, const std::vector<Key>& keys);

}  // namespace tessaloom::game
