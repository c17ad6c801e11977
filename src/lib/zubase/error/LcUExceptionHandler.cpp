// Runs a body under protection against processor faults.

#include "error/LcUExceptionHandler.h"

#include <cfenv>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "error/LcUError.h"
#include "error/LcUFaultSignals.h"
#include "platform/LcUSanitizers.h"

#if defined(TK_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace
{

const char kInfo[] = "LcUExceptionHandler.cpp 1.0";

LcUComponent s_component;

thread_local LcUException t_last;

} // namespace

int LcUExceptionHandler::Try()
{
    LcUFaultSignals::Frame frame;
    frame.m_prev = nullptr;
    frame.m_stack_low = LcUFaultSignals::StackLow();
    frame.m_code = 0;
    frame.m_where = nullptr;
    fenv_t environment;
    fegetenv(&environment);
    LcUFaultSignals::EnsureAltStack();
    LcUFaultSignals::Acquire();

    volatile int caught = 0;
    if (sigsetjmp(frame.m_jump, 1) == 0) {
        LcUFaultSignals::PushFrame(&frame);
        try {
            IRun();
        } catch (const LcUException &e) {
            t_last = e;
            caught = 1;
        } catch (...) {
            t_last = LcUException(0, nullptr);
            caught = 1;
        }
        LcUFaultSignals::PopFrame(&frame);
    } else {
        // Back from the fault handler, which left IRun's frames behind and
        // already took this frame off the thread's chain.
#if defined(TK_ASAN)
        // The abandoned frames' stack is still marked in the sanitizer's shadow.
        __asan_handle_no_return();
#endif
        t_last = LcUException(frame.m_code, frame.m_where);
        caught = 1;
    }
    LcUFaultSignals::Release();

    if (caught) {
        if (t_last.code() == LcUException::eSTACK_OVERFLOW)
            FixStack();
        fesetenv(&environment);
        IRecover();
    }
    return caught;
}

LcUException LcUExceptionHandler::LastException()
{
    return t_last;
}

// After an overflow the abandoned part of the stack is still committed: give
// those pages back, from the start of the stack mapping up to a little below
// the current position. The guard below the stack is left as it is, so the
// next overflow faults again.
void LcUExceptionHandler::FixStack()
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    volatile char marker = 0;
    const uintptr_t here = reinterpret_cast<uintptr_t>(&marker);

    // The mapping that holds the current stack position.
    FILE *maps = fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return;
    uintptr_t begin = 0;
    char line[512];
    while (fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long low = 0, high = 0;
        if (sscanf(line, "%llx-%llx", &low, &high) == 2 && low <= here && here < high) {
            begin = static_cast<uintptr_t>(low);
            break;
        }
    }
    fclose(maps);
    if (begin == 0)
        return;
    uintptr_t end = (here & ~(page - 1));
    if (end < begin + 4 * page)
        return;
    end -= 2 * page;
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
}

void LcUExceptionHandler::Initialise()
{
    if (s_component.Initialise("LcUExceptionHandler", kInfo))
        LcUError::Initialise();
}

void LcUExceptionHandler::Terminate()
{
    if (s_component.Terminate())
        LcUError::Terminate();
}

int LcUExceptionHandler::IsInitialised()
{
    return s_component.IsInitialised();
}
