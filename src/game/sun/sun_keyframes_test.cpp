/*
 * Checks the built-in keyframes, the values computed from them, the parser's refusals and the
 * first use from several threads. The expected sun values depend on the built-in table, so a
 * change to that table touches the first three tests together.
 */
#include "game/sun/sun_keyframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "common/embedded_tables.h"
#include "common/sha256.h"

namespace tessaloom::game {
namespace {

TEST(SunKeyframes, TheBuiltInTextIsTheRepositorysSunTable) {
  // Size and hash pin the text byte for byte, so even a change of white space in the table must be
  // matched here.
  EXPECT_EQ(embedded::sun_json.size(), 658u);
  EXPECT_EQ(sha256_hex(embedded::sun_json), "71d318931e8608acf61d83452526a793c1ad3bf0d1fedd4258c23ab56fe8f1cc");
  const auto& keys = default_sun_keyframes();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[4], (Key{16.5, {1.0, 0.726, 0.51}, 4.46, 0.1, {1.0, 0.688, 0.953}}));
}

TEST(SunAtHour, MatchesTheWorkedValues) {
  // Worked in python3 from the keyframes and the direction formula, degrees
  // to radians by × 0.017453292519943295.
  struct Case {
    double hour;
    SunValues sun;
  };
  // The rows for 5 and 6 h are equal, and so are those for 18 and 19 h, because the hour is
  // clamped to 6 to 18 first. The 16.5 h row has exposure 0.0, being the hour the others are
  // measured from.
  const Case cases[] = {
      {5.0, {{0.8433914458128857, 0.0, 0.5372996083468239}, {0.468, 0.702, 1.0}, -0.6400000000000001, 0.26,
             {0.829, 0.763, 1.0}}},
      {6.0, {{0.8433914458128857, 0.0, 0.5372996083468239}, {0.468, 0.702, 1.0}, -0.6400000000000001, 0.26,
             {0.829, 0.763, 1.0}}},
      {9.0, {{0.2826243486545055, 0.2826243486545054, 0.9166498541401908}, {1.0, 1.0, 0.9}, -0.2999999999999998,
             0.04, {0.75, 0.75, 1.0}}},
      {12.0, {{1.0106251111210638e-17, 0.1650476058606776, 0.9862856015372314}, {1.0, 1.0, 0.9},
              -0.2999999999999998, 0.04, {0.75, 0.75, 1.0}}},
      {13.5, {{-0.08708553125982472, 0.21024307065393502, 0.9737627850186095}, {1.0, 0.9565, 0.8540000000000001},
              -0.20500000000000007, 0.02, {0.875, 0.7705, 0.9455}}},
      {16.5, {{-0.5830587469166515, 0.24151084063313913, 0.7757029144593042}, {1.0, 0.726, 0.51}, 0.0, 0.1,
              {1.0, 0.688, 0.953}}},
      {18.0, {{-0.8433914458128856, 1.0328566345430088e-16, 0.5372996083468239}, {1.0, 0.417, 0.4},
              -0.040000000000000036, 0.21, {1.0, 0.653, 0.851}}},
      {19.0, {{-0.8433914458128856, 1.0328566345430088e-16, 0.5372996083468239}, {1.0, 0.417, 0.4},
              -0.040000000000000036, 0.21, {1.0, 0.653, 0.851}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    const SunValues sun = sun_at_hour(c.hour);
    // Compared exactly, down to leftovers near 1e-16 where a sine or cosine of a rounded angle
    // doesn't reach zero. Reordering the arithmetic in sun_at_hour can break this without being
    // wrong in any visible way.
    EXPECT_EQ(sun.direction, c.sun.direction);
    EXPECT_EQ(sun.color, c.sun.color);
    EXPECT_EQ(sun.exposure, c.sun.exposure);
    EXPECT_EQ(sun.softness, c.sun.softness);
    EXPECT_EQ(sun.fog, c.sun.fog);
  }
  // A check apart from the table: at noon the azimuth's sine is 1, leaving just the cosine of the
  // elevation. The tolerance allows for rounding in this separate calculation.
  EXPECT_NEAR(sun_at_hour(12.0).direction[1], std::cos(80.5 * 0.017453292519943295), 1e-15);
}

TEST(SunAtHour, EveryHourBetweenNineAndNoonHasTheSameColour) {
  // Steps of 0.125 are exact in binary, so the loop lands on 12.0 itself and tests 25 hours. Exact
  // equality holds because blending two equal colours adds zero.
  for (double h = 9.0; h <= 12.0; h += 0.125) EXPECT_EQ(sun_at_hour(h).color, (Rgb{1.0, 1.0, 0.9})) << h;
}

TEST(ParseSunKeyframes, RefusesAnyKeyThatIsNotExactlyTheFiveFields) {
  // Everything but the hour, so that each case can write its own start of the first key. table()
  // then adds a good 16.5 h key, which leaves the first key as the only reason for a refusal.
  const std::string good_rest = R"("color": [1, 1, 1], "exposure": 1, "softness": 0, "fog": [1, 1, 1])";
  const auto table = [&](const std::string& first) {
    return "[" + first + R"(, { "hour": 16.5, )" + good_rest + "}]";
  };
  // The unaltered form must pass first; otherwise the refusals below could all come from a mistake
  // in the shared text.
  EXPECT_TRUE(parse_sun_keyframes(table(R"({ "hour": 6, )" + good_rest + "}")));
  // The misspelt "colour" still makes five fields, so it is the check by name that catches it, not
  // the count. The last two texts skip table(): one needs a list without the 16.5 h key, the other
  // isn't a list.
  const std::string refused[] = {
      table(R"({ )" + good_rest + "}"),                                    // no hour
      table(R"({ "hour": 6, "hour": 7, )" + good_rest + "}"),              // a field twice
      table(R"({ "hour": 6, "colour": [1, 1, 1], "exposure": 1, "softness": 0, "fog": [1, 1, 1] })"),
      table(R"({ "hour": 6, "extra": 1, )" + good_rest + "}"),             // a sixth field
      table(R"({ "hour": "6", )" + good_rest + "}"),                        // not a number
      table(R"({ "hour": 6, "color": [1, 1], "exposure": 1, "softness": 0, "fog": [1, 1, 1] })"),
      table(R"({ "hour": 17, )" + good_rest + "}"),                         // hours not rising
      R"([{ "hour": 6, )" + good_rest + R"(}, { "hour": 16, )" + good_rest + "}]",  // no golden key
      "{}",
  };
  for (const auto& text : refused) EXPECT_FALSE(parse_sun_keyframes(text)) << text;
}

TEST(SunKeyframes, EightThreadsUsingThemFirstSeeOneParseAndOneObject) {
  std::array<const std::vector<Key>*, 8> seen{};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so no lock is needed, and the joins below make the slots
  // ready to read.
  for (std::size_t t = 0; t < 8; ++t) threads.emplace_back([&, t] { seen[t] = &default_sun_keyframes(); });
  for (auto& thread : threads) thread.join();
  for (const auto* keys : seen) EXPECT_EQ(keys, seen[0]);
  // Counts parses made through the shared table; the direct calls to parse_sun_keyframes in the
  // test above don't go through it.
  EXPECT_EQ(sun_keyframes_parse_count(), 1);
}

}  // namespace
}  // namespace tessaloom::game
