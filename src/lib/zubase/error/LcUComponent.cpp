// The counted registration of a component with LcUError.

#include "error/LcUComponent.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "error/LcUError.h"

namespace
{

// Guards every component's starting state; made on first need and never
// destroyed, so that starts and ends during the process's exit find it.
std::mutex &StartLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

// Signalled whenever a start ends.
std::condition_variable &StartEnded()
{
    static std::condition_variable *ended = new std::condition_variable;
    return *ended;
}

// A mark of the calling thread: the address of its own variable.
const void *ThisThread()
{
    static thread_local char mark;
    return &mark;
}

} // namespace

int LcUComponent::Initialise(const char *name, const char *info)
{
    LcUError::Lock();
    int first = 0;
    if (m_count == 0) {
        if (info != nullptr)
            LcUError::Log("Init: %s (%s)\n", name ? name : "", info);
        else
            LcUError::Log("Init: %s\n", name ? name : "");
        m_name = name;
        m_info = info;
        LcUError::LinkComponent(this);
        m_count = 1;
        first = 1;
    } else {
        ++m_count;
    }
    LcUError::Unlock();
    return first;
}

int LcUComponent::BeginInitialise(const char *name, const char *info)
{
    const void *self = ThisThread();
    std::unique_lock<std::mutex> hold(StartLock());
    StartEnded().wait(hold, [&] { return !m_starting || m_starter == self; });
    int first = Initialise(name, info);
    if (first) {
        m_starting = 1;
        m_starter = self;
    }
    return first;
}

void LcUComponent::EndInitialise()
{
    {
        std::lock_guard<std::mutex> hold(StartLock());
        m_starting = 0;
        m_starter = nullptr;
    }
    StartEnded().notify_all();
}

int LcUComponent::Terminate()
{
    LcUError::Lock();
    int last = 0;
    if (m_count != 0 && --m_count == 0) {
        if (m_info != nullptr)
            LcUError::Log("Term: %s (%s)\n", m_name ? m_name : "", m_info);
        else
            LcUError::Log("Term: %s\n", m_name ? m_name : "");
        DeleteHandlers();
        LcUError::UnlinkComponent(this);
        last = 1;
    }
    LcUError::Unlock();
    return last;
}

int LcUComponent::IsName(const char *name) const
{
    return m_name != nullptr && name != nullptr && strcmp(m_name, name) == 0;
}

void LcUComponent::DeleteHandlers()
{
    m_any_handler = nullptr;
    for (auto &handler : m_severity_handler)
        handler = nullptr;
    while (m_id_handlers != nullptr) {
        IdHandler *next = m_id_handlers->m_next;
        free(m_id_handlers);
        m_id_handlers = next;
    }
}
