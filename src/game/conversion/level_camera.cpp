/*
 * Works out where the camera must stand to fit a level in view, and writes it as a Camera_Control
 * entity. camera_placement builds a box around the level, asks camera_fit_distance how far back to
 * go, and steps that far from the middle against the view direction. write_camera then turns the
 * placement into position, orientation and field of view, replacing the look fields with those of
 * the named template. camera_ground_footprint is separate: it projects the view's corner rays onto
 * the ground.
 */
#include "game/conversion/level_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/conversion/field_writers.h"

namespace tessaloom::game {

namespace {

// Entries ending in '_' or '.' match longer names, the others only the exact name. The array size
// must equal the number of entries, since a spare one would be an empty view, on which back() is
// undefined.
constexpr std::array<std::string_view, 12> kLookPrefixes = {
    "manual_exposure", "exposure_in_stops", "auto_exposure_",  "vibrance_filter_scale",
    "saturation",      "contrast",          "color_filter.",   "shadow_color.",
    "highlight_color.", "scotopic_vision_", "bloom_",          "fog_blur"};

// Half the square root of 2, which is both the sine and the cosine of 45 degrees.
constexpr double kHalfSquare = 0.7071067811865476;

void erase_look_fields(std::map<std::string, PropertyValue>& fields) {
  std::erase_if(fields, [](const auto& entry) { return is_camera_look_field(entry.first); });
}

void copy_look_fields(const std::map<std::string, PropertyValue>& from, std::map<std::string, PropertyValue>& to) {
  for (const auto& [name, value] : from) {
    if (is_camera_look_field(name)) to.insert_or_assign(name, copy_property_value(value));
  }
}

}  // namespace

bool is_camera_look_field(std::string_view name) {
  return std::any_of(kLookPrefixes.begin(), kLookPrefixes.end(), [name](std::string_view prefix) {
    if (name == prefix) return true;
    const char last = prefix.back();
    return (last == '_' || last == '.') && name.starts_with(prefix);
  });
}

double camera_fit_distance(const CameraBox& box, double target_height, double angle, double field_of_view,
                           double aspect, double margin) {
  // A margin below 1 narrows the view used for fitting, which pushes the camera back and leaves a
  // border around the box.
  const double tv = std::tan(field_of_view * kDegrees / 2.0) * margin;
  const double th = tv * aspect;
  const double cx = (box.x0 + box.x1) / 2.0;
  const double cy = (box.y0 + box.y1) / 2.0;
  const double a = angle * kDegrees;
  const double cos_a = std::cos(a);
  const double sin_a = std::sin(a);
  double best = 0.0;
  for (const double x : {box.x0, box.x1}) {
    for (const double y : {box.y0, box.y1}) {
      for (const double z : {box.z0, box.z1}) {
        const double rx = x - cx;
        const double ry = y - cy;
        const double rz = z - target_height;
        // depth is the corner's offset along the view direction and up its offset along the
        // picture's vertical. From distance d the corner fits when abs(up) <= (d + depth) * tv,
        // hence the subtraction below; rx and th work the same way. Looking straight down on a 5
        // by 5 level with its top at the target height, a top corner needs 2.5 / 0.2775 = 9.01.
        const double depth = ry * cos_a - rz * sin_a;
        const double up = ry * sin_a + rz * cos_a;
        const double need = std::max(std::abs(rx) / th - depth, std::abs(up) / tv - depth);
        // A NaN fails the comparison and so is passed over.
        if (need > best) best = need;
      }
    }
  }
  return best;
}

GroundRect camera_ground_footprint(double x, double y, double z, double angle, double field_of_view,
                                  double width_factor, double ground) {
  const double a = angle * kDegrees;
  const double s = std::sin(a);
  const double c = std::cos(a);
  const double t = std::tan(field_of_view * kDegrees / 2.0);
  const double w = t * width_factor;
  const double h = z - ground;
  // Each ray is the forward direction plus or minus t times the up direction, with w to either
  // side. The first and third are the lower corners of the picture, the others the upper ones.
  const std::array<std::array<double, 3>, 4> rays = {{
      {-w, c - s * t, -s - c * t},
      {-w, c + s * t, c * t - s},
      {w, c - s * t, -s - c * t},
      {w, c + s * t, c * t - s},
  }};
  GroundRect bounds;
  bool first = true;
  for (const auto& [dx, dy, dz] : rays) {
    double px = 0.0;
    double py = 0.0;
    // A ray that is level or rising has no ground point ahead, and one just below level would
    // divide by almost zero. Upper rays come down only when the pitch exceeds half the field of
    // view.
    if (dz < -1e-9) {
      const double along = h / -dz;
      px = x + dx * along;
      py = y + dy * along;
    } else {
      const double length = std::hypot(dx, dy);
      px = x + 400.0 * dx / length;
      py = y + 400.0 * dy / length;
    }
    // Starting from the first point keeps the origin out of the rectangle, which the zero defaults
    // of GroundRect would pull in.
    if (first) {
      bounds = {px, px, py, py};
      first = false;
    } else {
      bounds.min_x = std::min(bounds.min_x, px);
      bounds.max_x = std::max(bounds.max_x, px);
      bounds.min_y = std::min(bounds.min_y, py);
      bounds.max_y = std::max(bounds.max_y, py);
    }
  }
  return bounds;
}

CameraPlacement camera_placement(const levels::LevelContent& level, const LevelCells& cells) {
  const double columns = level.size.columns;
  const double rows = level.size.rows;
  const double angle = level.camera ? static_cast<double>(*level.camera) : 50.0;
  // Cells are centred on whole coordinates, so the box reaches half a unit past them: five columns
  // span -0.5 to 4.5 with their middle at 2.
  const CameraBox box{-0.5, columns - 0.5, -0.5, rows - 0.5, 0.0, static_cast<double>(cells.highest_block_top)};
  const double d =
      camera_fit_distance(box, cells.middle_height, angle, kCameraFieldOfView, kCameraAspect, kCameraMargin) * 1.0;
  const double a = angle * kDegrees;
  // The camera backs away from the same middle point that the fit measured from; using another
  // height here would break the fit. For a 5 by 5 level at 50 degrees, d is about 10.06, giving y
  // = 2 - 6.47 and z = 1 + 7.71.
  return {(columns - 1.0) / 2.0, (rows - 1.0) / 2.0 - d * std::cos(a), cells.middle_height + d * std::sin(a),
          angle};
}

Result<std::size_t> write_camera(EntityBuilder& builder, const CameraPlacement& placement) {
  // Both lookups come before new_entity, so a missing template leaves no half-made camera in the
  // builder.
  if (builder.named_templates == nullptr) return error("the named templates have no Camera_Control");
  const auto named = builder.named_templates->find("Camera_Control");
  if (named == builder.named_templates->end()) return error("the named templates have no Camera_Control");
  auto index = new_entity(builder, "Camera_Control", placement.x, placement.y, placement.z, true);
  if (!index) return index;
  GameEntity& camera = builder.entities[*index];
  // Erasing first matters: a look field that the named template lacks must not survive from the
  // entity's own template.
  erase_look_fields(camera.properties);
  erase_look_fields(camera.defaults);
  copy_look_fields(named->second.properties, camera.properties);
  copy_look_fields(named->second.defaults, camera.defaults);

  const double half = placement.angle * kDegrees / 2.0;
  const double s = std::sin(half);
  const double c = std::cos(half);
  static constexpr std::array<FieldDefault, 4> kOrientation = {{
      {"orientation.x", 0.0}, {"orientation.y", 0.0}, {"orientation.z", 0.0}, {"orientation.w", 1.0}}};
  // As a quaternion this is a turn by the angle about y, tipping +x downwards, followed by a
  // quarter turn about z that brings +x to +y, north. The order must match kOrientation.
  const std::array<double, 4> values = {-s * kHalfSquare, s * kHalfSquare, c * kHalfSquare, c * kHalfSquare};
  set_entity_fields(camera, kOrientation, values);
  // Has to equal kCameraFieldOfView, with which camera_placement found the distance.
  camera.properties.insert_or_assign("fov_vertical", float_value(35.0));
  return index;
}

}  // namespace tessaloom::game
