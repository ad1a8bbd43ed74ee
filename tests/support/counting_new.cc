// Global allocation functions that count the bytes asked for while counting is on.
#include "tests/support/counting_new.h"

#include <cstddef>
#include <cstdlib>
#include <new>

bool countingAllocations = false;
std::size_t allocatedBytes = 0;

void* operator new(std::size_t n) {
  if (countingAllocations) allocatedBytes += n;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
