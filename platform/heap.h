// Heap memory for saved windows, with a seam that lets tests make it run out.
#pragma once

#include <cstddef>

namespace casepad {

// nullptr when memory is exhausted.
void* heap_alloc(std::size_t bytes);
void heap_free(void* block);

// Tests: the next `after` allocations succeed, every later one fails.
// A negative value turns failure off.
void heap_fail_after(long after);

}  // namespace casepad
