#include "screenshot/spare_memory.h"

#include <malloc.h>

namespace tessaloom::screenshot {
namespace {

// The C library's starting values of both, which setting them keeps from moving.
constexpr int kThreshold = 128 * 1024;

}  // namespace

void stop_heap_thresholds_growing() {
  // Blocks this large and up are mapped on their own and unmapped when freed.
  mallopt(M_MMAP_THRESHOLD, kThreshold);
  mallopt(M_TRIM_THRESHOLD, kThreshold);
}

void give_back_spare_memory() { malloc_trim(0); }

}  // namespace tessaloom::screenshot
