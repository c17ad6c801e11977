/*
 * Steps through the paths of a selection with one cursor, m_current, whose null value marks the
 * end. A Begin method resets the shared state. Both kinds of step then branch on m_contained:
 * m_index counts through the selection itself or through m_roots, and StartRoot loads the next
 * root once a subtree is used up.
 */
#include "search/LcOpFindWalk.h"

#include <unordered_set>

#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"

int LcOpFindWalk::Contains(const LcOaPathLink *ancestor, const LcOaPathLink *path)
{
    for (const LcOaPathLink *p = path; p; p = p->GetParent())
        if (p == ancestor)
            return 1;
    return 0;
}

void LcOpFindWalk::BeginSelected(const LcOpSelection *selection)
{
    m_selection = selection;
    m_contained = 0;
    m_roots.clear();
    m_index = 0;
    m_current = selection && selection->GetNumPaths() > 0 ? selection->GetPath(0) : nullptr;
}

void LcOpFindWalk::BeginContained(const LcOpSelection *selection)
{
    m_selection = selection;
    m_contained = 1;
    m_roots.clear();
    m_index = 0;
    m_current = nullptr;
    if (!selection)
        return;
    int n = selection->GetNumPaths();
    // A stored path is a root unless one of its ancestors is stored too;
    // a path stored twice counts once.
    std::unordered_set<const LcOaPathLink *> stored;
    stored.reserve(n);
    for (int i = 0; i < n; ++i)
        stored.insert(selection->GetPath(i));
    std::unordered_set<const LcOaPathLink *> taken;
    for (int i = 0; i < n; ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        int covered = 0;
        // With B below A and the stored order B, A, A, B is covered by A, the first A becomes a
        // root and the second fails the insert, so m_roots holds A alone.
        for (const LcOaPathLink *p = path->GetParent(); p && !covered; p = p->GetParent())
            covered = stored.count(p) != 0;
        if (!covered && taken.insert(path).second)
            m_roots.push_back(path);
    }
    StartRoot();
}

void LcOpFindWalk::StartRoot()
{
    m_current = m_index < (int)m_roots.size() ? m_roots[m_index] : nullptr;
}

void LcOpFindWalk::Next()
{
    if (!m_current)
        return;
    if (!m_contained) {
        ++m_index;
        m_current = m_index < m_selection->GetNumPaths() ? m_selection->GetPath(m_index) : nullptr;
        return;
    }
    if (const LcOaPathLink *child = m_current->GetFirstChild()) {
        m_current = child;
        return;
    }
    // A path without children has no subtree to skip, so both steps go on alike from here.
    NextNotContained();
}

void LcOpFindWalk::NextNotContained()
{
    if (!m_current)
        return;
    if (!m_contained) {
        // Skips just the run of stored paths that directly follows; one below this path but stored
        // after an unrelated path is still visited.
        const LcOaPathLink *from = m_current;
        do
            Next();
        while (m_current && Contains(from, m_current));
        return;
    }
    const LcOaPathLink *root = m_roots[m_index];
    // Climbs until an ancestor has a next sibling. The root's own siblings are not tried, as they
    // lie outside the selection.
    for (const LcOaPathLink *p = m_current; p && p != root; p = p->GetParent()) {
        if (const LcOaPathLink *sibling = p->GetNextSibling()) {
            m_current = sibling;
            return;
        }
    }
    ++m_index;
    StartRoot();
}
