// The process-wide fault-signal handler: back to Try, into a crash dump, or on
// to the handling that was there before.

#include "error/LcUFaultSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "error/LcUCrashDump.h"
#include "error/LcUError.h"
#include "error/LcUException.h"

namespace
{

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = 4;

struct sigaction s_previous[kSignalCount];
int s_install_count = 0;
pthread_mutex_t s_install_lock = PTHREAD_MUTEX_INITIALIZER;

// The thread that is writing the crash dump, 0 when none.
std::atomic<long> s_dumping_thread{0};

// Read by the signal handler: initial-exec TLS needs no allocation on access.
thread_local LcUFaultSignals::Frame *t_frame __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local uintptr_t t_stack_low __attribute__((tls_model("initial-exec"))) = 0;

// The alternate signal stack this library made for a thread, freed at thread exit.
constexpr size_t kAltStackSize = 128 * 1024;
constexpr size_t kMinAltStackSize = 16 * 1024;

struct AltStack
{
    void *m_memory = nullptr;

    ~AltStack()
    {
        if (m_memory == nullptr)
            return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory &&
            !(current.ss_flags & SS_ONSTACK)) {
            stack_t off = {};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(m_memory, kAltStackSize);
        m_memory = nullptr;
    }
};

thread_local AltStack t_alt_stack;

int SignalIndex(int signal)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signal)
            return i;
    }
    return -1;
}

uintptr_t StackPointerOf(const void *context)
{
    const auto *uc = static_cast<const ucontext_t *>(context);
    if (uc == nullptr)
        return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    return 0;
#endif
}

uintptr_t InstructionPointerOf(const void *context)
{
    const auto *uc = static_cast<const ucontext_t *>(context);
    if (uc == nullptr)
        return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// A SIGSEGV is a stack overflow when it hit the stack's end: close to the
// stack pointer, or just below the lowest address of the thread's stack.
bool IsStackOverflow(int signal, uintptr_t address, uintptr_t sp, uintptr_t stackLow)
{
    if (signal != SIGSEGV || address == 0)
        return false;
    const uintptr_t window = 64 * 1024;
    if (sp != 0 && address + window >= sp && address <= sp + window)
        return true;
    if (stackLow != 0 && address < stackLow + 2 * 4096 && address + (1u << 20) >= stackLow)
        return true;
    return false;
}

// Hands the fault to whatever handled this signal before us (the system's
// default action unless someone else had a handler).
void ContinueSearch(int signal, const siginfo_t *info)
{
    int index = SignalIndex(signal);
    if (index >= 0)
        sigaction(signal, &s_previous[index], nullptr);
    else
        ::signal(signal, SIG_DFL);
    // A real fault happens again when the handler returns; a signal that was
    // sent (kill, raise) must be sent again.
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
}

void FaultHandler(int signal, siginfo_t *info, void *context)
{
    int saved_errno = errno;
    uintptr_t address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    uintptr_t sp = StackPointerOf(context);
    uintptr_t pc = InstructionPointerOf(context);

    LcUFaultSignals::Frame *frame = t_frame;
    bool overflow = IsStackOverflow(signal, address, sp, frame ? frame->m_stack_low : t_stack_low);
    unsigned code = LcUException::CodeFromSignal(signal, info ? info->si_code : 0, overflow);

    if (frame != nullptr) {
        // Back to the innermost Try of this thread; the frame is used up.
        t_frame = frame->m_prev;
        frame->m_code = code;
        frame->m_where = reinterpret_cast<const void *>(pc ? pc : address);
        siglongjmp(frame->m_jump, 1);
    }

    const LcUCrashDump::Settings &settings = LcUCrashDump::s_settings;
    if (settings.m_path[0] != '\0') {
        long self = static_cast<long>(syscall(SYS_gettid));
        long expected = 0;
        if (s_dumping_thread.compare_exchange_strong(expected, self)) {
            if (settings.m_before == nullptr || settings.m_before(settings.m_path)) {
                if (LcUCrashDump::Write(settings.m_path, settings.m_include_log, settings.m_type, signal,
                                        info ? info->si_code : 0, code, info ? info->si_addr : nullptr,
                                        context)) {
                    if (settings.m_after != nullptr)
                        settings.m_after(settings.m_path);
                    LcUError::ForceExit();
                }
            }
        } else if (expected != self) {
            // Another thread is writing the dump and will end the process.
            for (;;)
                pause();
        }
    }
    ContinueSearch(signal, info);
    errno = saved_errno;
}

} // namespace

void LcUFaultSignals::Acquire()
{
    pthread_mutex_lock(&s_install_lock);
    if (s_install_count++ == 0) {
        // backtrace() loads its unwinder on first use; do that here, not in
        // the signal handler.
        void *warm[2];
        backtrace(warm, 2);
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = FaultHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &action, &s_previous[i]);
    }
    pthread_mutex_unlock(&s_install_lock);
}

void LcUFaultSignals::Release()
{
    pthread_mutex_lock(&s_install_lock);
    if (s_install_count > 0 && --s_install_count == 0) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &s_previous[i], nullptr);
    }
    pthread_mutex_unlock(&s_install_lock);
}

void LcUFaultSignals::EnsureAltStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kMinAltStackSize)
        return; // keep the one in place (a sanitizer's, or ours)
    if (t_alt_stack.m_memory != nullptr)
        return;
    void *memory =
        mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    t_alt_stack.m_memory = memory;
}

void LcUFaultSignals::PushFrame(Frame *frame)
{
    frame->m_prev = t_frame;
    t_frame = frame;
}

void LcUFaultSignals::PopFrame(Frame *frame)
{
    if (t_frame == frame)
        t_frame = frame->m_prev;
}

uintptr_t LcUFaultSignals::StackLow()
{
    if (t_stack_low != 0)
        return t_stack_low;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void *low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0)
        t_stack_low = reinterpret_cast<uintptr_t>(low);
    pthread_attr_destroy(&attr);
    return t_stack_low;
}
