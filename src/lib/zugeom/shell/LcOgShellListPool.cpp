/*
 * Freed nodes form a last-in, first-out chain through their own m_next, so Alloc reuses the node
 * most recently given to Free and turns to the heap only when the chain is empty.
 */
#include "shell/LcOgShellListPool.h"

#include <mutex>
#include <new>

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

LcUComponent g_component;
// Guards the spare list; conversions on several threads share the pool.
std::mutex g_lock;
LcOgShellListPool::Node *g_spare = nullptr;
// Equals the length of the g_spare chain, so both change under one hold of g_lock: from empty, two
// Free calls and one Alloc leave 1.
int g_spareCount = 0;

void FreeSpares()
{
    std::lock_guard<std::mutex> guard(g_lock);
    while (g_spare) {
        LcOgShellListPool::Node *n = g_spare;
        g_spare = n->m_next;
        delete n;
    }
    g_spareCount = 0;
}

} // namespace

LcOgShellListPool::Node *LcOgShellListPool::Alloc(void *item)
{
    Node *n = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_spare) {
            n = g_spare;
            g_spare = n->m_next;
            --g_spareCount;
        }
    }
    // Runs after the lock is released, so a heap call doesn't hold up other threads.
    if (!n)
        n = new (std::nothrow) Node;
    if (n) {
        n->m_item = item;
        // A recycled node still points into the spare chain; as a list's new tail it must end the
        // walk.
        n->m_next = nullptr;
    }
    return n;
}

void LcOgShellListPool::Free(Node *node)
{
    if (!node)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    // Overwrites the caller's link, which is why LcOgShellList::Clear reads m_next before calling
    // Free.
    node->m_next = g_spare;
    node->m_item = nullptr;
    g_spare = node;
    ++g_spareCount;
}

void LcOgShellListPool::Initialise()
{
    if (g_component.Initialise("LcOgShellListPool", "zugeom shell/LcOgShellListPool.cpp"))
        LcUError::Initialise();
}

void LcOgShellListPool::Terminate()
{
    if (g_component.Terminate()) {
        FreeSpares();
        LcUError::Terminate();
    }
}

int LcOgShellListPool::IsInitialised()
{
    return g_component.IsInitialised();
}

int LcOgShellListPool::GetSpareCount()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_spareCount;
}
