// Text read out of the game's executable is UTF-8 only by convention; bad
// sequences are replaced rather than refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_check.h"
#include "common/utf8_lossy.h"

namespace tessaloom::game {

// Decodes UTF-8, replacing each maximal ill-formed subpart with one U+FFFD
// (the Unicode Standard's recommended practice, section 3.9): a lead byte and
// the valid continuation bytes after it that cannot be completed count as one
// subpart, and every other stray byte counts alone. So "\xE2\x82" is one
// U+FFFD, "\xFF\xFE" is two.
using tessaloom::decode_utf8_lossy;

// Whether the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
using tessaloom::is_valid_utf8;

std::string encode_utf8(std::u32string_view text);

}  // namespace tessaloom::game
