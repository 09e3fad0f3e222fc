// The size a picture is fitted to before it is encoded.
#pragma once

namespace tessaloom::screenshot {

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Within kFitBox × kFitBox, keeping the aspect: both sides scale by the
// smaller of box/width and box/height, each rounded to the nearest pixel and
// never below 1. A picture that already fits keeps its size.
PictureSize fitted_size(PictureSize picture);

}  // namespace tessaloom::screenshot
