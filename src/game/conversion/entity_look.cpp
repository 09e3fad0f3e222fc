/*
 * Turns a theme piece into a new Inanimate entity without using a template. It takes an id from
 * the builder, writes the fields through the shared field writers, appends the entity, and then
 * records the piece and its textures if the piece is new to the level.
 */
#include "game/conversion/entity_look.h"

#include <algorithm>

#include "game/conversion/field_writers.h"
#include "game/theme/piece_orientation.h"

namespace tessaloom::game {

Status write_entity_look(EntityBuilder& builder, std::vector<ThemePiece>& distinct, std::vector<std::string>& textures,
                         const ThemePiece& piece, double x, double y, const PieceOrientation& orientation,
                         double scale, double base_height) {
  // First, so a refusal leaves the builder's entities and both record lists unchanged.
  auto id = next_entity_id(builder);
  if (!id) return id.error();
  GameEntity entity;
  entity.type_name = "Inanimate";
  entity.id = *id;
  entity.properties.emplace("entity_flags", int_value(piece.entity_flags));
  entity.properties.emplace("mesh", str_value(piece.mesh));
  PropertyList materials;
  for (const auto& material : piece.materials) materials.push_back(str_value(material));
  entity.properties.emplace("materials", list_value(std::move(materials)));

  write_position(entity, {x, y, base_height + piece.base_height});
  for (const auto& [component, value] : orientation_components(orientation))
    entity.properties.insert_or_assign(std::string("orientation.") + component, float_value(value));
  set_default(entity, "orientation.w", float_value(1.0));
  static const std::string kScale[3] = {"scale.x", "scale.y", "scale.z"};
  for (std::size_t i = 0; i < 3; ++i) {
    const double s = piece.scale[i] * scale;
    // Judged on the product, so a piece scale of 2.0 placed at 0.5 writes nothing for that axis.
    if (s == 1.0) continue;
    entity.properties.insert_or_assign(kScale[i], float_value(s));
    set_default(entity, kScale[i], float_value(1.0));
  }
  builder.entities.push_back(std::move(entity));

  // The local entity has been moved from, so the tints go to the stored one. The reference holds
  // only until the next append.
  GameEntity& written = builder.entities.back();
  write_tint(written, "tint_color_a", piece.tint_a);
  if (piece.tint_b) write_tint(written, "tint_color_b", *piece.tint_b);

  // Compares whole pieces one by one. Textures go in as a block per new piece, so a texture shared
  // by two pieces is listed twice.
  if (std::find(distinct.begin(), distinct.end(), piece) == distinct.end()) {
    distinct.push_back(piece);
    textures.insert(textures.end(), piece.textures.begin(), piece.textures.end());
  }
  return {};
}

}  // namespace tessaloom::game
