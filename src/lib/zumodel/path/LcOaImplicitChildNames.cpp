/*
 * Lists a group's children as pairs of name hash and child index, sorted by both, so that the
 * children whose name could equal a stored one form one run. Find lists a group anew when either
 * stamp has moved on and hands out pointers into the list; Offers tests an index against such a
 * run. One instance per thread stays between reads, and KeptForRead empties it once it has
 * outgrown a bound that all threads share.
 */
#include "path/LcOaImplicitChildNames.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "object/LcOaSceneBase.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Null names hash apart from every named child, empty ones included. The
// hash mixes every unit of the name, so that names differing in a few
// digits (numbered siblings) rarely share a key and each name offers
// little more than the children that bear it.
unsigned NameKey(const unsigned short *name)
{
    if (!name)
        return 0u;
    std::uint32_t h = 2166136261u;
    for (; *name; ++name) {
        h ^= *name;
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    // The result is odd and so differs from the 0 of a null name. Doubling drops the top bit of h;
    // a collision costs one more comparison, not a wrong match.
    return h * 2u + 1u;
}

std::atomic<size_t> s_kept_bound{LcOaImplicitChildNames::kKeptEntries};

// This thread's kept lists.
thread_local LcOaImplicitChildNames t_kept;

} // namespace

void LcOaImplicitChildNames::Find(const LcOaGroup *group, const unsigned short *name, const Entry **first,
                                  const Entry **last)
{
    Listing &listing = m_groups[group];
    std::uint64_t namesStamp = LcOaSceneBase::GetUserNamesStamp();
    if (listing.m_stamp != group->GetChildrenStamp() || listing.m_names_stamp != namesStamp) {
        int n = group->GetNumChildren();
        listing.m_stamp = group->GetChildrenStamp();
        listing.m_names_stamp = namesStamp;
        // The old list's size leaves the total before the clear and the new size joins it after
        // the sort, so m_num_entries stays the sum over all groups, which KeptForRead holds
        // against the bound.
        m_num_entries -= listing.m_entries.size();
        listing.m_entries.clear();
        listing.m_entries.reserve((size_t)n);
        LcUWideStringBuffer childName;
        for (int i = 0; i < n; ++i) {
            group->GetChild(i)->GetUserNameA(&childName);
            listing.m_entries.emplace_back(NameKey(childName.GetString()), i);
        }
        // Pairs sort by key, then by child index, so each run of equal keys ascends by index, as
        // the binary search in Offers needs.
        std::sort(listing.m_entries.begin(), listing.m_entries.end());
        m_num_entries += listing.m_entries.size();
    }
    unsigned key = NameKey(name);
    auto range = std::equal_range(listing.m_entries.begin(), listing.m_entries.end(), Entry(key, 0),
                                  [](const Entry &a, const Entry &b) { return a.first < b.first; });
    const Entry *base = listing.m_entries.data();
    *first = base + (range.first - listing.m_entries.begin());
    *last = base + (range.second - listing.m_entries.begin());
}

int LcOaImplicitChildNames::Offers(const Entry *first, const Entry *last, int index)
{
    if (last - first <= 8) {
        for (const Entry *e = first; e != last; ++e)
            if (e->second == index)
                return 1;
        return 0;
    }
    // More than eight entries lie here, so first can be read; they share its key, which leaves the
    // index to decide.
    return std::binary_search(first, last, Entry(first->first, index));
}

size_t LcOaImplicitChildNames::GetBytes() const
{
    size_t bytes = m_groups.bucket_count() * sizeof(void *);
    for (const auto &group : m_groups)
        bytes += sizeof(group) + sizeof(void *) + group.second.m_entries.capacity() * sizeof(Entry);
    return bytes;
}

void LcOaImplicitChildNames::Release()
{
    // Swapped out rather than cleared, so that the table's buckets go too.
    std::unordered_map<const LcOaGroup *, Listing>().swap(m_groups);
    m_num_entries = 0;
}

LcOaImplicitChildNames *LcOaImplicitChildNames::KeptForRead()
{
    if (t_kept.m_num_entries > s_kept_bound.load(std::memory_order_relaxed))
        t_kept.Release();
    return &t_kept;
}

LcOaImplicitChildNames *LcOaImplicitChildNames::GetKept()
{
    return &t_kept;
}

size_t LcOaImplicitChildNames::SetKeptBound(size_t entries)
{
    return s_kept_bound.exchange(entries, std::memory_order_relaxed);
}
