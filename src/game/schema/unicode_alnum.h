// Whether a code point counts as a letter or digit in type names: Unicode's
// Alphabetic property or a Number category, not the C locale's isalnum.
#pragma once

namespace tessaloom::game {

bool is_unicode_alnum(char32_t c);

}  // namespace tessaloom::game
