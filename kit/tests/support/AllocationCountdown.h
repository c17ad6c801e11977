// The kit's allocator wrapped for the programs that link the kit's objects
// with -Wl,--wrap=LiAllocate: every allocation passes on to the real one
// but the n-th after a test sets the countdown to n, which fails. The
// countdown reads 0 afterwards when that allocation was reached. With
// -Wl,--wrap=malloc the kit's own calls of malloc (the blocks of its record
// pools) have a countdown of their own.
#pragma once

#include <cstddef>

extern long g_allocationCountdown;

extern "C" void *__real_LiAllocate(size_t size);
extern "C" void *__wrap_LiAllocate(size_t size);

extern long g_mallocCountdown;

extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size);
