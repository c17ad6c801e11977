#include "platform/LcUSysThread.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// What the new thread needs before it runs the caller's function.
struct LcUSysThreadStart
{
    void (*m_func)(void *);
    void *m_arg;
    int m_priority;
};

// Gives the calling thread the scheduling of a priority argument. The
// classes of the original platform map to nice values of this thread; idle
// maps to the idle policy. A refusal (raising needs privilege) is ignored:
// priorities are a hint here, not a condition for running.
void ApplyPriority(int priority)
{
    static const int nice_of[7] = {19, 10, 5, 0, -5, -10, -20};
    if (priority == 0)
        return;
    if (priority == -3) {
        sched_param param{};
        param.sched_priority = 0;
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0)
            return;
    }
    // On Linux, PRIO_PROCESS with a thread id changes that thread only.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_of[priority + 3]);
}

// The calling thread's kernel id, asked for once per thread: the system
// call costs far more than the locks that ask for it. A forked child runs
// on a new thread id, so the copy of the forking thread is forgotten there.
thread_local unsigned t_thread_id = 0;

void ForgetThreadId()
{
    t_thread_id = 0;
}

int RegisterForkHandler()
{
    return pthread_atfork(nullptr, nullptr, &ForgetThreadId);
}

void *RunThread(void *data)
{
    LcUSysThreadStart start = *static_cast<LcUSysThreadStart *>(data);
    delete static_cast<LcUSysThreadStart *>(data);
    ApplyPriority(start.m_priority);
    start.m_func(start.m_arg);
    return nullptr;
}

} // namespace

int LcUSysThread::IsValidPriority(int priority)
{
    return priority >= -3 && priority <= 3;
}

int LcUSysThread::Create(void (*func)(void *), void *arg, int priority)
{
    if (m_created || func == nullptr || !IsValidPriority(priority))
        return 0;
    LcUSysThreadStart *start = new (std::nothrow) LcUSysThreadStart{func, arg, priority};
    if (start == nullptr)
        return 0;
    if (pthread_create(&m_thread, nullptr, RunThread, start) != 0) {
        delete start;
        return 0;
    }
    m_created = 1;
    return 1;
}

int LcUSysThread::WaitForCompletion()
{
    if (!m_created)
        return 0;
    m_created = 0; // the handle is closed whatever the join answers
    return pthread_join(m_thread, nullptr) == 0;
}

LcUThreadId LcUSysThread::Self()
{
    if (t_thread_id == 0) {
        static const int fork_handler = RegisterForkHandler();
        (void)fork_handler;
        t_thread_id = static_cast<unsigned>(gettid());
    }
    return LcUThreadId(t_thread_id);
}

int LcUSysThread::NumProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

void LcUSysThread::Sleep(unsigned milliseconds)
{
    timespec left;
    left.tv_sec = milliseconds / 1000;
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void LcUSysThread::Exit()
{
    pthread_exit(nullptr);
}
