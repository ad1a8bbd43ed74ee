// Global allocation functions that count, while counting is on, the bytes asked for and the
// bytes the allocator holds: each block's usable size and the allocator's own word before it,
// as the process's heap grows by them.
#include "tests/support/counting_new.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

bool countingAllocations = false;
std::size_t allocatedBytes = 0;
long long liveBytes = 0;
long long peakLiveBytes = 0;

namespace {
long long held(void* p) { return static_cast<long long>(malloc_usable_size(p) + sizeof(std::size_t)); }
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  if (countingAllocations) {
    allocatedBytes += n;
    liveBytes += held(p);
    peakLiveBytes = std::max(peakLiveBytes, liveBytes);
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (countingAllocations && p != nullptr) liveBytes -= held(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
