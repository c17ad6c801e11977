#include "selection/LcOpPathContainedItState.h"

#include <cstdint>
#include <vector>

#include "selection/LcOpSelection.h"

namespace
{

// The links of a selection in an open-addressed table (linear probing, at
// least twice as many slots as links): finding the roots of a selection of
// a million paths costs two probes per path and no allocation per link.
class LinkTable
{
public:
    explicit LinkTable(int count)
    {
        size_t slots = 16;
        while (slots < (size_t)count * 2)
            slots <<= 1;
        m_mask = slots - 1;
        m_slots.assign(slots, nullptr);
    }
    // 1 when link was entered, 0 when it was there already.
    int Insert(const LcOaPathLink *link)
    {
        for (size_t i = Hash(link) & m_mask;; i = (i + 1) & m_mask) {
            if (!m_slots[i]) {
                m_slots[i] = link;
                return 1;
            }
            if (m_slots[i] == link)
                return 0;
        }
    }
    int Contains(const LcOaPathLink *link) const
    {
        for (size_t i = Hash(link) & m_mask;; i = (i + 1) & m_mask) {
            if (!m_slots[i])
                return 0;
            if (m_slots[i] == link)
                return 1;
        }
    }

private:
    // Addresses of links share their low bits; the finaliser of a 64-bit
    // mix spreads them over the table.
    static size_t Hash(const void *p)
    {
        std::uint64_t x = (std::uint64_t)(std::uintptr_t)p;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return (size_t)x;
    }

    size_t m_mask = 0;
    std::vector<const LcOaPathLink *> m_slots;
};

} // namespace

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
    LinkTable stored(n);
    int duplicates = 0;
    for (int i = 0; i < n; ++i)
        duplicates |= !stored.Insert(selection->GetPath(i));
    auto roots = std::make_shared<std::vector<const LcOaPathLink *>>();
    roots->reserve((size_t)n);
    LinkTable taken(duplicates ? n : 0);
    for (int i = 0; i < n; ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        int contained = 0;
        for (const LcOaPathLink *up = path->GetParent(); up && !contained; up = up->GetParent())
            contained = stored.Contains(up);
        if (contained || (duplicates && !taken.Insert(path)))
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
