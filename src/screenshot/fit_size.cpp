/*
 * Shrinks a size into the square box with one scale for both sides.
 */
#include "screenshot/fit_size.h"

#include <algorithm>
#include <cmath>

#include "screenshot/limits.h"

namespace tessaloom::screenshot {

PictureSize fitted_size(PictureSize picture) {
  if (picture.width <= kFitBox && picture.height <= kFitBox) return picture;
  const double scale = std::min(static_cast<double>(kFitBox) / picture.width,
                                static_cast<double>(kFitBox) / picture.height);
  const auto side = [scale](int length) {
    // 700 × 3000 scales by 640/3000 to 149.3 and 640, so 149 × 640; 3000 × 1 would lose its height
    // without the 1.
    return std::max(1, static_cast<int>(std::lround(length * scale)));
  };
  return {side(picture.width), side(picture.height)};
}

}  // namespace tessaloom::screenshot
