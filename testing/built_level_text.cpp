/*
 * Turns built levels, single entities and build outcomes into text. The functions nest: an outcome
 * with a level goes to built_level_text, which prints its entities through entity_text and then
 * its textures and meshes. converted_level_text runs the build first, with a fixed context and
 * fake themes, and prints whatever outcome it gives.
 */
#include "testing/built_level_text.h"

#include <fmt/format.h>

namespace tessaloom::testing {

// The width of 10 counts the "0x", so id 7 prints as 0x00000007.
std::string entity_text(const game::GameEntity& entity) {
  std::string out = fmt::format("{:#010x} {}\n", entity.id, entity.type_name.str());
  for (const auto& [name, value] : entity.properties) {
    out += fmt::format("  {} = {}\n", name, game::property_value_text(value));
  }
  for (const auto& [name, value] : entity.defaults) {
    out += fmt::format("  default {} = {}\n", name, game::property_value_text(value));
  }
  return out;
}

std::string built_level_text(const game::BuiltLevel& built) {
  std::string out;
  for (const game::GameEntity& entity : built.entities) out += entity_text(entity);
  out += "textures\n";
  // Names keep the order the build gave them, so two builds that differ only in order give
  // different texts.
  for (const std::string& texture : built.textures) out += "  " + texture + "\n";
  out += "meshes\n";
  for (const std::string& mesh : built.meshes) out += "  " + mesh + "\n";
  return out;
}

std::string build_outcome_text(const game::BuildOutcome& outcome) {
  if (const auto* built = std::get_if<game::BuiltLevel>(&outcome)) return built_level_text(*built);
  const game::BuildError& error = std::get<game::BuildError>(outcome);
  if (std::holds_alternative<game::NoHero>(error)) return "refused: no hero\n";
  if (const auto* missing = std::get_if<game::NoTemplate>(&error)) {
    // A key without a colour prints as -1.
    return fmt::format("refused: no template for kind {} colour {}\n", static_cast<int>(missing->key.kind),
                       missing->key.color ? static_cast<int>(*missing->key.color) : -1);
  }
  return "refused: " + std::get<game::BuildFailed>(error).text + "\n";
}

}  // namespace tessaloom::testing

#include "testing/conversion_context.h"
#include "testing/fake_themes.h"

namespace tessaloom::testing {

std::string converted_level_text(const levels::LevelContent& level) {
  game::BuildContext context = conversion_context();
  FakeThemes themes;
  themes.recording = false;
  // The context holds only a pointer, so `themes` has to outlive the build call below.
  context.themes = &themes;
  return build_outcome_text(game::build_level_entities(level, context));
}

}  // namespace tessaloom::testing
