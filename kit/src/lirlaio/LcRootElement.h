// A cursor over the values handed up to an archive's root element, which
// the object-level reads take one by one.
#pragma once

#include "LcValueRing.h"

class LcRootElement : public LcRLObject
{
public:
    // Takes over the ring (none: an empty root).
    explicit LcRootElement(LcValueRing *ring) : m_ring(ring), m_current(ring ? ring->Head() : nullptr)
    {
        m_done = m_current == nullptr;
    }
    ~LcRootElement() override { delete m_ring; }
    LcRootElement(const LcRootElement &) = delete;
    LcRootElement &operator=(const LcRootElement &) = delete;
    // Takes the record under the cursor out of the ring and moves on;
    // a record with code -1 once the cursor is done.
    RlArchiveValue Next();
    // The record under the cursor without taking it, or none when done.
    const RlArchiveValue *Current() const { return m_done ? nullptr : &m_current->record; }
    LtNat32 Count() const { return m_ring ? m_ring->Count() : 0; }
    bool Done() const { return m_done; }

private:
    LcValueRing *m_ring;
    LcValueRing::Node *m_current;
    bool m_done;
};
