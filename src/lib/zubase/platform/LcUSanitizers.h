#pragma once

// Which sanitizer the code is built under, for GCC (which names it with a
// macro) and Clang (which answers __has_feature): TK_ASAN for the address
// sanitizer, TK_TSAN for the thread sanitizer, TK_MSAN for the memory
// sanitizer. Code that must act otherwise under one (the address
// sanitizer's own signal handlers, its allocator across fork) tests these.

#if defined(__SANITIZE_ADDRESS__)
#define TK_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TK_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(TK_ASAN)
#define TK_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(TK_TSAN)
#define TK_TSAN 1
#endif
#if __has_feature(memory_sanitizer)
#define TK_MSAN 1
#endif
#endif
