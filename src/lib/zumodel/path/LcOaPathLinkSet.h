// LcOaPathLinkSet: a collection of path links in order with fast
// membership. A link stands for its whole subtree, so a set may be kept
// disjoint (no member below another) and reduced to the fewest links that
// cover the same items: a complete family of children becomes its parent.
#pragma once

#include <unordered_set>

#include "container/LcUConstPtrVector.h"

class LcOaPathLink;

class LcOaPathLinkSet
{
public:
    explicit LcOaPathLinkSet(int disjoint = 0) : m_disjoint(disjoint ? 1 : 0) {}

    const LcUConstPtrVector<LcOaPathLink> &GetLinks() const { return m_links; }
    int IsDisjoint() const { return m_disjoint; }
    // Turning the flag on drops every member below another member.
    void SetDisjoint(int disjoint);
    int IsMember(const LcOaPathLink *link) const { return m_members.count(link) != 0; }
    // The link or one of its ancestors is a member.
    int Contains(const LcOaPathLink *link) const;
    // In a disjoint set a link below a member is ignored, and members below
    // the link are replaced by it (at the first one's place).
    void Add(const LcOaPathLink *link);
    void Add(const LcUConstPtrVector<LcOaPathLink> &links);
    void Clear();
    // Replaces complete families by their parents; the set ends disjoint.
    void Minimize();
    void Swap(LcOaPathLinkSet &other);
    // Hands the members to links and rebuilds the set from links' former
    // contents under the current flag.
    void SwapAndApply(LcUConstPtrVector<LcOaPathLink> &links);

    // links keeps the first occurrence of each link, in order.
    static void MakeUnique(LcUConstPtrVector<LcOaPathLink> *links);
    // As MakeUnique, then every link with an ancestor among links dropped.
    static void MakeDisjoint(LcUConstPtrVector<LcOaPathLink> *links);
    // Replaces complete families by their parents, round after round, each
    // parent taking the place of its last child in sibling order.
    static void Minimize(LcUConstPtrVector<LcOaPathLink> *links);
    // As Minimize for links that hold each link once. When none of them has
    // children and no parent has all its children among them, nothing folds
    // and the links stay as they are: found by counting each parent's
    // children only as far as one more than the links below it, with no
    // table of the links. Otherwise Minimize.
    static void MinimizeDistinct(LcUConstPtrVector<LcOaPathLink> *links);

private:
    int m_disjoint;
    LcUConstPtrVector<LcOaPathLink> m_links;
    std::unordered_set<const LcOaPathLink *> m_members;
};
