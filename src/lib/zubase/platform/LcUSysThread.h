#pragma once

#include <pthread.h>

#include "platform/LcUThreadId.h"

// One system thread. Create starts it running func(arg); WaitForCompletion
// joins it and releases the handle. Priorities -3 (idle) to 3 (time
// critical) are applied on a best-effort basis: a system that refuses a
// priority (raising one needs privilege) does not make creation fail; a
// priority outside -3..3 does.
class LcUSysThread
{
public:
    LcUSysThread() = default;
    ~LcUSysThread() = default;
    LcUSysThread(const LcUSysThread &) = delete;
    LcUSysThread &operator=(const LcUSysThread &) = delete;

    int Create(void (*func)(void *), void *arg, int priority);
    // Waits without time limit for the thread to end, then closes the handle.
    int WaitForCompletion();

    static LcUThreadId Self();
    static int NumProcessors();
    static void Sleep(unsigned milliseconds);
    // Ends the calling thread (exit code 0). Never returns.
    [[noreturn]] static void Exit();

    // Whether the priority argument is one of -3..3.
    static int IsValidPriority(int priority);

private:
    pthread_t m_thread;
    int m_created = 0;
};
