#include "Utils/LcResourceScope.h"

#include <mutex>

namespace
{
thread_local std::string t_current;
std::mutex g_lock;
std::string g_registered;
bool g_hasRegistered = false;
} // namespace

LcResourceScope::LcResourceScope() : m_saved(t_current)
{
    const char *folder = LfGetResourceHandle();
    t_current = folder ? folder : "";
}

LcResourceScope::~LcResourceScope()
{
    t_current = m_saved;
}

const std::string &LcResourceScope::Current()
{
    return t_current;
}

unsigned LfSetResourceHandle(const char *folder)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_hasRegistered)
        return 16;
    g_registered = folder ? folder : "";
    g_hasRegistered = folder != nullptr;
    return 0;
}

const char *LfGetResourceHandle()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_hasRegistered ? g_registered.c_str() : nullptr;
}
