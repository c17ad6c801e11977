#pragma once
// Private to the error component's sources (LcUError*.cpp): the process-wide
// lock they share and the text helpers of the log and the message boxes. Not
// part of the library's interface.

#include <cstddef>
#include <pthread.h>

namespace LcUErrorInternal
{

// Recursive, so that a handler, a log callback or a message box may post again
// on the same thread; statically initialised, so it works before main().
extern pthread_mutex_t s_lock;

class Guard
{
public:
    Guard() { pthread_mutex_lock(&s_lock); }
    ~Guard() { pthread_mutex_unlock(&s_lock); }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
};

size_t WideLength(const unsigned short *text);
// A copy of a wide text with malloc (LcUError never uses the memory manager);
// null for null.
unsigned short *CopyWide(const unsigned short *text);
// UTF-16 to UTF-8 into `out` of `size` bytes, terminated. Returns the length,
// or -1 for an unpaired surrogate or a text that does not fit.
long WideToUtf8(const unsigned short *text, char *out, size_t size);
// Writes all of text to fd, giving up on the first failed write.
void WriteAll(int fd, const char *text, size_t length);

} // namespace LcUErrorInternal
