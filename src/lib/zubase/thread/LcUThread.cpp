/*
 * Starts and joins system threads and keeps a process-wide count of them that begins at 1 for the
 * main thread. Create raises the count and WaitForCompletion lowers it, both under a mutex that
 * Initialise allocates and Terminate deletes. While there is no mutex, threads can still be
 * started and joined but are not counted. Initialise has to run on the thread that Main is to
 * report.
 */
#include "thread/LcUThread.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "thread/LcUCritical.h"
#include "thread/LcULock.h"

namespace
{
constinit LcUComponent s_thread_component;
}

LcUThreadId LcUThread::m_main;
int LcUThread::m_multi_threaded = 0;
int LcUThread::m_num_processors = 1;
int LcUThread::m_num_threads = 1;
LcULock *LcUThread::m_mutex = nullptr;

LcUComponent *LcUThread::GetComponent()
{
    return &s_thread_component;
}

int LcUThread::Initialise()
{
    LcUComponent::Start start(&s_thread_component, "LcUThread", nullptr);
    if (!start.IsFirst())
        return 1;
    LcUError::Initialise();
    LcULock::Initialise();
    m_main = LcUSysThread::Self();
    m_multi_threaded = 1;
    m_num_processors = LcUSysThread::NumProcessors();
    m_mutex = new LcULock;
    return 1;
}

int LcUThread::Terminate()
{
    if (!s_thread_component.Terminate())
        return 0;
    // The mutex goes before LcULock and LcUError are stopped, the reverse of Initialise. The null
    // pointer then tells the counting code to skip the count.
    delete m_mutex;
    m_mutex = nullptr;
    LcULock::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcUThread::IsInitialised()
{
    return s_thread_component.IsInitialised();
}

LcUThread::LcUThread() = default;

LcUThread::~LcUThread()
{
    // The handle is left alone: the thread may still use this object's data.
    if (m_running)
        LcUError::Post(LcUError::eERROR, GetComponent(), 2, this,
                       "LcUThread::~LcUThread - Thread still running");
}

// Counts the thread before it starts, so that it can already see itself in
// GetNumThreads, and takes the count back when it could not be started.
int LcUThread::Create(void (*func)(void *), void *arg, int priority)
{
    if (m_mutex != nullptr) {
        LcUCritical hold(*m_mutex);
        ++m_num_threads;
    }
    // m_running is tested first, so a second Create on a running object never reaches m_thread.
    // The count raised above is taken back, for example 2 to 3 to 2.
    if (m_running || !m_thread.Create(func, arg, priority)) {
        if (m_mutex != nullptr) {
            LcUCritical hold(*m_mutex);
            --m_num_threads;
        }
        LcUError::Post(LcUError::eERROR, GetComponent(), 0, this, "LcUThread::Create - Can't create thread");
        return 0;
    }
    m_running = 1;
    return 1;
}

int LcUThread::WaitForCompletion()
{
    int ok = m_thread.WaitForCompletion();
    if (!ok)
        LcUError::Post(LcUError::eERROR, GetComponent(), 1, this,
                       "LcUThread::WaitForCompletion - Wait failed");
    if (m_running && m_mutex != nullptr) {
        LcUCritical hold(*m_mutex);
        // A thread created before the mutex existed was never counted; the floor keeps the main
        // thread's 1 when such a thread is waited for later.
        if (m_num_threads > 1)
            --m_num_threads;
    }
    m_running = 0;
    return ok;
}

LcUThreadId LcUThread::Main()
{
    return m_main;
}

LcUThreadId LcUThread::Self()
{
    return LcUSysThread::Self();
}

int LcUThread::GetNumProcessors()
{
    return m_num_processors;
}

int LcUThread::GetNumThreads()
{
    if (!IsInitialised() || m_mutex == nullptr)
        return 1;
    LcUCritical hold(*m_mutex);
    return m_num_threads;
}

int LcUThread::IsMultiThreaded()
{
    return m_multi_threaded;
}

void LcUThread::SetMultiThreaded(int on)
{
    m_multi_threaded = on;
}

void LcUThread::Sleep(unsigned milliseconds)
{
    LcUSysThread::Sleep(milliseconds);
}

void LcUThread::Exit()
{
    LcUSysThread::Exit();
}
