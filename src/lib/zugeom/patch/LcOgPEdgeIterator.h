// LcOgPEdgeIterator: walks the ring of a loop's edges once.
//
//   LcOgPEdgeIterator it(loop->FirstEdge());
//   if (it.Current()) do { ... it.Current() ... } while (it.Next());
#pragma once

#include "patch/LcOgPEdge.h"

class LcOgPEdgeIterator
{
public:
    explicit LcOgPEdgeIterator(LcOgPEdge *first) : m_first(first), m_current(first) {}
    LcOgPEdgeIterator(const LcOgPEdgeIterator &other) = default;
    LcOgPEdgeIterator &operator=(const LcOgPEdgeIterator &other) = default;

    LcOgPEdge *Current() const { return m_current; }
    LcOgPEdge *First() const { return m_first; }
    // The current edge differs from the first.
    int More() const { return m_current != m_first; }
    // Advances; 1 while the new current edge differs from the first (an open
    // chain ends the walk too).
    int Next()
    {
        if (m_current)
            m_current = m_current->Next();
        if (!m_current) {
            m_current = m_first;
            return 0;
        }
        return m_current != m_first;
    }

private:
    LcOgPEdge *m_first;
    LcOgPEdge *m_current;
};
