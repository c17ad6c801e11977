#include "RlIIRRayStack.h"

#include <new>

LtStatus RlIIRRayStack::SetUp(LtNat32 overallDepth, LtNat32 mode)
{
    const uint64_t room = 2 * (uint64_t{overallDepth} + 1);
    // The overall depth is a control anyone may set; a stack beyond any
    // real ray depth is refused as out of memory rather than attempted.
    constexpr uint64_t kMostLevels = 1u << 20;
    if (room > kMostLevels)
        return 0x20000006;
    try {
        m_levels.assign(static_cast<size_t>(room), Level{});
    } catch (const std::bad_alloc &) {
        m_levels.clear();
        return 0x20000006;
    }
    m_used = m_refused = m_depth = 0;
    m_current = Level{};
    m_current.mode = mode;
    return 0;
}

void RlIIRRayStack::Release()
{
    m_levels.clear();
    m_levels.shrink_to_fit();
    m_used = m_refused = m_depth = 0;
    m_current = Level{};
}

void RlIIRRayStack::Push(LtInt32 rayKind)
{
    ++m_depth;
    if (m_refused > 0 || m_used >= m_levels.size()) {
        ++m_refused;
        return;
    }
    m_levels[m_used++] = m_current;
    m_current.parent = m_current.node;
    m_current.node = nullptr;
    m_current.rayKind = rayKind;
}

void RlIIRRayStack::Pop()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_refused > 0) {
        --m_refused;
        return;
    }
    if (m_used == 0)
        return;
    m_current = m_levels[--m_used];
}
