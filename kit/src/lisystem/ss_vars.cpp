// The system module's process-wide records and the lock-free dispatch cache.
#include "ss_state.h"

RlSystemState *g_rlState = nullptr;
RlModuleRegistry *g_rlRegistry = nullptr;

LtFunc RlDispatchCache::Lookup(LtNat32 code) const
{
    uint32_t before = m_sequence.load(std::memory_order_acquire);
    if (before & 1u)
        return nullptr;
    LtNat32 cachedCode = m_code.load(std::memory_order_relaxed);
    LtFunc function = m_function.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_sequence.load(std::memory_order_relaxed) != before || cachedCode != code)
        return nullptr;
    return function;
}

void RlDispatchCache::Store(LtNat32 code, LtFunc function)
{
    uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
    // Another thread refilling the cache at the same moment wins; this one skips.
    if ((sequence & 1u) ||
        !m_sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_acq_rel))
        return;
    m_code.store(code, std::memory_order_relaxed);
    m_function.store(function, std::memory_order_relaxed);
    m_sequence.store(sequence + 2, std::memory_order_release);
}

void RlDispatchCache::Clear()
{
    Store(0, nullptr);
}

char *RlThreadBuffer(int kind, size_t size)
{
    // Result buffers of the printers: one per thread and kind, so a text
    // another thread makes never overwrites this thread's result.
    thread_local char buffers[5][1024];
    (void)size;
    return buffers[kind];
}

RlCLocaleScope::RlCLocaleScope()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    m_previous = c ? uselocale(c) : nullptr;
}

RlCLocaleScope::~RlCLocaleScope()
{
    if (m_previous)
        uselocale(m_previous);
}
