/*
 * Wraps malloc and free with a countdown that can force failure.
 */
#include "platform/heap.h"

#include <cstdlib>

namespace casepad {

namespace {
// Successes still allowed; -1 means no limit, 0 fails every request.
long allocations_left = -1;
}

void* heap_alloc(std::size_t bytes) {
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    return std::malloc(bytes);
}

void heap_free(void* block) { std::free(block); }

void heap_fail_after(long after) { allocations_left = after < 0 ? -1 : after; }

}  // namespace casepad
