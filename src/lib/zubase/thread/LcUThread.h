#pragma once

#include "platform/LcUSysThread.h"
#include "platform/LcUThreadId.h"

class LcUComponent;
class LcULock;

// A thread started through the base library, counted in a process-wide
// registry of running threads. Failures are posted as eERROR for the
// component "LcUThread" with the thread object as the data pointer.
//
// Priority argument of Create: -3 idle, -2 lowest, -1 below normal,
// 0 normal, 1 above normal, 2 highest, 3 time critical; any other value
// makes creation fail. Priorities are best effort: a system that refuses
// one (raising a priority needs privilege) still runs the thread.
class LcUThread
{
public:
    LcUThread();
    ~LcUThread();
    LcUThread(const LcUThread &) = delete;
    LcUThread &operator=(const LcUThread &) = delete;

    // Starts func(arg) on a new thread. 1 on success; 0 after posting
    // "LcUThread::Create - Can't create thread" (the object is then not
    // running).
    int Create(void (*func)(void *), void *arg, int priority);
    // Waits without time limit for the thread to end. 1 on success.
    int WaitForCompletion();
    int IsRunning() const { return m_running; }

    // Component "LcUThread" (depends on LcUError and LcULock).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The thread that initialised the component.
    static LcUThreadId Main();
    static LcUThreadId Self();
    static int GetNumProcessors();
    // Threads started here and not yet waited for, plus 1 for the main thread.
    static int GetNumThreads();
    static int IsMultiThreaded();
    static void SetMultiThreaded(int on);
    static void Sleep(unsigned milliseconds);
    [[noreturn]] static void Exit();

private:
    LcUSysThread m_thread;
    int m_running = 0;

    static LcUThreadId m_main;
    static int m_multi_threaded;
    static int m_num_processors;
    static int m_num_threads;
    static LcULock *m_mutex;
};
