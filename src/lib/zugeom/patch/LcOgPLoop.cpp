/*
 * Keeps a ring of linked edges, reached through its first edge, and answers for the whole ring by
 * walking it. Appending relies on LcOgPEdge::SetNext writing both directions, so the ring stays
 * closed after each Add. Whether a loop counts as closed is judged by the point indices of its
 * vertices, not by their coordinates.
 */
#include "patch/LcOgPLoop.h"

LcOgPLoop::LcOgPLoop(LcOgPEdge *first, LtOgPLoopType type) : m_first(first), m_type(type)
{
    if (first) {
        if (!first->Next())
            first->SetNext(first);
        if (!first->Previous())
            first->SetPrevious(first);
    }
}

int LcOgPLoop::Add(LcOgPEdge *e)
{
    if (!e)
        return 0;
    if (!m_first) {
        m_first = e;
        e->SetNext(e);
        return 1;
    }
    // In a closed ring the edge before the first is the last one, so no walk is needed. Adding D
    // to A, B, C links C to D and D back to A.
    LcOgPEdge *last = m_first->Previous();
    if (!last) {
        // An open chain: its end is the edge without a successor.
        last = m_first;
        while (last->Next() && last->Next() != m_first)
            last = last->Next();
    }
    last->SetNext(e);
    e->SetNext(m_first);
    return 0;
}

void LcOgPLoop::SetPatch(LcOgPatch *p)
{
    LcOgPEdgeIterator it(m_first);
    if (it.Current())
        do
            it.Current()->SetPatch(p);
        while (it.Next());
}

void LcOgPLoop::Reverse()
{
    if (!m_first)
        return;
    // Collect first: reversing the links changes the walk.
    LcOgPEdge *e = m_first;
    do {
        // The successor is read before Reverse swaps it away. The first edge stays first, so A, B,
        // C is then walked as A, C, B.
        LcOgPEdge *next = e->Next();
        e->Reverse();
        e = next;
    } while (e && e != m_first);
}

void LcOgPLoop::Clear()
{
    // Only the loop lets go: the edges keep their links to one another and to their patch.
    m_first = nullptr;
    m_next = nullptr;
    m_type = eUNUSED;
}

LcLBox2f LcOgPLoop::Bounds() const
{
    LcLBox2f box;
    box.MakeEmpty();
    LcOgPEdgeIterator it(m_first);
    if (it.Current())
        do
            box.ExtendBy(it.Current()->Bounds());
        while (it.Next());
    return box;
}

LcLPos2f LcOgPLoop::InsidePoint() const
{
    if (!m_first)
        return LcLPos2f(0.0, 0.0);
    return m_first->Value(m_first->Start());
}

int LcOgPLoop::IsClosed() const
{
    if (!m_first)
        return 0;
    // Edges with indices 4 to 7, 7 to 9 and 9 to 4 are closed; a lone edge must end at the index
    // where it starts.
    LcOgPEdge *e = m_first;
    do {
        LcOgPEdge *next = e->Next();
        if (!next || e->End().Index() != next->Start().Index())
            return 0;
        e = next;
    } while (e != m_first);
    return 1;
}

void LcOgPLoop::Print() const
{
    LcOgPEdgeIterator it(m_first);
    if (it.Current())
        while (it.Next()) {
        }
}
