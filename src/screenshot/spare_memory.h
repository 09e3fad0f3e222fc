// What an encoding leaves behind once its answer is out.
#pragma once

namespace tessaloom::screenshot {

// Hands the C library's free heap pages back to the system. The encoder
// spreads each picture over threads of its own, each allocating in its own
// arena, and the library keeps what they free for reuse: megabytes an arena,
// tens of arenas, held for as long as the program runs although the next
// screenshot may be minutes away.
void give_back_spare_memory();

}  // namespace tessaloom::screenshot
