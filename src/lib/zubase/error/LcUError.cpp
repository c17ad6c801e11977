// The error component itself: its counted start-up, the process-wide lock
// and the list of initialised components. Posting, the log, message boxes,
// the exit path and crash dumps live in the other LcUError*.cpp files.

#include "error/LcUError.h"

#include <cstdio>
#include <ctime>
#include <pthread.h>

#include "error/LcUErrorInternal.h"
#include "platform/LcUSysProcess.h"

// Keeps the linked list of component records and runs the counted start and end of the error
// component itself. Linking and unlinking expect the caller to hold the process-wide lock, while
// the lookups take it themselves. The first Initialise clears handlers and dump settings before it
// logs facts about the process, so handlers must be registered after it. The last Terminate logs
// and unlinks the records still listed.
pthread_mutex_t LcUErrorInternal::s_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

using LcUErrorInternal::Guard;

namespace
{

const char kInfo[] = "LcUError.cpp 1.0";

LcUComponent s_component;

// Ends of the list, in order of first start; both are null when it is empty.
LcUComponent *s_first = nullptr;
LcUComponent *s_last = nullptr;

} // namespace

// ---------------------------------------------------------------- lock, list

void LcUError::Lock()
{
    pthread_mutex_lock(&LcUErrorInternal::s_lock);
}

void LcUError::Unlock()
{
    pthread_mutex_unlock(&LcUErrorInternal::s_lock);
}

void LcUError::LinkComponent(LcUComponent *component)
{
    component->m_next = nullptr;
    component->m_prev = s_last;
    if (s_last != nullptr)
        s_last->m_next = component;
    else
        s_first = component;
    s_last = component;
}

void LcUError::UnlinkComponent(LcUComponent *component)
{
    // Only a record that is in the list may be unlinked: a copy of a record
    // carries the links of the original.
    bool listed = false;
    for (LcUComponent *c = s_first; c != nullptr; c = c->m_next) {
        if (c == component) {
            listed = true;
            break;
        }
    }
    if (listed) {
        if (component->m_prev != nullptr)
            component->m_prev->m_next = component->m_next;
        else
            s_first = component->m_next;
        if (component->m_next != nullptr)
            component->m_next->m_prev = component->m_prev;
        else
            s_last = component->m_prev;
    }
    // Done for an unlisted record too, so that a copy does not keep pointing at the neighbours of
    // its original.
    component->m_next = nullptr;
    component->m_prev = nullptr;
}

LcUComponent *LcUError::FindComponent(const char *name)
{
    if (name == nullptr)
        return nullptr;
    Guard guard;
    // With two records of the same name, the one started first is found.
    for (LcUComponent *c = s_first; c != nullptr; c = c->m_next) {
        if (c->IsName(name))
            return c;
    }
    return nullptr;
}

LcUComponent *LcUError::GetFirstComponent()
{
    Guard guard;
    return s_first;
}

LcUComponent *LcUError::GetLastComponent()
{
    Guard guard;
    return s_last;
}

const LcUComponent *LcUError::GetComponent()
{
    return &s_component;
}

// ---------------------------------------------------------------- component

void LcUError::Initialise()
{
    // The scope lasts until the function returns, so another thread's first use waits until the
    // log lines below are written.
    LcUComponent::Start start(&s_component, "LcUError", kInfo);
    if (!start.IsFirst())
        return;
    {
        Guard guard;
        SetHandler(nullptr, -1, nullptr);
        // The any-severity slot cleared above is separate from these six, so each needs its own
        // call.
        for (int severity = eERROR; severity <= eINFO; ++severity)
            SetHandler(nullptr, severity, nullptr);
        SetForceExitCB(nullptr);
    }
    SetDumpOnUnhandledException(nullptr, 1, 0, nullptr, nullptr);

    char path[4096];
    if (LcUSysProcess::ExecutablePath(path, sizeof path))
        Log("Executable: %s\n", path);
    Log("Process Id: %d\n\n", LcUSysProcess::ProcessId());
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm utc;
    gmtime_r(&now.tv_sec, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024/1.
    Log("UTC Date: %d/%d/%d %d:%d:%d.%d\n", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
        utc.tm_min, utc.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    struct timespec tick;
    clock_gettime(CLOCK_MONOTONIC, &tick);
    // Multiplied in 64 bits, then cut to 32: 12 s and 345,678,901 ns give 12345, and the value
    // wraps after about 49.7 days.
    unsigned ticks = static_cast<unsigned>(static_cast<unsigned long long>(tick.tv_sec) * 1000u +
                                           static_cast<unsigned long long>(tick.tv_nsec) / 1000000u);
    Log("Windows Tick Count: %u\n", ticks);
}

void LcUError::Terminate()
{
    if (!s_component.Terminate())
        return;
    Guard guard;
    while (s_first != nullptr) {
        LcUComponent *c = s_first;
        Log("*** Component %s still initialised\n", c->m_name ? c->m_name : "");
        c->DeleteHandlers();
        // Moves s_first on to the next record, which is what ends the loop.
        UnlinkComponent(c);
    }
}

int LcUError::IsInitialised()
{
    return s_component.IsInitialised();
}
