// Counts the bytes the test program holds through operator new, so that a
// test can bound the most a piece of work held at once: a reader given a
// small hostile file must not hold many times that file. Linked into the
// unit tests alone, where it replaces the global operator new and delete.
#pragma once

#include <cstddef>

namespace tessaloom::testing {

// Measures from its construction: the most held at once above what was held
// then. One thread's work at a time; the measured work may free what it
// holds before the meter is read.
class AllocationPeak {
 public:
  AllocationPeak();
  std::size_t bytes() const;

 private:
  std::size_t start_;
};

// While it lives, an allocation that would hold more than `bytes` above what
// was held at its construction throws std::bad_alloc, as on a machine
// whose memory runs out there. One at a time.
class AllocationCeiling {
 public:
  explicit AllocationCeiling(std::size_t bytes);
  ~AllocationCeiling();
  AllocationCeiling(const AllocationCeiling&) = delete;
  AllocationCeiling& operator=(const AllocationCeiling&) = delete;
};

}  // namespace tessaloom::testing
