#include "path/LcOaPathLinkSet.h"

#include <unordered_map>
#include <vector>

#include "path/LcOaPathLink.h"

int LcOaPathLinkSet::Contains(const LcOaPathLink *link) const
{
    for (; link; link = link->GetParent())
        if (m_members.count(link))
            return 1;
    return 0;
}

void LcOaPathLinkSet::Add(const LcOaPathLink *link)
{
    if (!link)
        return;
    if (!m_disjoint) {
        if (m_members.insert(link).second)
            m_links.PushBack(link);
        return;
    }
    if (Contains(link))
        return;
    LcUConstPtrVector<LcOaPathLink> kept;
    int replaced = 0;
    for (int i = 0; i < m_links.Size(); ++i) {
        const LcOaPathLink *member = m_links[i];
        if (!link->Contains(member)) {
            kept.PushBack(member);
            continue;
        }
        m_members.erase(member);
        if (!replaced)
            kept.PushBack(link);
        replaced = 1;
    }
    if (!replaced)
        kept.PushBack(link);
    m_links.Swap(kept);
    m_members.insert(link);
}

void LcOaPathLinkSet::Add(const LcUConstPtrVector<LcOaPathLink> &links)
{
    for (int i = 0; i < links.Size(); ++i)
        Add(links[i]);
}

void LcOaPathLinkSet::SetDisjoint(int disjoint)
{
    disjoint = disjoint ? 1 : 0;
    if (disjoint == m_disjoint)
        return;
    if (disjoint) {
        for (int i = m_links.Size() - 1; i >= 0; --i) {
            const LcOaPathLink *member = m_links[i];
            if (Contains(member->GetParent())) {
                m_members.erase(member);
                m_links.Erase(m_links.Begin() + i);
            }
        }
    }
    m_disjoint = disjoint;
}

void LcOaPathLinkSet::Clear()
{
    m_links.Clear();
    m_members.clear();
}

void LcOaPathLinkSet::Swap(LcOaPathLinkSet &other)
{
    m_links.Swap(other.m_links);
    m_members.swap(other.m_members);
    std::swap(m_disjoint, other.m_disjoint);
}

void LcOaPathLinkSet::SwapAndApply(LcUConstPtrVector<LcOaPathLink> &links)
{
    LcUConstPtrVector<LcOaPathLink> former;
    former.Swap(links);
    links.Swap(m_links);
    m_members.clear();
    for (int i = 0; i < former.Size(); ++i)
        Add(former[i]);
}

void LcOaPathLinkSet::Minimize()
{
    m_disjoint = 0;
    LcUConstPtrVector<LcOaPathLink> links;
    SwapAndApply(links);
    Minimize(&links);
    SwapAndApply(links);
    m_disjoint = 1;
}

void LcOaPathLinkSet::MakeUnique(LcUConstPtrVector<LcOaPathLink> *links)
{
    LcOaPathLinkSet set;
    set.SwapAndApply(*links);
    links->Swap(set.m_links);
}

void LcOaPathLinkSet::MakeDisjoint(LcUConstPtrVector<LcOaPathLink> *links)
{
    MakeUnique(links);
    std::unordered_set<const LcOaPathLink *> members;
    for (int i = 0; i < links->Size(); ++i)
        members.insert((*links)[i]);
    LcUConstPtrVector<LcOaPathLink> kept;
    for (int i = 0; i < links->Size(); ++i) {
        const LcOaPathLink *link = (*links)[i];
        int covered = 0;
        for (const LcOaPathLink *up = link->GetParent(); up && !covered; up = up->GetParent())
            covered = members.count(up) != 0;
        if (!covered)
            kept.PushBack(link);
    }
    links->Swap(kept);
}

void LcOaPathLinkSet::Minimize(LcUConstPtrVector<LcOaPathLink> *links)
{
    MakeDisjoint(links);
    // Slots in order; a link's slot index, or none once it was folded into
    // its parent.
    std::vector<const LcOaPathLink *> slots;
    std::unordered_map<const LcOaPathLink *, size_t> position;
    std::vector<const LcOaPathLink *> candidates;
    std::unordered_set<const LcOaPathLink *> seen;
    for (int i = 0; i < links->Size(); ++i) {
        const LcOaPathLink *link = (*links)[i];
        position[link] = slots.size();
        slots.push_back(link);
        const LcOaPathLink *parent = link->GetParent();
        if (parent && seen.insert(parent).second)
            candidates.push_back(parent);
    }
    while (!candidates.empty()) {
        std::vector<const LcOaPathLink *> next;
        seen.clear();
        for (const LcOaPathLink *parent : candidates) {
            if (position.count(parent))
                continue;
            const LcOaPathLink *last = nullptr;
            int complete = parent->GetFirstChild() != nullptr;
            for (const LcOaPathLink *child = parent->GetFirstChild(); child && complete;
                 child = child->GetNextSibling()) {
                complete = position.count(child) != 0;
                last = child;
            }
            if (!complete)
                continue;
            // The parent takes the slot of its last child in sibling order.
            size_t slot = position[last];
            for (const LcOaPathLink *child = parent->GetFirstChild(); child;
                 child = child->GetNextSibling()) {
                slots[position[child]] = nullptr;
                position.erase(child);
            }
            slots[slot] = parent;
            position[parent] = slot;
            if (parent->GetParent() && seen.insert(parent->GetParent()).second)
                next.push_back(parent->GetParent());
        }
        candidates.swap(next);
    }
    links->Clear();
    for (const LcOaPathLink *link : slots)
        if (link)
            links->PushBack(link);
}
