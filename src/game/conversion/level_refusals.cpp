/*
 * Decides whether a level can be built, giving back the first obstacle found, or nothing when the
 * build may go on. The hero and template check needs only the level's own objects; the island
 * check reads beach cells already worked out in LevelCells.
 */
#include "game/conversion/level_refusals.h"

#include <algorithm>

namespace tessaloom::game {

std::optional<levels::ObjectColor> template_color(const levels::LevelObject& object) {
  if (object.color) return object.color;
  const levels::ColorRule rule = levels::color_rule(object.kind);
  if (rule.allowed.empty()) return std::nullopt;
  return rule.allowed.front();
}

std::optional<BuildError> hero_and_template_refusal(const levels::LevelContent& level, const BuildContext& context) {
  const bool has_hero = std::any_of(level.objects.begin(), level.objects.end(),
                                    [](const levels::LevelObject& object) { return object.kind.is_hero(); });
  if (!has_hero) return NoHero{};
  for (const levels::LevelObject& object : level.objects) {
    // Heroes and Current objects are never looked up, so a missing template for either is not
    // reported here.
    if (object.kind.is_hero() || object.kind.is(levels::GameObjectKind::Current)) continue;
    const TemplateKey key{template_color(object), static_cast<levels::GameObjectKind>(object.kind.index)};
    if (!context.object_templates.contains(key)) return NoTemplate{key};
  }
  return std::nullopt;
}

std::optional<BuildError> island_refusal(const LevelCells& cells, const BuildContext& context) {
  // Tested first, so a level without exposed beach cells passes even with null themes.
  if (cells.exposed_beach_cells.empty()) return std::nullopt;
  if (context.themes == nullptr) return BuildFailed{"no island pieces for the beach cells"};
  if (auto text = context.themes->island_error()) return BuildFailed{*text};
  return std::nullopt;
}

}  // namespace tessaloom::game
