// LcOaImplicitChildNames: the children of groups listed by their user names,
// for the implicit path matcher. When a stored node is not where its stored
// or predicted child index says (siblings were inserted, the node was moved
// or renamed), the matcher goes on through the group's children in its order;
// a child whose user name differs from the stored one can never agree, so
// the matcher steps over every child this list does not offer instead of
// comparing it. The children it does offer are compared in full, so the
// list only has to hold every child that could agree (a hash of the name is
// enough).
//
// One list serves one read: the groups are listed the first time a search
// needs them and kept, so the stored paths of a read, read one by one or as a
// tree, share the work. A group is listed again once its children stamp
// changed (children added, removed or reordered), so a list shared by a long
// read never offers the children of an older state of a group, nor those of
// a group that went and left its address to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class LcOaGroup;

class LcOaImplicitChildNames
{
public:
    // The child indices of group whose user name hashes like name (null for
    // an unnamed child), ascending, as [*first, *last).
    using Entry = std::pair<unsigned, int>;
    void Find(const LcOaGroup *group, const unsigned short *name, const Entry **first, const Entry **last);

    // Whether index is among [first, last).
    static int Offers(const Entry *first, const Entry *last, int index);

    // Groups listed so far.
    size_t GetNumGroups() const { return m_groups.size(); }

private:
    struct Listing
    {
        // The group's children stamp when listed; 0 before (no group has
        // stamp 0).
        std::uint64_t m_stamp = 0;
        // (hash of the user name, child index), sorted.
        std::vector<Entry> m_entries;
    };
    std::unordered_map<const LcOaGroup *, Listing> m_groups;
};
