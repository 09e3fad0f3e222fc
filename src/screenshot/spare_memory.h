// What an encoding leaves behind once its answer is out.
#pragma once

namespace tessaloom::screenshot {

// Keeps the C library from keeping freed heap in amounts that grow with the
// encoder's buffers: by default each free of a large mapped block raises the
// size from which blocks are mapped and the unused top an arena keeps (to
// 32 and 64 MiB at most), and each of the encoder's threads has an arena of
// its own. Fixing both at their starting 128 KiB turns that off for the
// process. Called once, before the first encoding.
void stop_heap_thresholds_growing();

// Hands the C library's free heap pages back to the system: what the
// encoder's threads freed in the middle of their arenas, which no trim of an
// arena's top reaches and which the process would otherwise keep for good.
void give_back_spare_memory();

}  // namespace tessaloom::screenshot
