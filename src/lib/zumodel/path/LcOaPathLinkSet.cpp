#include "path/LcOaPathLinkSet.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "path/LcOaPathLink.h"

namespace
{

// Links numbered 0, 1, 2, ... in the order entered, in one open-addressed
// table kept at most half full.
class LinkIndex
{
public:
    static constexpr size_t kNone = (size_t)-1;

    explicit LinkIndex(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_keys.assign(capacity, nullptr);
        m_numbers.assign(capacity, 0);
        m_links.reserve(expected);
    }
    // Enters link (not null) with the next number; 0 when it was there.
    int Enter(const LcOaPathLink *link)
    {
        if ((m_links.size() + 1) * 2 > m_keys.size())
            Grow();
        size_t slot = Slot(link);
        for (; m_keys[slot]; slot = (slot + 1) & (m_keys.size() - 1))
            if (m_keys[slot] == link)
                return 0;
        m_keys[slot] = link;
        m_numbers[slot] = (unsigned)m_links.size();
        m_links.push_back(link);
        return 1;
    }
    // The number of link, or kNone when it was not entered.
    size_t Find(const LcOaPathLink *link) const
    {
        if (!link)
            return kNone;
        for (size_t slot = Slot(link); m_keys[slot]; slot = (slot + 1) & (m_keys.size() - 1))
            if (m_keys[slot] == link)
                return m_numbers[slot];
        return kNone;
    }
    size_t size() const { return m_links.size(); }
    const LcOaPathLink *operator[](size_t number) const { return m_links[number]; }

private:
    size_t Slot(const LcOaPathLink *link) const
    {
        // Links are heap objects: the low bits say little, the multiply
        // spreads the rest over the table.
        unsigned long long bits = (unsigned long long)(uintptr_t)link >> 4;
        return (size_t)((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_keys.size() - 1);
    }
    void Grow()
    {
        m_keys.assign(m_keys.size() * 2, nullptr);
        m_numbers.assign(m_keys.size(), 0);
        for (size_t number = 0; number < m_links.size(); ++number) {
            size_t slot = Slot(m_links[number]);
            while (m_keys[slot])
                slot = (slot + 1) & (m_keys.size() - 1);
            m_keys[slot] = m_links[number];
            m_numbers[slot] = (unsigned)number;
        }
    }

    std::vector<const LcOaPathLink *> m_keys;
    std::vector<unsigned> m_numbers;
    std::vector<const LcOaPathLink *> m_links;
};

} // namespace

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
    // Every link that can take part, the given ones and all their
    // ancestors, numbered in one open-addressed table: each question below
    // is a probe and each answer a slot of a flat array, where hashed sets
    // and maps paid an allocation for every entry (a box selection
    // minimises thousands) and a sorted list a sort and a search.
    // Sized for the given links: a box selection's items share the few
    // ancestors of their groups, and the table grows if there are more.
    // Siblings mostly follow each other: the ancestors of the previous
    // link's parent need no second look.
    LinkIndex known((size_t)links->Size());
    const LcOaPathLink *enteredParent = nullptr;
    for (int i = 0; i < links->Size(); ++i) {
        const LcOaPathLink *given = (*links)[i];
        if (given && enteredParent && given->GetParent() == enteredParent) {
            known.Enter(given);
            continue;
        }
        for (const LcOaPathLink *link = given; link; link = link->GetParent())
            // A link entered before came with all its ancestors.
            if (!known.Enter(link))
                break;
        enteredParent = given ? given->GetParent() : nullptr;
    }
    constexpr size_t kNone = LinkIndex::kNone;
    auto find = [&known](const LcOaPathLink *link) { return known.Find(link); };

    // The first occurrence of each link, then only those with no ancestor
    // among them.
    std::vector<char> member(known.size(), 0);
    std::vector<size_t> order;
    order.reserve((size_t)links->Size());
    for (int i = 0; i < links->Size(); ++i) {
        size_t k = find((*links)[i]);
        if (k != kNone && !member[k]) {
            member[k] = 1;
            order.push_back(k);
        }
    }
    // Slots in order; a link's slot index, or none once it was folded into
    // its parent.
    std::vector<const LcOaPathLink *> slots;
    slots.reserve(order.size());
    std::vector<size_t> position(known.size(), kNone);
    // Whether a parent or one of its ancestors is a member, for the parent
    // asked about last.
    const LcOaPathLink *askedParent = nullptr;
    int askedCovered = 0;
    for (size_t k : order) {
        const LcOaPathLink *parent = known[k]->GetParent();
        if (!parent || parent != askedParent) {
            askedCovered = 0;
            for (const LcOaPathLink *up = parent; up && !askedCovered; up = up->GetParent())
                askedCovered = member[find(up)];
            askedParent = parent;
        }
        if (askedCovered)
            continue;
        position[k] = slots.size();
        slots.push_back(known[k]);
    }
    // Parents in the order first met, each once a round.
    std::vector<char> seen(known.size(), 0);
    std::vector<size_t> candidates;
    const LcOaPathLink *metParent = nullptr;
    for (const LcOaPathLink *link : slots)
        if (const LcOaPathLink *parent = link->GetParent()) {
            // The parent met last is a candidate already.
            if (parent == metParent)
                continue;
            metParent = parent;
            size_t p = find(parent);
            if (!seen[p]) {
                seen[p] = 1;
                candidates.push_back(p);
            }
        }
    std::vector<size_t> next;
    while (!candidates.empty()) {
        next.clear();
        for (size_t p : candidates)
            seen[p] = 0;
        for (size_t p : candidates) {
            if (position[p] != kNone)
                continue;
            const LcOaPathLink *parent = known[p];
            const LcOaPathLink *last = nullptr;
            size_t lastIndex = kNone;
            int complete = parent->GetFirstChild() != nullptr;
            for (const LcOaPathLink *child = parent->GetFirstChild(); child && complete;
                 child = child->GetNextSibling()) {
                size_t c = find(child);
                complete = c != kNone && position[c] != kNone;
                last = child;
                lastIndex = c;
            }
            if (!complete || !last)
                continue;
            // The parent takes the slot of its last child in sibling order.
            size_t slot = position[lastIndex];
            for (const LcOaPathLink *child = parent->GetFirstChild(); child;
                 child = child->GetNextSibling()) {
                size_t c = find(child);
                slots[position[c]] = nullptr;
                position[c] = kNone;
            }
            slots[slot] = parent;
            position[p] = slot;
            if (const LcOaPathLink *up = parent->GetParent()) {
                size_t g = find(up);
                if (!seen[g]) {
                    seen[g] = 1;
                    next.push_back(g);
                }
            }
        }
        candidates.swap(next);
    }
    links->Clear();
    for (const LcOaPathLink *link : slots)
        if (link)
            links->PushBack(link);
}

void LcOaPathLinkSet::MinimizeDistinct(LcUConstPtrVector<LcOaPathLink> *links)
{
    // The links below each parent, in runs as met: siblings mostly follow
    // each other.
    struct Run
    {
        const LcOaPathLink *m_parent;
        size_t m_count;
    };
    std::vector<Run> runs;
    for (int i = 0; i < links->Size(); ++i) {
        const LcOaPathLink *link = (*links)[i];
        // A link with children may hold others below it, and Minimize drops
        // a null link.
        if (!link || link->GetFirstChild()) {
            Minimize(links);
            return;
        }
        // A head link alone folds into nothing.
        const LcOaPathLink *parent = link->GetParent();
        if (!parent)
            continue;
        if (!runs.empty() && runs.back().m_parent == parent)
            ++runs.back().m_count;
        else
            runs.push_back({parent, 1});
    }
    // No link is an ancestor of another, so none is dropped as covered,
    // and a parent is complete exactly when it has no more children than
    // the distinct links below it. Without a complete parent nothing takes
    // a member's place, so no round folds further up either.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        return std::less<const LcOaPathLink *>()(a.m_parent, b.m_parent);
    });
    for (size_t i = 0; i < runs.size();) {
        const LcOaPathLink *parent = runs[i].m_parent;
        size_t below = 0;
        for (; i < runs.size() && runs[i].m_parent == parent; ++i)
            below += runs[i].m_count;
        size_t children = 0;
        for (const LcOaPathLink *child = parent->GetFirstChild(); child && children <= below;
             child = child->GetNextSibling())
            ++children;
        if (children <= below) {
            Minimize(links);
            return;
        }
    }
}
