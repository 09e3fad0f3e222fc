// The level's camera: south of the level looking north and down at the
// level's angle, pulled back until the whole level box fits the view, with
// the picture settings every converted level shares.
#pragma once

#include <string_view>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

struct CameraBox {
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0, z0 = 0.0, z1 = 0.0;
};

struct CameraPlacement {
  double x = 0.0, y = 0.0, z = 0.0;
  double angle = 50.0;  // degrees of downward pitch
};

// What the camera sees of the ground, as an axis-aligned rectangle.
struct GroundRect {
  double min_x = 0.0, max_x = 0.0, min_y = 0.0, max_y = 0.0;
};

inline constexpr double kCameraFieldOfView = 35.0;
inline constexpr double kCameraAspect = 16.0 / 9.0;
inline constexpr double kCameraMargin = 0.88;
inline constexpr double kDegrees = 0.017453292519943295;

// The smallest distance along the view at which every corner of the box is
// inside the view; never negative.
double camera_fit_distance(const CameraBox& box, double target_height, double angle, double field_of_view,
                           double aspect, double margin);

// The rectangle on z = ground that the view's four corner rays reach; a ray
// that never comes down counts as 400 units out in its direction.
GroundRect camera_ground_footprint(double x, double y, double z, double angle, double field_of_view,
                                  double width_factor, double ground);

// Whether a camera field is one of the shared picture settings.
bool is_camera_look_field(std::string_view name);

CameraPlacement camera_placement(const levels::LevelContent& level, const LevelCells& cells);

// Makes the Camera_Control at the placement, its look fields taken from the
// named template.
Result<std::size_t> write_camera(EntityBuilder& builder, const CameraPlacement& placement);

}  // namespace tessaloom::game
