/*
 * Walks a step tree in pre-order without recursion, climbing by parent pointers and changing the
 * route along with the current step. The tree must not lose steps under a live iterator.
 */
#include "pathset/LcOaPathSetIt.h"

#include "pathset/LcOaPathSetNode.h"

LcOaPathSetIt::LcOaPathSetIt(const LcOaPathSetNode *start) : m_current(start)
{
    if (start)
        start->MakePath(&m_path);
}

void LcOaPathSetIt::Step()
{
    if (!m_current)
        return;
    if (!m_current->IsLeaf()) {
        m_current = m_current->GetChild(0);
        m_indices.push_back(0);
        m_path.Push(m_current->GetNode());
        return;
    }
    // Holds one child index per level below the start, so a walk begun at an inner step ends with
    // its subtree.
    while (!m_indices.empty()) {
        const LcOaPathSetNode *parent = m_current->GetParent();
        int next = m_indices.back() + 1;
        if (next < parent->GetNumChildren()) {
            m_indices.back() = next;
            m_current = parent->GetChild(next);
            m_path.SetNode(m_path.GetLength() - 1, m_current->GetNode());
            return;
        }
        m_indices.pop_back();
        m_path.Pop();
        m_current = parent;
    }
    m_current = nullptr;
}

void LcOaPathSetIt::Next()
{
    do
        Step();
    while (m_current && !m_current->IsLeaf());
}
