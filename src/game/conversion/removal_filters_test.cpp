/*
 * Runs each removal filter until it finds nothing more, then checks the names taken, their order
 * and what is left in the map. map_of builds the input and drain does the looping. The
 * KeepCopiedField tests call their function once per field, since it judges a single field and
 * removes nothing.
 */
#include "game/conversion/removal_filters.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaloom::game {
namespace {

// Values are numbered from 1 in argument order, so they depend on a name's place in the list.
PropertyMap map_of(std::initializer_list<std::string> names) {
  PropertyMap map;
  int n = 0;
  for (const auto& name : names) map.emplace(name, int_value(++n));
  return map;
}

std::vector<std::string> names_of(const PropertyMap& map) {
  std::vector<std::string> names;
  for (const auto& [name, value] : map) names.push_back(name);
  return names;
}

// Runs a filter to the end: the names it took, in the order taken.
std::vector<std::string> drain(PropertyMap& map, const std::function<std::optional<TakenProperty>(PropertyMap&)>& next) {
  // Ends only when the filter returns nothing, so a filter that gave back an entry without
  // removing it would loop forever.
  std::vector<std::string> taken;
  while (auto entry = next(map)) taken.push_back(entry->first);
  return taken;
}

TEST(RemovalFilters, TakeMatchingPrefixesInNameOrderAndLeaveTheRest) {
  // Near misses sit beside the matches: "scale", "position", "theta" and "orientation" lack the
  // character that ends their prefix, and "tint_colour" departs from "tint_color_" at its last
  // letters. "orientation." is the prefix alone and still counts as a match.
  const PropertyMap start = map_of({"scale.x", "scale", "scale.z", "tint_color_a.x", "tint_color_b.w", "tint_colour",
                                    "position.x", "position", "visual_position.y", "XXX_Deprecated_bounding_center",
                                    "XXX_Deprecated_bounding_center.x", "theta_target", "theta", "group_id",
                                    "group_id2", "entity_name", "entity_name_b", "orientation.w", "orientation.",
                                    "orientation", "mesh"});
  struct Case {
    std::string name;
    std::function<std::optional<TakenProperty>(PropertyMap&)> next;
    std::vector<std::string> taken;
  };
  const std::vector<Case> cases = {
      {"scale", next_scale_property, {"scale.x", "scale.z"}},
      {"look", next_look_property, {"scale.x", "scale.z", "tint_color_a.x", "tint_color_b.w"}},
      {"deprecated bounds", next_deprecated_bounds_property,
       {"XXX_Deprecated_bounding_center", "XXX_Deprecated_bounding_center.x"}},
      {"placement",
       [](PropertyMap& m) { return next_placement_property(m, false); },
       {"XXX_Deprecated_bounding_center.x", "entity_name", "entity_name_b", "group_id", "group_id2", "orientation.",
        "orientation.w", "position.x", "theta_target", "visual_position.y"}},
      {"placement keeping orientation",
       [](PropertyMap& m) { return next_placement_property(m, true); },
       {"XXX_Deprecated_bounding_center.x", "entity_name", "entity_name_b", "group_id", "group_id2", "position.x",
        "theta_target", "visual_position.y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own copy, because draining changes the map.
    PropertyMap map = start;
    EXPECT_EQ(drain(map, c.next), c.taken);
    // Shows that nothing beyond the reported names was removed: of 21 names the placement case
    // takes 10 and must leave 11.
    EXPECT_EQ(map.size() + c.taken.size(), start.size());
    for (const auto& name : c.taken) EXPECT_FALSE(map.contains(name));
  }
}

TEST(RemovalFilters, TakenEntriesCarryTheirValues) {
  PropertyMap map = {{"scale.y", float_value(2.5)}, {"mesh", str_value("m")}};
  const auto taken = next_scale_property(map);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->first, "scale.y");
  EXPECT_EQ(taken->second, float_value(2.5));
  EXPECT_FALSE(next_scale_property(map));
  EXPECT_EQ(names_of(map), (std::vector<std::string>{"mesh"}));
}

// Only names are compared: "b" is 2 in one map and 1 in the other, yet it stays. "e", found only
// in the other map, has no effect.
TEST(RemovalFilters, UnmatchedTakesWhatTheOtherMapLacks) {
  PropertyMap defaults = map_of({"a", "b", "c", "d"});
  const PropertyMap values = map_of({"b", "d", "e"});
  EXPECT_EQ(drain(defaults, [&](PropertyMap& m) { return next_unmatched_property(m, values); }),
            (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(names_of(defaults), (std::vector<std::string>{"b", "d"}));
}

TEST(KeepCopiedField, DropsUnknownIndexesAndFieldsThatTieAnEntityToItsPlace) {
  const FieldNames names = {{0x0001, "level_name"},     {0x0002, "group_id"},      {0x0003, "unlocked_by_id2"},
                            {0x0004, "position.x"},     {0x0005, "visual_position.z"}, {0x0006, "position.w"},
                            {0x0007, "group_id_extra"}, {0x0008, "entity_name"},   {0x1009, "currently_broken"},
                            {0x000a, "orientation.z"}};
  struct Case {
    std::uint16_t index;
    bool kept;
  };
  // 0x0006 and 0x0007 are kept because position.w and group_id_extra are not in the list as whole
  // names, though they begin like entries that are. 0x00ff is dropped because the table has no
  // name for it.
  const Case cases[] = {{0x0001, true},  {0x0002, false}, {0x0003, false}, {0x0004, false}, {0x0005, false},
                        {0x0006, true},  {0x0007, true},  {0x0008, false}, {0x1009, false}, {0x000a, true},
                        {0x00ff, false}};
  for (const Case& c : cases) {
    const DecodedField field{c.index, str_value("d"), list_value({str_value("v")})};
    const auto kept = keep_copied_field(field, names);
    // An assertion that ends the test, so a wrongly dropped field is never dereferenced below.
    ASSERT_EQ(kept.has_value(), c.kept) << std::hex << c.index;
    if (!kept) continue;
    EXPECT_EQ(kept->index, c.index);
    EXPECT_EQ(kept->default_value, str_value("d"));
    EXPECT_EQ(kept->value, list_value({str_value("v")}));
  }
}

// Builds the names with invert rather than by hand, checking that the indexes it produces are
// those keep_copied_field looks up.
TEST(KeepCopiedField, NamesComeFromTheInvertedFieldTable) {
  FieldTable table;
  table.emplace("level_name", FieldSlot{0x1001, {}});
  table.emplace("group_id", FieldSlot{0x0002, {}});
  const FieldNames names = invert(table);
  EXPECT_TRUE(keep_copied_field({0x1001, int_value(0), int_value(1)}, names));
  EXPECT_FALSE(keep_copied_field({0x0002, int_value(0), int_value(1)}, names));
}

}  // namespace
}  // namespace tessaloom::game
