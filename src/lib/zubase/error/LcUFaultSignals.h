#pragma once
// LcUFaultSignals: the one process-wide handler of SIGSEGV, SIGBUS, SIGFPE and
// SIGILL. It runs on an alternate signal stack and sends a fault either back
// to the innermost LcUExceptionHandler::Try of the faulting thread, or to the
// crash-dump writer when a dump path is set, or - when neither wants it - on
// to the handling that was in place before (the system's default).
//
// The handler is installed while someone needs it: the crash-dump setting,
// and each running Try, hold one count each.

#include <csetjmp>
#include <cstdint>

class LcUFaultSignals
{
public:
    // The landing place of one running Try on its thread.
    struct Frame
    {
        sigjmp_buf m_jump;
        Frame *m_prev;
        uintptr_t m_stack_low;        // lowest address of the thread's stack, 0 if unknown
        volatile unsigned m_code;     // set by the handler before it jumps back
        const void *volatile m_where; // instruction address of the fault
    };

    static void Acquire();
    static void Release();

    // Makes sure the calling thread has an alternate signal stack.
    static void EnsureAltStack();

    // The innermost frame of the calling thread (thread-local).
    static void PushFrame(Frame *frame);
    static void PopFrame(Frame *frame);

    // The lowest address of the calling thread's stack, 0 when unknown.
    static uintptr_t StackLow();
};
