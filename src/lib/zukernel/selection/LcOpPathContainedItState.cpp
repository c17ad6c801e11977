#include "selection/LcOpPathContainedItState.h"

#include <unordered_set>

#include "selection/LcOpSelection.h"

LcOpPathContainedItState::LcOpPathContainedItState(const LcOpSelection *selection, int atEnd)
    : LcOpSelectItState(selection)
{
    if (atEnd) {
        m_root_index = selection->GetNumPaths();
        return;
    }
    m_roots = FindRoots(selection);
    StartRoot();
}

std::shared_ptr<const std::vector<const LcOaPathLink *>>
LcOpPathContainedItState::FindRoots(const LcOpSelection *selection)
{
    int n = selection->GetNumPaths();
    if (n < 2)
        return nullptr;
    // A path is a root when it is met first and none of its ancestors is
    // stored: a walk up from each path instead of comparing every pair.
    std::unordered_set<const LcOaPathLink *> stored;
    stored.reserve((size_t)n);
    int duplicates = 0;
    for (int i = 0; i < n; ++i)
        duplicates |= !stored.insert(selection->GetPath(i)).second;
    auto roots = std::make_shared<std::vector<const LcOaPathLink *>>();
    roots->reserve((size_t)n);
    std::unordered_set<const LcOaPathLink *> taken;
    for (int i = 0; i < n; ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        int contained = 0;
        for (const LcOaPathLink *up = path->GetParent(); up && !contained; up = up->GetParent())
            contained = stored.count(up) != 0;
        if (contained || (duplicates && !taken.insert(path).second))
            continue;
        roots->push_back(path);
    }
    if (!duplicates && (int)roots->size() == n)
        return nullptr;
    return roots;
}

int LcOpPathContainedItState::GetNumRoots() const
{
    return m_roots ? (int)m_roots->size() : m_selection->GetNumPaths();
}

const LcOaPathLink *LcOpPathContainedItState::GetRoot(int i) const
{
    return m_roots ? (*m_roots)[(size_t)i] : m_selection->GetPath(i);
}

void LcOpPathContainedItState::StartRoot()
{
    if (m_root_index < GetNumRoots()) {
        // The walk only reads the links it passes.
        m_walk = LcOaPathLink::PathLinkIt(const_cast<LcOaPathLink *>(GetRoot(m_root_index)));
        m_current = m_walk.Current();
    } else {
        m_walk.Invalidate();
        m_current = nullptr;
    }
}

void LcOpPathContainedItState::StepWalk()
{
    if (!m_current)
        return;
    m_walk.Next();
    if (m_walk.IsValid()) {
        m_current = m_walk.Current();
        return;
    }
    ++m_root_index;
    StartRoot();
}

void LcOpPathContainedItState::SkipSubtree()
{
    if (!m_current)
        return;
    m_walk.NextSibling();
    if (m_walk.IsValid()) {
        m_current = m_walk.Current();
        return;
    }
    ++m_root_index;
    StartRoot();
}

void LcOpPathContainedItState::Next()
{
    StepWalk();
}

void LcOpPathContainedItState::NextNotContained()
{
    SkipSubtree();
}

int LcOpPathContainedItState::SetCurrent(const LcOaPathLink *link)
{
    if (!m_roots)
        return 0;
    if (m_root_index < GetNumRoots()) {
        LcOaPathLink::PathLinkIt walk(const_cast<LcOaPathLink *>(GetRoot(m_root_index)));
        if (walk.SetCurrent(const_cast<LcOaPathLink *>(link))) {
            m_walk = walk;
            m_current = link;
            return 1;
        }
    }
    m_root_index = GetNumRoots();
    m_walk.Invalidate();
    m_current = nullptr;
    return 0;
}
