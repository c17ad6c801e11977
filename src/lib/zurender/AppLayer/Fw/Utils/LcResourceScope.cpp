/*
 * Keeps one current folder pointer per thread, which nested scopes save and put back in reverse
 * order, and one process-wide folder, registered once under a lock and read without it.
 */
#include "Utils/LcResourceScope.h"

#include <atomic>
#include <mutex>
#include <string>

namespace
{
thread_local const char *t_current = "";
std::mutex g_lock;
std::string g_registered;
std::atomic<const char *> g_handle{nullptr};
} // namespace

LcResourceScope::LcResourceScope() : m_saved(t_current)
{
    const char *folder = g_handle.load(std::memory_order_acquire);
    t_current = folder ? folder : "";
}

LcResourceScope::~LcResourceScope()
{
    t_current = m_saved;
}

const char *LcResourceScope::Current()
{
    return t_current;
}

unsigned LfSetResourceHandle(const char *folder)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_handle.load())
        return 16;
    if (!folder)
        return 0;
    // The string must be complete before its pointer is stored: readers skip the lock and rely on
    // this release store.
    g_registered = folder;
    g_handle.store(g_registered.c_str(), std::memory_order_release);
    return 0;
}

const char *LfGetResourceHandle()
{
    return g_handle.load(std::memory_order_acquire);
}
