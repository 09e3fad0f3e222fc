// A build context of hand-made templates, small enough to work every expected
// entity by hand: each template carries the fields that a conversion rule
// drops, keeps or replaces.
#pragma once

#include "game/conversion/level_build.h"

namespace tessaloom::testing {

game::BuildContext conversion_context();

}  // namespace tessaloom::testing
