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
// changed (children added, removed or reordered) or any user name was set
// since (LcOaSceneBase::GetUserNamesStamp), so a list shared by a long read
// never offers the children of an older state of a group, nor those of a
// group that went and left its address to another.
//
// Single paths read outside any reader's context share the lists kept for
// their thread (KeptForRead): a group listed by one such read serves every
// later one for as long as the two stamps hold, so reading many paths one by
// one lists each group once rather than once a path. The kept lists belong
// to one thread and are never shared with another, so reads on several
// threads take no lock. They hold at most kKeptEntries children between
// reads: a read that finds more kept drops them all first, the lists of
// groups that went since among them.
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
    // an unnamed child), ascending, as [*first, *last). They stay valid
    // until the next Find for the same group after one of its stamps
    // changed, or until the list is released.
    using Entry = std::pair<unsigned, int>;
    void Find(const LcOaGroup *group, const unsigned short *name, const Entry **first, const Entry **last);

    // Whether index is among [first, last).
    static int Offers(const Entry *first, const Entry *last, int index);

    // Groups listed so far, and the children their lists hold.
    size_t GetNumGroups() const { return m_groups.size(); }
    size_t GetNumEntries() const { return m_num_entries; }
    // The bytes the list holds: its entries and its table of groups.
    size_t GetBytes() const;
    // Drops every group listed.
    void Release();

    // The children the kept lists of a thread may hold between reads, 8
    // bytes each: about 8 MB a thread. Reads alone that search more lose
    // their lists each time they pass the bound and list again as needed.
    static constexpr size_t kKeptEntries = size_t(1) << 20;

    // The lists kept for this thread, for a read alone about to search;
    // dropped first when they hold more than the bound. A search calls
    // nothing that reads another path, so no list is dropped while a
    // search points into it.
    static LcOaImplicitChildNames *KeptForRead();
    // This thread's kept lists, to measure them or drop them between reads.
    static LcOaImplicitChildNames *GetKept();
    // The bound on the kept children instead of kKeptEntries; the previous
    // one. A test aid: it holds for every thread.
    static size_t SetKeptBound(size_t entries);

private:
    struct Listing
    {
        // The group's children stamp and the user names stamp when listed;
        // 0 before (neither stamp is ever 0).
        std::uint64_t m_stamp = 0;
        std::uint64_t m_names_stamp = 0;
        // (hash of the user name, child index), sorted.
        std::vector<Entry> m_entries;
    };
    std::unordered_map<const LcOaGroup *, Listing> m_groups;
    size_t m_num_entries = 0;
};
