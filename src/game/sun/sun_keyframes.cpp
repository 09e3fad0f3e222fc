/*
 * Turns a JSON list of keyframes into the light of a level at a given hour. Colours, softness and
 * exposure are blended between the two keys around the hour, while the direction comes from the
 * hour alone. The blending relies on what the parser has checked: at least two keys, rising hours
 * and one key at 16.5 h. A list built by hand must keep the same rules.
 */
#include "game/sun/sun_keyframes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/embedded_tables.h"
#include "common/json.h"
#include "common/lazy_table.h"
#include "game/theme/piece_orientation.h"

namespace tessaloom::game {

namespace {

// constinit makes the compiler insist on constant initialisation, so code running in other static
// initialisers can't meet the table before it is set up.
constinit LazyTable<std::vector<Key>> sun_table{"sun.json", &embedded::sun_json, parse_sun_keyframes};

Result<double> number(const Json& json, std::string_view what) {
  if (!json.is_number()) return error(fmt::format("a key's {} isn't a number", what));
  return json.get<double>();
}

Result<Rgb> colour(const Json& json, std::string_view what) {
  if (!json.is_array() || json.size() != 3) return error(fmt::format("a key's {} isn't three numbers", what));
  Rgb rgb;
  for (std::size_t i = 0; i < 3; ++i) {
    auto c = number(json[i], what);
    if (!c) return c.error();
    rgb[i] = *c;
  }
  return rgb;
}

// The result is dereferenced without a check, so the list must hold this key; the parser refuses
// one that doesn't. Comparing with == works because 16.5 is exact in binary.
const Key& golden_key(const std::vector<Key>& keys) {
  return *std::find_if(keys.begin(), keys.end(), [](const Key& k) { return k.hour == kGoldenHour; });
}

// The tests compare results exactly, so another form of the same sum could fail them in the last
// bit.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

Result<std::vector<Key>> parse_sun_keyframes(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return parsed.error();
  if (!parsed->is_array() || parsed->size() < 2) return error("the keyframes aren't a list of two or more keys");
  std::vector<Key> keys;
  for (const Json& entry : *parsed) {
    // The duplicate-key refusal is the strict parser's, so five keys that are
    // all known are exactly the five fields.
    if (!entry.is_object() || entry.size() != 5 || !entry.contains("hour") || !entry.contains("color") ||
        !entry.contains("exposure") || !entry.contains("softness") || !entry.contains("fog"))
      return error("a key doesn't have exactly the fields hour, color, exposure, softness and fog");
    Key key;
    auto hour = number(entry["hour"], "hour");
    if (!hour) return hour.error();
    auto color = colour(entry["color"], "color");
    if (!color) return color.error();
    auto exposure = number(entry["exposure"], "exposure");
    if (!exposure) return exposure.error();
    auto softness = number(entry["softness"], "softness");
    if (!softness) return softness.error();
    auto fog = colour(entry["fog"], "fog");
    if (!fog) return fog.error();
    key = {*hour, *color, *exposure, *softness, *fog};
    // Equal hours are refused too, since they would make the divisor in sun_at_hour zero.
    if (!keys.empty() && !(key.hour > keys.back().hour)) return error("the keys' hours don't rise");
    keys.push_back(key);
  }
  if (std::none_of(keys.begin(), keys.end(), [](const Key& k) { return k.hour == kGoldenHour; }))
    return error("no key at 16.5 h");
  return keys;
}

const std::vector<Key>& default_sun_keyframes() { return sun_table.get(); }
int sun_keyframes_parse_count() { return sun_table.parse_count(); }

SunValues sun_at_hour(double hour) { return sun_at_hour(hour, default_sun_keyframes()); }

SunValues sun_at_hour(double hour, const std::vector<Key>& keys) {
  const double h = std::clamp(hour, 6.0, 18.0);
  auto next = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.hour > h; });
  // Past the last key the final pair is used and t clamps to 1. Before the first key, n is raised
  // to 1 so that keys[n - 1] exists, and t clamps to 0.
  std::size_t n = next == keys.end() ? keys.size() - 1 : static_cast<std::size_t>(next - keys.begin());
  if (n == 0) n = 1;
  const Key& a = keys[n - 1];
  const Key& b = keys[n];
  // With keys at 12 and 15 h, 13.5 h gives 1.5 / 3 = 0.5.
  const double t = std::clamp((h - a.hour) / (b.hour - a.hour), 0.0, 1.0);

  SunValues sun;
  for (std::size_t i = 0; i < 3; ++i) {
    sun.color[i] = lerp(a.color[i], b.color[i], t);
    sun.fog[i] = lerp(a.fog[i], b.fog[i], t);
  }
  sun.softness = lerp(a.softness, b.softness, t);
  // Made relative after blending, so the result is 0 at 16.5 h whatever that key's own exposure
  // is.
  sun.exposure = lerp(a.exposure, b.exposure, t) - golden_key(keys).exposure;

  // Runs from 0 at 6 h through a quarter turn at noon to half a turn at 18 h. The elevation is
  // 32.5 degrees at both ends and 48 + 32.5 = 80.5 at noon.
  const double azimuth = (h - 6.0) / 12.0 * std::numbers::pi;
  const double elevation = (48.0 * std::sin(azimuth) + 32.5) * kRadiansPerDegree;
  // Scaling the two horizontal parts by the cosine of the elevation keeps the vector at unit
  // length.
  sun.direction = {std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation),
                   std::sin(elevation)};
  return sun;
}

}  // namespace tessaloom::game
