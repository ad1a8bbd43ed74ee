#pragma once

#include <cstddef>

// Counters of the replaced global allocation functions (counting_new.cc, the target
// tests_counting_new): while `countingAllocations` is true, every `operator new` adds the bytes it
// was asked for to `allocatedBytes`, and `liveBytes` follows what the allocator holds (each
// block's usable size and its own word), its highest in `peakLiveBytes`. Only a test binary of
// its own links them.
extern bool countingAllocations;
extern std::size_t allocatedBytes;
extern long long liveBytes;
extern long long peakLiveBytes;

namespace testsupport {

// The bytes the global `operator new` is asked for while `f` runs.
template <class F>
std::size_t bytesAllocatedBy(F&& f) {
  allocatedBytes = 0;
  countingAllocations = true;
  f();
  countingAllocations = false;
  return allocatedBytes;
}

}  // namespace testsupport
