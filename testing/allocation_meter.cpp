#include "testing/allocation_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> most{0};
// What may be held at most while a ceiling lives; none when zero.
std::atomic<std::size_t> ceiling{0};

void* counted(std::size_t size) {
  const std::size_t limit = ceiling.load(std::memory_order_relaxed);
  if (limit != 0 && held.load(std::memory_order_relaxed) + size > limit) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) return nullptr;
  const std::size_t now = held.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t seen = most.load(std::memory_order_relaxed);
  while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return p;
}

void uncounted(void* p) {
  if (p == nullptr) return;
  held.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

// The library's array and sized forms end in these. Its nothrow forms do
// too, but a sanitizer's runtime brings nothrow forms of its own that don't
// (the sorts' temporary buffers take them), so those are replaced as well:
// every block is then taken and given back by the same pair.
void* operator new(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace tessaloom::testing {

AllocationPeak::AllocationPeak() : start_(held.load()) { most.store(start_); }

AllocationCeiling::AllocationCeiling(std::size_t bytes) { ceiling.store(held.load() + bytes); }

AllocationCeiling::~AllocationCeiling() { ceiling.store(0); }

std::size_t AllocationPeak::bytes() const {
  const std::size_t peak = most.load();
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace tessaloom::testing
