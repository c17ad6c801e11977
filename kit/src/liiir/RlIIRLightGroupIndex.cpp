/*
 * Gives every light-group id a slot number by appending it to a list of items, where an item's
 * position is its slot. Build takes the kit's ids, and Slot looks one up through Find and appends
 * it on a miss. Both finish in Rebuild, which derives the lookup from the items alone, as a direct
 * table or a sorted one. Both tables hold positions in the item list, not ids, and item 0 appears
 * in neither because Slot answers id 1 itself.
 */
#include "RlIIRLightGroupIndex.h"

#include <algorithm>
#include <new>
#include <unordered_map>

LtNat32 RlIIRLightGroupIndex::Find(LtNat32 id) const
{
    if (m_items.size() <= 1)
        return kNone;
    if (m_direct) {
        // Keeps the subtraction below from wrapping. With ids from 10 to 14, id 12 reads entry 2.
        if (id < m_lowest || id > m_highest)
            return kNone;
        return m_table[id - m_lowest];
    }
    auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), id,
                               [this](LtNat32 item, LtNat32 wanted) { return m_items[item].id < wanted; });
    if (at == m_sorted.end() || m_items[*at].id != id)
        return kNone;
    return *at;
}

LtStatus RlIIRLightGroupIndex::Rebuild()
{
    try {
        m_table.clear();
        m_sorted.clear();
        LtNat32 groups = 0;
        // The bounds start inverted, so the first item in use sets both.
        m_lowest = 0xFFFFFFFF;
        m_highest = 0;
        for (LtNat32 i = 1; i < m_items.size(); ++i) {
            if (!m_items[i].inUse)
                continue;
            ++groups;
            m_lowest = std::min(m_lowest, m_items[i].id);
            m_highest = std::max(m_highest, m_items[i].id);
        }
        m_direct = false;
        if (groups == 0)
            return 0;
        // Needs 64 bits: ids 0 and 0xFFFFFFFF together span 2^32, which would wrap to 0.
        const uint64_t span = uint64_t{m_highest} - m_lowest + 1;
        // The difference is the number of holes: ids 10, 12 and 15 span 6 entries for 3 groups,
        // leaving 3 holes, so the table is direct.
        if (span - groups < kDirectHoles) {
            m_direct = true;
            m_table.assign(static_cast<size_t>(span), kNone);
            for (LtNat32 i = 1; i < m_items.size(); ++i)
                if (m_items[i].inUse)
                    m_table[m_items[i].id - m_lowest] = i;
        } else {
            for (LtNat32 i = 1; i < m_items.size(); ++i)
                if (m_items[i].inUse)
                    m_sorted.push_back(i);
            std::sort(m_sorted.begin(), m_sorted.end(),
                      [this](LtNat32 a, LtNat32 b) { return m_items[a].id < m_items[b].id; });
        }
    } catch (const std::bad_alloc &) {
        // A half-filled table must not be searched; with both empty, Find answers kNone.
        m_table.clear();
        m_sorted.clear();
        m_direct = false;
        return 0x20000006;
    }
    return 0;
}

LtStatus RlIIRLightGroupIndex::Build(const std::vector<LtNat32> &ids)
{
    try {
        std::unordered_map<LtNat32, LtNat32> known;
        for (LtNat32 i = 1; i < m_items.size(); ++i) {
            // Items missing from the new list keep their slot but leave the lookup.
            m_items[i].inUse = false;
            known.emplace(m_items[i].id, i);
        }
        for (LtNat32 id : ids) {
            if (id == 1)
                continue;
            auto at = known.find(id);
            if (at == known.end()) {
                // Recording the new id at once makes a repeat in the list harmless: on a fresh
                // index, 1, 7, 5, 7 gives 7 slot 1 and 5 slot 2.
                known.emplace(id, static_cast<LtNat32>(m_items.size()));
                m_items.push_back({static_cast<LtNat32>(m_items.size()), id, true});
            } else {
                m_items[at->second].inUse = true;
            }
        }
    } catch (const std::bad_alloc &) {
        return 0x20000006;
    }
    return Rebuild();
}

void RlIIRLightGroupIndex::Drop()
{
    m_items.assign(1, Item{0, 1, true});
    m_table.clear();
    m_sorted.clear();
    m_direct = false;
}

LtNat32 RlIIRLightGroupIndex::Slot(LtNat32 id)
{
    if (id == 1)
        return 0;
    const LtNat32 found = Find(id);
    if (found != kNone)
        return m_items[found].index;
    try {
        m_items.push_back({static_cast<LtNat32>(m_items.size()), id, true});
    } catch (const std::bad_alloc &) {
        return 0;
    }
    const LtNat32 slot = m_items.back().index;
    Rebuild();
    return slot;
}
